#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qeromux {

struct TStartRecord;

// The sound and subtitle tracks of a source as the prober reports them, by the
// stream numbers the encoder is given.
struct AudioTrack
{
    int stream = -1;
    QString language; // "und" when the file names none
    QString codec;
    int channels = 0;
    bool isDefault = false;
    QString title{}; // the file's name for the track ("English"); empty when it gives none
};

struct SubtitleTrack
{
    int stream = -1;
    QString language;
    bool text = true; // false: pictures (DVD, Blu-ray, DVB)
    bool forced = false;
    bool isDefault = false;
    QString title{}; // as an audio track's
};

struct SourceTracks
{
    QList<AudioTrack> audio;
    QList<SubtitleTrack> subtitles;
    QStringList subtitleFiles; // names of side files beside the source ("film.srt")
    QString title{};           // the source's own title tag; empty when it has none
};

// Reads the "Tags:", "Audio track:", "Subtitle track:" and "Subtitle file:" lines of a probe's report.
// A track's title is its line's last field, percent-encoded; lines without one read as before.
SourceTracks parseSourceTracks(const QString &report);

// The tracks of a source, asked of the prober (quick: it keeps what it read before).
SourceTracks readSourceTracks(const QString &sourceFull, const QString &scratchPath, const QString &appDir);

// "eng, AAC stereo", "jpn, AC-3 5.1"; led by the title when the track has one:
// "English — eng, AAC stereo".
QString audioTrackLabel(const AudioTrack &track);
// "eng", "eng, forced", "fre, pictures", "Signs — eng, forced".
QString subtitleTrackLabel(const SubtitleTrack &track);

// The track converted when the user chooses none: the one flagged default, else the first; -1 without sound.
int defaultAudioStream(const SourceTracks &tracks);
// The subtitles burnt in when the user chooses none: a forced track (the default-flagged
// one first), shown for foreign dialogue only; -1 when there is none.
int defaultSubtitleStream(const SourceTracks &tracks);

// The choices of the job's sound dialog: index 0 of the subtitles is "None", then
// each track, then each side file.
struct TrackChoices
{
    QStringList audio;
    int audioIndex = -1; // -1: no audio track listed
    QStringList subtitles;
    int subtitleIndex = 0;
};
TrackChoices trackChoices(const SourceTracks &tracks, const TStartRecord &job);
// Stores the choices made in the dialog into the job. A track that is the one chosen
// anyway is stored as no choice, so the job's command line stays as it was. Without
// any track listed the job keeps what it had.
void storeTrackChoices(TStartRecord &job, const SourceTracks &tracks, int audioIndex, int subtitleIndex);

} // namespace qeromux
