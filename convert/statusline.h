#pragma once

#include "convert/runnotice.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qeromux {

class JobListModel;

// The status line under the list outside a run: what the list holds ("3 jobs,
// 2 ready"; ready counts the jobs the next run converts), or the plea to add
// files when it is empty.
QString idleStatusText(int jobs, int ready);
QString idleStatusText(const JobListModel &jobs);

// A folder as the status line names it: the home folder as "~".
QString homeShortened(const QString &path, const QString &home);

// After a run, until the list changes: how many were converted into which folder
// ("6 converted into ~/QERO", "into 2 folders" when they went to several), and how
// many failed when some did. Folders are named as given.
QString runDoneText(const RunTally &tally, const QStringList &folders);
// After a stopped run: "Stopped: 2 converted, 4 left" (left: the jobs of the run
// neither converted nor failed, which the next run converts).
QString runStoppedText(const RunTally &tally, int queued);
// Said when a job of a run fails: "clip.flv could not be converted".
QString jobFailedText(const QString &sourceName);

// The status line with a warning that stays in front of whatever it says
// until the trouble is over; text alone without one.
QString statusLineText(const QString &warning, const QString &text);

// The warning while the job list cannot be saved.
QString journalWarningText();

// The status line after a snapshot: its file name as a link to its folder.
QString snapshotNoticeText(const QString &path);

// The text on the progress bar during a run: "Converting: 0 of 6 done, 2 at work",
// the bar's percentage ("%p", which the bar fills in) and the run's time left once
// it is known. While an encoder works the time never reads "0:00".
QString progressLineText(const RunCounts &counts, qint64 secondsLeft);

} // namespace qeromux
