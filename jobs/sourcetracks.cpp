/*
 * Turns the prober's text report into track lists, and translates between those lists, the rows of
 * the sound dialog and the stream numbers stored in a job. A report is parsed line by line into a
 * SourceTracks; trackChoices makes labels and selected rows from it, and storeTrackChoices turns
 * the chosen rows back into the job's fields. Rows are plain positions in the lists, so both calls
 * need the same SourceTracks. No state is kept between calls.
 */
#include "jobs/sourcetracks.h"

#include "jobs/probe.h"
#include "jobs/startrecord.h"

#include <QFileInfo>
#include <QHash>
#include <QDir>

namespace qeromux {

namespace {

// "stream=3 language=eng kind=text forced=1 default=0" into its fields.
QHash<QString, QString> fieldsOf(QStringView line)
{
    QHash<QString, QString> fields;
    for (const QStringView word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype at = word.indexOf(QLatin1Char('='));
        // The first "=" divides key from value, so a value may hold further ones. A word without
        // "=", or with nothing before it, is dropped; a repeated key keeps its last value. Values
        // cannot contain spaces, as the line is split at them.
        if (at > 0)
            fields.insert(word.left(at).toString(), word.mid(at + 1).toString());
    }
    return fields;
}

QString codecName(const QString &codec)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("aac"), QStringLiteral("AAC")},       {QStringLiteral("ac3"), QStringLiteral("AC-3")},
        {QStringLiteral("eac3"), QStringLiteral("E-AC-3")},   {QStringLiteral("mp3"), QStringLiteral("MP3")},
        {QStringLiteral("mp2"), QStringLiteral("MP2")},       {QStringLiteral("opus"), QStringLiteral("Opus")},
        {QStringLiteral("vorbis"), QStringLiteral("Vorbis")}, {QStringLiteral("flac"), QStringLiteral("FLAC")},
        {QStringLiteral("dts"), QStringLiteral("DTS")},       {QStringLiteral("truehd"), QStringLiteral("TrueHD")},
        {QStringLiteral("wmav2"), QStringLiteral("WMA")},     {QStringLiteral("alac"), QStringLiteral("ALAC")},
    };
    // All PCM variants share one name, so "pcm_s16le" and "pcm_s24le" both read "PCM".
    if (codec.startsWith(QLatin1String("pcm_")))
        return QStringLiteral("PCM");
    return names.value(codec, codec.toUpper());
}

// A title field as the prober writes it: percent-encoded UTF-8.
QString titleOf(const QHash<QString, QString> &fields)
{
    // Decoding comes after the split into fields, so encoded spaces survive it. simplified() then
    // turns line breaks and runs of blanks into single spaces, which keeps a label on one line.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(fields.value(QStringLiteral("title")).toLatin1())).simplified();
}

// The track's title ahead of what the prober tells of it.
QString titled(const QString &title, const QString &facts)
{
    return title.isEmpty() ? facts : title + QStringLiteral(" \u2014 ") + facts;
}

QString channelsName(int channels)
{
    switch (channels) {
    case 1: return QStringLiteral("mono");
    case 2: return QStringLiteral("stereo");
    case 6: return QStringLiteral("5.1");
    case 8: return QStringLiteral("7.1");
    // An unknown count, 0 when the report gives none, yields an empty name, and audioTrackLabel
    // then adds no trailing space.
    default: return channels > 0 ? QStringLiteral("%1 channels").arg(channels) : QString();
    }
}

// The stored choice of a subtitle: 0 none, then the tracks, then the side files.
int subtitleChoiceOf(const SourceTracks &tracks, const TStartRecord &job)
{
    // A stored stream goes before a stored file. One that is no longer listed falls through to the
    // file, and at last to 0, "None".
    if (job.subtitleStream >= 0) {
        for (qsizetype i = 0; i < tracks.subtitles.size(); ++i) {
            if (tracks.subtitles.at(i).stream == job.subtitleStream)
                return int(i) + 1;
        }
    }
    // Only the file name is compared, not its folder. With two subtitle tracks, the first side
    // file is choice 0 + 2 + 1 = 3.
    if (!job.subtitleFile.isEmpty()) {
        const qsizetype i = tracks.subtitleFiles.indexOf(QFileInfo(job.subtitleFile).fileName());
        if (i >= 0)
            return int(tracks.subtitles.size() + i) + 1;
    }
    return 0;
}

} // namespace

