#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace vidmill {

// An audio or subtitle stream a conversion may take instead of the one it takes by itself.
struct Track
{
    int index = -1;        // the stream's index in the source
    QString language;      // "und" when the file names none
    QString codec;
    int channels = 0;      // audio only
    bool picture = false;  // subtitles drawn as pictures (DVD, Blu-ray, DVB) rather than text
    bool isDefault = false;
    bool forced = false;
    QString title{};       // the name the file gives the track ("English", "Commentary"); may be empty

    friend bool operator==(const Track &, const Track &) = default;
};

// What vidmill knows about a source after reading its container.
struct SourceInfo
{
    QString formatName;
    double durationSeconds = -1; // below 0: unknown
    int streamCount = 0;

    int videoIndex = -1; // the first video stream that is not cover art
    QString videoCodec;
    int width = 0;
    int height = 0;
    QString pixelFormat;
    double frameRate = 0; // 0: unknown or unusable
    int rotation = 0;      // clockwise turn that shows the picture upright: 0, 90, 180 or 270
    int sarNum = 1;        // the shape of one stored pixel
    int sarDen = 1;
    // ffmpeg's names of the picture's colours (av_color_transfer_name...); empty when unset.
    QString colourTransfer;
    QString colourPrimaries;
    QString colourMatrix;
    QString colourRange;
    // What an HDR10 picture says of the screen it was graded on and of its brightest parts:
    // the mastering display as ten whole numbers joined by "," in x265's order (green, blue
    // and red primaries and the white point as x and y in steps of 0.00002, then the most
    // and least light in steps of 0.0001 cd/m2), and the content light as "MaxCLL,MaxFALL"
    // in cd/m2. Empty when the source says none.
    QString masteringDisplay;
    QString contentLight;
    // "progressive", "tt", "bb", "tb" or "bt"; empty when neither the file nor a look at
    // its first pictures tells.
    QString fieldOrder;

    int audioIndex = -1; // the audio converted when none is chosen: the default track, else the first
    QString audioCodec;
    int sampleRate = 0;
    int channels = 0;

    QList<Track> audioTracks;
    QList<Track> subtitleTracks;
    QString title; // the container's own title tag; empty when it has none

    bool hasVideo() const { return videoIndex >= 0; }
    bool hasAudio() const { return audioIndex >= 0; }
    bool squarePixels() const { return sarNum == sarDen; }
    // The picture as it is shown: pixels made square, then turned upright.
    QSize displaySize() const;
    // PQ or HLG: pictures made for a brighter screen than the players' own.
    bool isHdr() const { return colourTransfer == u"smpte2084" || colourTransfer == u"arib-std-b67"; }
    // Pictures woven from two fields taken at different moments.
    bool isInterlaced() const;
    const Track *audioTrack(int index) const;
    const Track *subtitleTrack(int index) const;
    // Where a subtitle stream stands among the subtitle streams, as ffmpeg's "si" counts.
    int subtitlePosition(int index) const;
};

// One stream of a source as the container describes it.
struct StreamFacts
{
    int index = -1;
    enum class Type { Video, Audio, Subtitle, Other } type = Type::Other;
    QString codec; // empty: a codec nobody knows
    int width = 0;
    int height = 0;
    QString pixelFormat;
    double realFrameRate = 0; // the container's base rate, 0 when unknown
    double averageFrameRate = 0;
    int sampleRate = 0;
    int channels = 0;
    double durationSeconds = -1; // below 0: unknown
    bool coverArt = false;       // an attached picture, not a video
    int rotation = 0;            // clockwise, a multiple of 90
    int sarNum = 0;              // 0: the container and the codec give no pixel shape
    int sarDen = 1;
    QString language; // empty when the file names none
    bool isDefault = false;
    bool forced = false;
    bool pictureSubtitle = false;
    QString colourTransfer; // ffmpeg's names; empty when unset
    QString colourPrimaries;
    QString colourMatrix;
    QString colourRange;
    QString masteringDisplay; // as SourceInfo's
    QString contentLight;
    QString fieldOrder; // as SourceInfo::fieldOrder
    QString title{};    // the track's name; empty when the file gives none
};

// Names from the file go into the report only when they are plain codec-like words
// (letters, digits, "_", "," and "-"); any other name becomes "?".
QString plainWord(const QString &text);

// A track's title as the report carries it: at most 100 characters, the bytes of
// its UTF-8 from "!" to "~" as they are and all others ('%', blanks and line breaks
// among them) percent-encoded, so it stays one word of its line. Empty when the
// title would put a word of failure into the report.
QString titleWord(const QString &title);

// The source as vidmill reports it: the first video that is not cover art, the default
// audio track (else the first), every audio and subtitle track, and the container's length
// (the longest stream's when the container gives none); a length of a day or more is unknown.
SourceInfo describeSource(const QString &formatName, double durationSeconds, const QList<StreamFacts> &streams);

// Where one packet lies, in seconds; a packet without a time stamp has neither.
struct PacketTime
{
    std::optional<double> pts;
    std::optional<double> dts;
    double duration = 0;
};
// The end of the packet that ends last; empty when no packet has a time. A packet
// that would end a day or more in is left out.
std::optional<double> lastPacketEnd(const QList<PacketTime> &packets);

// True when the data ends clearly before the length the container states.
bool isCutShort(double statedSeconds, double dataEndSeconds);

// seconds when they can be a real source's length (not negative, short of a day),
// else -1: unknown.
double knownLength(double seconds);

// "hh:mm:ss.cc", rounded to the nearest hundredth; an unknown length reads 00:00:00.00.
QString durationText(double seconds);
// The clockwise turn a display matrix asks for (its counter-clockwise angle in degrees)
// when it is a quarter turn: 0, 90, 180 or 270; any other angle gives 0.
int quarterTurns(double counterClockwiseDegrees);
// The width a stored width takes with square pixels, rounded to an even number.
int squareWidth(int width, int sarNum, int sarDen);

// "WWWWxHHHH", each number right-aligned in four characters.
QString resolutionText(int width, int height);

// The report every run prints first. Holds no word of the app's rejection lists.
QStringList reportLines(const SourceInfo &info);

// The report's lines that follow reportLines: the container's title ("Tags: title=", percent-encoded
// as a track's), colours and fields of the video, the audio
// and subtitle tracks, then a line for each subtitle file beside the source (names only).
QStringList trackLines(const SourceInfo &info, const QStringList &subtitleFiles = {});

// The .srt and .ass files beside a source that share its base name (film.mkv: film.srt).
QStringList subtitleFilesBeside(const QString &sourcePath);

// Whether the first pictures are looked at when the file states no field order: codecs
// that broadcast and camcorders write interlaced. HEVC is left out: its files rarely state
// an order, and decoding them for a look would make every probe of one slow.
bool mayBeInterlaced(const QString &codec);

// The field order idet's counts of woven pictures tell: "tt", "bb" or "progressive".
QString fieldOrderFromCounts(qint64 topFirst, qint64 bottomFirst, qint64 progressive);

// An "Error: ..." line with a rejection word when the source cannot be converted.
QString rejectionFor(const SourceInfo &info);

} // namespace vidmill
