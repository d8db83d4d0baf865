#pragma once

#include "jobs/joblistmodel.h"

#include <QString>

namespace qeromux {

// The folder a typed destination names: a text that begins with "/" stands as it
// is, a leading "~" stands for the home folder, and anything else is placed
// under defaultOutputDir (an empty text gives defaultOutputDir itself).
QString resolveTypedDestination(const QString &text, const QString &defaultOutputDir, const QString &homeDir);

bool isExistingFolder(const QString &path);

// The destination text to use for new output paths: the text itself when it is
// an existing folder; the default destination is created when missing; anything
// else falls back to defaultOutputDir. Never asks.
QString ensureDestinationFolder(const QString &text, const QString &defaultDestination, const QString &defaultOutputDir);

// folder + "/" + name, without a doubled separator.
QString joined(const QString &folder, const QString &name);

// The next name of the "(new)" naming: "(new)" before the trailing ext ("clip.mp4"
// gives "clip(new).mp4"), or at the end of a name that does not end with ext. A name
// grown past 255 bytes is cut in front of its marks (fittedName).
QString withNewMark(const QString &name, const QString &ext);

// folder + name, with "(new)" inserted before ext as long as a file of that path
// exists or another job of the list writes to it (jobs, leaving out exceptRow).
QString outputPathFor(const QString &folder, const QString &name, const QString &ext, const JobListModel &jobs,
                      int exceptRow = -1);

// The output name of a source file name: its extension replaced by ext, cut in front
// of ext to 255 bytes (fittedName).
QString outputNameFor(const QString &sourceFileName, const QString &ext);

// Moves the given jobs into folder, keeping their output names unless a file or
// another job holds one there (then the "(new)" naming). Converting jobs stay.
void applyFolderToJobs(JobListModel &jobs, const QList<int> &rows, const QString &folder);

// The questions of the destination box, naming the folder.
QString createFolderQuestion(const QString &folder);
QString moveJobsQuestion(int jobs, const QString &folder);

} // namespace qeromux
