#include "jobs/jobedits.h"

#include "destination/destinationfolder.h"

#include <QFileInfo>

namespace qeromux {

void storeProfileSettings(TStartRecord &record, const ProfileSettings &settings)
{
    record.videoSize = settings.videoSize;
    record.frameRate = settings.frameRate;
    record.videoCodec = settings.videoCodec;
    record.videoBitRate = settings.videoBitRate;
    record.sampleRate = settings.sampleRate;
    record.channels = settings.channels;
    record.audioCodec = settings.audioCodec;
    record.audioBitRate = settings.audioBitRate;
    record.sizeRule = settings.sizeRule;
}

void applyProfileToJobs(JobListModel &jobs, const QList<int> &rows, const QString &profileName,
                        const ProfileSettings &settings, const QString &folder)
{
    for (const int row : rows) {
        if (jobs.isLocked(row))
            continue; // its encoder converts what it was given
        const QString ext = profileExtension(profileName);
        const QString path = outputPathFor(folder, outputNameFor(jobs.row(row).caption, ext), ext, jobs, row);
        jobs.setDestination(row, QFileInfo(path).fileName());
        jobs.updateRecord(row, [&](TStartRecord &record) {
            record.profileName = profileName;
            record.outExt = ext;
            storeProfileSettings(record, settings);
            record.destPath = path;
        });
    }
}

void applyBitRateToJobs(JobListModel &jobs, const QList<int> &rows, BitRateField field, const QString &bitRate)
{
    for (const int row : rows) {
        jobs.updateRecord(row, [&](TStartRecord &record) { record.*field = bitRate; });
    }
}

} // namespace qeromux
