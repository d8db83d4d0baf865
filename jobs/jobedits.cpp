/*
 * Turns a job's record into the short texts its list row shows, and writes profile and quality
 * choices into jobs. jobEditsText gathers one piece for each kind of edit; a text helper returns
 * an empty string for a setting left alone, and the empty pieces are dropped before joining. The
 * writing functions go row by row through the model's updateRecord. Nothing is kept here between
 * calls.
 */
#include "jobs/jobedits.h"

#include "destination/destinationfolder.h"
#include "tools/converterror.h"
#include "tools/timecode.h"

#include <QFileInfo>

namespace qeromux {

namespace {

// Turns the exception for an unreadable time into an empty result, so that callers can tell an
// unknown time from zero seconds.
std::optional<int> secondsOf(const QString &timeText)
{
    try {
        return timeTextToSeconds(timeText);
    } catch (const ConvertError &) {
        return std::nullopt; // "--:--:--": the prober gave no length
    }
}

QString trimEdit(const TStartRecord &job)
{
    const std::optional<int> start = secondsOf(job.startTime);
    const std::optional<int> length = secondsOf(job.selLength);
    // Only the first eight characters are compared, so with a start of 0 a selection of 00:01:00
    // out of 00:01:00.40 counts as the whole source and is not listed as a trim.
    if (!start || !length || (*start == 0 && job.selLength.left(8) == job.duration.left(8)))
        return {};
    // The record holds a start and a length, so the end shown is their sum: start 20 s and length
    // 30 s give "trim 00:00:20-00:00:50".
    return QStringLiteral("trim %1-%2").arg(secondsToTimeText(*start), secondsToTimeText(*start + *length));
}

bool cropped(const TStartRecord &job)
{
    for (const QString &margin : {job.cropTop.text(), job.cropLeft.text(), job.cropRight.text(), job.cropBottom.text()}) {
        // Empty or non-numeric text reads as 0 here and so means no crop on that side.
        if (margin.toInt() > 0)
            return true;
    }
    return false;
}

QString zoomEdit(const TStartRecord &job)
{
    // A profile that fits the picture into its box has no zoom.
    if (job.zoomMode == 1 || job.sizeRule == sizeRuleFit)
        return {};
    static const QStringList zooms{QStringLiteral("Full Screen"), QString(), QStringLiteral("16:9"), QStringLiteral("4:3")};
    // value() gives an empty string for an index outside the list, so an unknown mode shows no
    // zoom instead of failing.
    const QString zoom = zooms.value(job.zoomMode);
    return zoom.isEmpty() ? QString() : QStringLiteral("zoom ") + zoom;
}

QString audioEdit(const TStartRecord &job, const SourceTracks &tracks)
{
    if (job.audioStream < 0)
        return {};
    for (qsizetype i = 0; i < tracks.audio.size(); ++i) {
        // The place is counted from 1: with audio streams 1 and 3, a chosen stream 3 reads "audio
        // 2". Without a matching track it reads "audio stream 3".
        if (tracks.audio.at(i).stream == job.audioStream)
            return QStringLiteral("audio %1").arg(i + 1);
    }
    return QStringLiteral("audio stream %1").arg(job.audioStream);
}

QString subtitleEdit(const TStartRecord &job, const SourceTracks &tracks)
{
    // A subtitle file takes precedence over a subtitle stream when the record has both.
    if (!job.subtitleFile.isEmpty())
        return QStringLiteral("subtitles ") + QFileInfo(job.subtitleFile).fileName();
    if (job.subtitleStream < 0)
        return {};
    for (const SubtitleTrack &track : tracks.subtitles) {
        if (track.stream == job.subtitleStream)
            return QStringLiteral("subtitles ") + track.language;
    }
    return QStringLiteral("subtitles stream %1").arg(job.subtitleStream);
}

} // namespace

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
        // Each row's path is stored before the next row's is worked out, so the model passed here
        // already holds the paths given to the rows before.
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

QString jobEditsText(const TStartRecord &job, const SourceTracks &tracks)
{
    QStringList edits{trimEdit(job)};
    if (cropped(job))
        edits << QStringLiteral("crop");
    edits << zoomEdit(job);
    if (job.volume != 100)
        edits << QStringLiteral("%1 %").arg(job.volume);
    edits << audioEdit(job, tracks) << subtitleEdit(job, tracks);
    // Must come before the join, or settings left alone would leave stray commas.
    edits.removeAll(QString());
    return edits.join(QStringLiteral(", "));
}

QString convertedLengthText(const TStartRecord &job)
{
    // Tests whether the length can be read, not its value: a length of zero seconds is still shown
    // as the selection.
    return secondsOf(job.selLength) ? job.selLength.left(8) : job.duration;
}

QString giveJobsQuestion(int jobs, ListChoice kind, const QString &choice)
{
    QString what = choice;
    if (kind == ListChoice::VideoQuality)
        what = QStringLiteral("the video quality ") + choice;
    else if (kind == ListChoice::AudioQuality)
        what = QStringLiteral("the audio quality ") + choice;
    if (jobs == 1)
        return QStringLiteral("Give the 1 job in the list %1?").arg(what);
    // The number is filled in first and the choice last, so a percent sign in a profile name is
    // not taken for a placeholder.
    return QStringLiteral("Give the %1 jobs in the list %2?").arg(jobs).arg(what);
}

} // namespace qeromux
