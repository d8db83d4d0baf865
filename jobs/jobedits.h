#pragma once

#include "jobs/joblistmodel.h"
#include "profiles/profileaccess.h"

namespace qeromux {

// Copies a profile's eight values and its size rule into a record, each cut to its field.
void storeProfileSettings(TStartRecord &record, const ProfileSettings &settings);

// A profile choice: the jobs take the profile's name, extension and values, and
// new output paths in folder rebuilt from their source names.
void applyProfileToJobs(JobListModel &jobs, const QList<int> &rows, const QString &profileName,
                        const ProfileSettings &settings, const QString &folder);

// The video or the audio bit rate of a record.
using BitRateField = BoundedText<10> TStartRecord::*;

// A quality choice: every job gets the same bit rate text in that field.
void applyBitRateToJobs(JobListModel &jobs, const QList<int> &rows, BitRateField field, const QString &bitRate);

} // namespace qeromux
