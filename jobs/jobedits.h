#pragma once

#include "jobs/joblistmodel.h"
#include "jobs/sourcetracks.h"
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

// The job's own edits as its row lists them, empty when it has none:
// "trim 00:00:05-00:00:15, crop, 200 %, audio 2, subtitles eng". A track is named by
// its place among the source's tracks when tracks lists it, else by its stream.
QString jobEditsText(const TStartRecord &job, const SourceTracks &tracks = {});

// The length the job converts, as the Duration cell shows it: the trimmed part's.
QString convertedLengthText(const TStartRecord &job);

// What a box below the list gives the jobs: a profile, or a level of one of the qualities.
enum class ListChoice { Profile, VideoQuality, AudioQuality };

// The question put when such a choice is meant for the whole list:
// "Give the 3 jobs in the list iPod H.264 320x240 (*.mp4)?",
// "Give the 3 jobs in the list the video quality High?".
QString giveJobsQuestion(int jobs, ListChoice kind, const QString &choice);

} // namespace qeromux
