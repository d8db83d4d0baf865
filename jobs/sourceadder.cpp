#include "jobs/sourceadder.h"

#include "destination/destinationfolder.h"
#include "jobs/jobedits.h"
#include "jobs/probe.h"
#include "jobs/sourcetracks.h"

#include <QDir>
#include <QFileInfo>

namespace qeromux {

TStartRecord newJobRecord(const QString &sourceFull, const QString &durationText, int width, int height,
                          const QString &profileName, const ProfileSettings &settings, const QString &destination)
{
    TStartRecord record;
    record.sourcePath = sourceFull;
    record.duration = durationText;
    record.startTime = QStringLiteral("00:00:00");
    record.selLength = durationText;
    record.srcWidth = width;
    record.srcHeight = height;
    storeProfileSettings(record, settings);
    if (!record.videoSize.text().contains(QLatin1Char('x')) && !record.videoSize.text().contains(QLatin1Char('*')))
        record.videoSize = QString::number(width) + QLatin1Char('x') + QString::number(height);
    record.profileName = profileName;
    record.outExt = profileExtension(profileName);
    record.zoomMode = 1;
    record.volume = 100;
    record.destPath = destination;
    return record;
}

bool needsProbe(const QString &fileName)
{
    // A folder is no source; vidmill is not asked about it.
    return !QFileInfo(fileName).isDir();
}

int takeProbeRun(const QString &fileName, const ProbeRun &run, const AddContext &context, JobListModel &jobs,
                 const AddReports &reports)
{
    const QString sourceFull = QFileInfo(fileName).absoluteFilePath();
    const QString rejection = QStringLiteral("Video or audio file: \"") + sourceFull
                              + QStringLiteral("\"  is not valid and fails to load. ");
    if (!needsProbe(sourceFull)) {
        reports.reject(rejection);
        return -1;
    }
    if (!run.started) {
        reports.notice(QStringLiteral("Video or audio file: ") + QFileInfo(fileName).fileName()
                       + QStringLiteral("  is not valid and fails to load."));
        return -1;
    }
    if (!run.report.isEmpty())
        reports.log(run.report);
    if (run.timedOut) {
        reports.reject(rejection);
        return -1;
    }
    const ProbeReport probe = parseProbeReport(run.report);
    if (probe.rejected) {
        reports.reject(rejection);
        return -1;
    }

    JobRow row;
    row.caption = QFileInfo(fileName).fileName();
    row.fileSize = fileSizeText(QFileInfo::exists(sourceFull) ? QFileInfo(sourceFull).size() : -1, context.locale);
    row.duration = probe.durationText;
    const QString ext = profileExtension(context.profileName);
    const QString destination = outputPathFor(context.destinationFolder(), outputNameFor(row.caption, ext), ext, jobs);
    row.destination = QFileInfo(destination).fileName();
    row.status = JobStatus::ready();
    const ProfileSettings settings = readProfileSettings(context.profileName, context.videoQuality, context.audioQuality,
                                                         context.profilePosition, context.files);
    row.record = newJobRecord(sourceFull, probe.durationText, probe.width, probe.height, context.profileName, settings,
                              destination);
    // Forced subtitles carry the dialogue in another language: shown unless the user says no.
    row.record.subtitleStream = defaultSubtitleStream(parseSourceTracks(run.report));
    return jobs.append(std::move(row));
}

} // namespace qeromux
