/*
 * Turns a source and the result of its probe into a row of the job list. takeProbeRun first sorts
 * out the sources that cannot be used, then fills a row from the probe's report and the chosen
 * profile, has newJobRecord build its record, and appends it last. A source turned down on the way
 * is reported through the callbacks and leaves the list as it was.
 */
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
    // The selection starts as the whole source: from zero, with the source's own duration as its
    // length.
    TStartRecord record;
    record.sourcePath = sourceFull;
    record.duration = durationText;
    record.startTime = QStringLiteral("00:00:00");
    record.selLength = durationText;
    record.srcWidth = width;
    record.srcHeight = height;
    storeProfileSettings(record, settings);
    // Reads what storeProfileSettings has just put into the record, so it must follow that call. A
    // size text with neither "x" nor "*" names no dimensions and gives way to the source's, such
    // as "640x480".
    if (!record.videoSize.text().contains(QLatin1Char('x')) && !record.videoSize.text().contains(QLatin1Char('*')))
        record.videoSize = QString::number(width) + QLatin1Char('x') + QString::number(height);
    record.profileName = profileName;
    record.outExt = profileExtension(profileName);
    record.zoomMode = 1;
    record.volume = 100;
    record.destPath = destination;
    return record;
}

// A path that does not exist is no folder either, so it passes here.
bool needsProbe(const QString &fileName)
{
    // A folder is no source; vidmill is not asked about it.
    return !QFileInfo(fileName).isDir();
}

QString addFailuresText(const QList<AddFailure> &failures)
{
    if (failures.size() == 1)
        return QStringLiteral("Video or audio file: \"") + failures.constFirst().file + QStringLiteral("\"  ")
               + failures.constFirst().reason + QLatin1Char(' ');
    // The header's line break and the one that begins each entry leave an empty line between them.
    // Names are appended, not passed through arg, so a "%1" in a file name stays as it is.
    QString text = QStringLiteral("%1 video or audio files were not added:\n").arg(failures.size());
    for (const AddFailure &failure : failures)
        text += QStringLiteral("\n\"") + failure.file + QStringLiteral("\" ") + failure.reason;
    return text;
}

// Returns what append gives for the new row, or -1 once the failure has been reported.
int takeProbeRun(const QString &fileName, const ProbeRun &run, const AddContext &context, JobListModel &jobs,
                 const AddReports &reports)
{
    const QString sourceFull = QFileInfo(fileName).absoluteFilePath();
    const AddFailure failure{sourceFull, QStringLiteral("is not valid and fails to load.")};
    // A folder is not probed; a prober that could not start read nothing.
    if (!needsProbe(sourceFull) || !run.started) {
        reports.failed(failure);
        return -1;
    }
    // Logged before the timeout is looked at, so that whatever a prober wrote before it was ended
    // can still be read.
    if (!run.report.isEmpty())
        reports.log(run.report);
    if (run.timedOut) {
        reports.failed(failure);
        return -1;
    }
    const ProbeReport probe = parseProbeReport(run.report);
    if (probe.rejected) {
        reports.failed(failure);
        return -1;
    }

    JobRow row;
    row.caption = QFileInfo(fileName).fileName();
    // A source that has vanished since its probe is given -1, which shows as "? MB".
    row.fileSize = fileSizeText(QFileInfo::exists(sourceFull) ? QFileInfo(sourceFull).size() : -1, context.locale);
    row.duration = probe.durationText;
    const QString ext = profileExtension(context.profileName);
    const QString destination = outputPathFor(context.destinationFolder(), outputNameFor(row.caption, ext), ext, jobs);
    // Taken from the finished path, so that the cell and the record's destPath name the same file.
    row.destination = QFileInfo(destination).fileName();
    row.status = JobStatus::ready();
    const ProfileSettings settings = readProfileSettings(context.profileName, context.videoQuality, context.audioQuality,
                                                         context.profilePosition, context.files);
    row.record = newJobRecord(sourceFull, probe.durationText, probe.width, probe.height, context.profileName, settings,
                              destination);
    // The subtitle choice has to come after the record is assigned, since that assignment replaces
    // the whole record.
    row.tracks = parseSourceTracks(run.report);
    // Forced subtitles carry the dialogue in another language: shown unless the user says no.
    row.record.subtitleStream = defaultSubtitleStream(row.tracks);
    return jobs.append(std::move(row));
}

} // namespace qeromux
