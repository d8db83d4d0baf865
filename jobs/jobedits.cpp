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
}

void applyProfileToJobs(JobListModel &jobs, const QList<int> &rows, const QString &profileName,
                        const ProfileSettings &settings, const QString &folder)
{
    for (const int row : rows) {
        TStartRecord &record = jobs.record(row);
        record.profileName = profileName;
        record.outExt = profileExtension(profileName);
        storeProfileSettings(record, settings);
        const QString path = outputPathFor(folder, outputNameFor(jobs.row(row).caption, record.outExt), record.outExt);
        jobs.setDestination(row, QFileInfo(path).fileName());
        record.destPath = path;
        jobs.recordEdited(row);
    }
}

void applyBitRateToJobs(JobListModel &jobs, const QList<int> &rows, BitRateField field, const QString &bitRate)
{
    for (const int row : rows) {
        jobs.record(row).*field = bitRate;
        jobs.recordEdited(row);
    }
}

} // namespace qeromux