SourceTracks parseSourceTracks(const QString &report)
{
    SourceTracks tracks;
    const QLatin1StringView audioWord("Audio track: "), subtitleWord("Subtitle track: "), fileWord("Subtitle file: "),
        tagsWord("Tags: ");
    for (QStringView line : QStringView(report).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (line.startsWith(tagsWord)) {
            tracks.title = titleOf(fieldsOf(line.mid(tagsWord.size())));
        } else if (line.startsWith(audioWord)) {
            const QHash<QString, QString> f = fieldsOf(line.mid(audioWord.size()));
            bool ok = false;
            AudioTrack track;
            track.stream = f.value(QStringLiteral("stream")).toInt(&ok);
            // A track without a readable stream number could not be stored in a job, so its line
            // is skipped.
            if (!ok)
                continue;
            // "und" stands in only for an absent field; "language=" with nothing after it stays
            // empty.
            track.language = f.value(QStringLiteral("language"), QStringLiteral("und"));
            track.title = titleOf(f);
            track.codec = f.value(QStringLiteral("codec"));
            track.channels = f.value(QStringLiteral("channels")).toInt();
            track.isDefault = f.value(QStringLiteral("default")) == QLatin1String("1");
            tracks.audio << track;
        } else if (line.startsWith(subtitleWord)) {
            const QHash<QString, QString> f = fieldsOf(line.mid(subtitleWord.size()));
            bool ok = false;
            SubtitleTrack track;
            track.stream = f.value(QStringLiteral("stream")).toInt(&ok);
            if (!ok)
                continue;
            track.language = f.value(QStringLiteral("language"), QStringLiteral("und"));
            track.title = titleOf(f);
            // Anything but "picture" counts as text, a missing kind included.
            track.text = f.value(QStringLiteral("kind")) != QLatin1String("picture");
            track.forced = f.value(QStringLiteral("forced")) == QLatin1String("1");
            track.isDefault = f.value(QStringLiteral("default")) == QLatin1String("1");
            tracks.subtitles << track;
        } else if (line.startsWith(fileWord)) {
            // A name only: the file lies beside the source.
            const QString name = line.mid(fileWord.size()).toString();
            // Side files are later joined to the source's folder, so a name holding a path is left
            // out.
            if (!name.isEmpty() && !name.contains(QLatin1Char('/')))
                tracks.subtitleFiles << name;
        }
    }
    return tracks;
}

SourceTracks readSourceTracks(const QString &sourceFull, const QString &scratchPath, const QString &appDir)
{
    return parseSourceTracks(runProbe(sourceFull, scratchPath, appDir).report);
}

QString audioTrackLabel(const AudioTrack &track)
{
    QString sound = codecName(track.codec);
    if (const QString channels = channelsName(track.channels); !channels.isEmpty())
        sound += QLatin1Char(' ') + channels;
    return titled(track.title, track.language + QStringLiteral(", ") + sound);
}

QString subtitleTrackLabel(const SubtitleTrack &track)
{
    QString label = track.language;
    if (track.forced)
        label += QStringLiteral(", forced");
    if (!track.text)
        label += QStringLiteral(", pictures");
    return titled(track.title, label);
}

int defaultAudioStream(const SourceTracks &tracks)
{
    for (const AudioTrack &track : tracks.audio) {
        if (track.isDefault)
            return track.stream;
    }
    return tracks.audio.isEmpty() ? -1 : tracks.audio.first().stream;
}

int defaultSubtitleStream(const SourceTracks &tracks)
{
    int forced = -1;
    for (const SubtitleTrack &track : tracks.subtitles) {
        // A forced track with the default flag ends the search; otherwise the first forced one is
        // remembered. With 3 forced and 4 forced and default, the result is 4; without that flag
        // on 4, it is 3. The default flag alone selects nothing.
        if (track.forced && track.isDefault)
            return track.stream;
        if (track.forced && forced < 0)
            forced = track.stream;
    }
    return forced;
}

TrackChoices trackChoices(const SourceTracks &tracks, const TStartRecord &job)
{
    TrackChoices choices;
    // A stored -1 is resolved here, so the dialog shows the track that would be converted anyway.
    const int audio = job.audioStream >= 0 ? job.audioStream : defaultAudioStream(tracks);
    for (qsizetype i = 0; i < tracks.audio.size(); ++i) {
        choices.audio << audioTrackLabel(tracks.audio.at(i));
        if (tracks.audio.at(i).stream == audio)
            choices.audioIndex = int(i);
    }
    // The stored stream is not in the list: the first row is selected, even if another track is
    // flagged default.
    if (choices.audioIndex < 0 && !tracks.audio.isEmpty())
        choices.audioIndex = 0;
    choices.subtitles << QStringLiteral("None");
    for (const SubtitleTrack &track : tracks.subtitles)
        choices.subtitles << subtitleTrackLabel(track);
    for (const QString &name : tracks.subtitleFiles)
        choices.subtitles << name;
    choices.subtitleIndex = subtitleChoiceOf(tracks, job);
    return choices;
}

void storeTrackChoices(TStartRecord &job, const SourceTracks &tracks, int audioIndex, int subtitleIndex)
{
    // Nothing was listed (the source could not be read now): the job keeps its choice.
    if (tracks.audio.isEmpty() && tracks.subtitles.isEmpty() && tracks.subtitleFiles.isEmpty())
        return;
    // An index outside the list, such as -1 when no sound is listed, leaves the stored audio
    // stream alone.
    if (audioIndex >= 0 && audioIndex < tracks.audio.size()) {
        const int stream = tracks.audio.at(audioIndex).stream;
        // With stream 1 as the default, choosing it stores -1 and choosing stream 2 stores 2;
        // trackChoices turns the -1 back into the row of stream 1.
        job.audioStream = stream == defaultAudioStream(tracks) ? -1 : stream;
    }
    // Both fields are cleared first, so at most one is set afterwards; row 0 or a row past the end
    // means no subtitles.
    job.subtitleStream = -1;
    job.subtitleFile = QString();
    // Undoes the numbering of subtitleChoiceOf: with two tracks and one side file, row 3 gives
    // track 2, which is past the tracks, and so file 0.
    const qsizetype track = subtitleIndex - 1;
    if (track >= 0 && track < tracks.subtitles.size()) {
        job.subtitleStream = tracks.subtitles.at(track).stream;
    } else if (const qsizetype file = track - tracks.subtitles.size(); file >= 0 && file < tracks.subtitleFiles.size()) {
        job.subtitleFile = QFileInfo(job.sourcePath).dir().filePath(tracks.subtitleFiles.at(file));
    }
}

} // namespace qeromux
