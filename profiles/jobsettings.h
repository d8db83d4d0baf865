#pragma once

#include "jobs/joblistmodel.h"
#include "profiles/profilelibrary.h"

#include <QString>

#include <functional>

namespace qeromux {

// Shows a job's own bit rates, frame rate, sample rate and channels in the boxes:
// each selects the item equal to the job's value, letter case ignored; a value
// that is no item leaves its box with no selection and an empty text. The frame
// size and the two encoders stay as the library file set them.
void selectJobValues(LibraryBoxes &boxes, const TStartRecord &job);

// OK of the settings: every job takes the profile, the eight box texts (cut to
// their fields, an empty text stored as empty) and the profile's size rule. A job whose extension changes gets
// a new output path in the folder that destinationFolder gives (asked once, and only
// when needed), rebuilt from its source name; otherwise its output path stays.
void applySettingsToJobs(JobListModel &jobs, const QList<int> &rows, const QString &profileName,
                         const LibraryBoxes &boxes, const QString &sizeRule,
                         const std::function<QString()> &destinationFolder);

} // namespace qeromux
