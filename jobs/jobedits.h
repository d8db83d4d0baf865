#pragma once

#include "jobs/joblistmodel.h"
#include "profiles/profileaccess.h"

namespace qeromux {

// Copies a profile's eight values into a record, each cut to its field.
void storeProfileSettings(TStartRecord &record, const ProfileSettings &settings);

// A profile choice: the jobs take the profile's name, extension and values, and
// new output paths in folder rebuilt from their source names.
void applyProfileToJobs(JobListModel &jobs, const QList<int> &rows, const QString &profileName,
                        const ProfileSettings &settings, const QString &folder);

// A quality choice: every job gets the same bit rate text.
void applyVideoBitRateToJobs(JobListModel &jobs, const QList<int> &rows, const QString &bitRate);
void applyAudioBitRateToJobs(JobListModel &jobs, const QList<int> &rows, const QString &bitRate);

} // namespace qeromux
