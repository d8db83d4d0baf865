#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace vidmill {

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

    int audioIndex = -1;
    QString audioCodec;
    int sampleRate = 0;
    int channels = 0;

    bool hasVideo() const { return videoIndex >= 0; }
    bool hasAudio() const { return audioIndex >= 0; }
    bool squarePixels() const { return sarNum == sarDen; }
    // The picture as it is shown: pixels made square, then turned upright.
    QSize displaySize() const;
};

// One stream of a source as the container describes it.
struct StreamFacts
{
    int index = -1;
    enum class Type { Video, Audio, Other } type = Type::Other;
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
};

// Names from the file go into the report only when they are plain codec-like words
// (letters, digits, "_", "," and "-"); any other name becomes "?".
QString plainWord(const QString &text);

// The source as vidmill reports it: the first video that is not cover art, the first
// audio, and the container's length (the longest stream's when the container gives none).
SourceInfo describeSource(const QString &formatName, double durationSeconds, const QList<StreamFacts> &streams);

// Where one packet lies, in seconds; a packet without a time stamp has neither.
struct PacketTime
{
    std::optional<double> pts;
    std::optional<double> dts;
    double duration = 0;
};
// The end of the packet that ends last; empty when no packet has a time.
std::optional<double> lastPacketEnd(const QList<PacketTime> &packets);

// True when the data ends clearly before the length the container states.
bool isCutShort(double statedSeconds, double dataEndSeconds);

// "hh:mm:ss.cc", rounded to the nearest hundredth.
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

// An "Error: ..." line with a rejection word when the source cannot be converted.
QString rejectionFor(const SourceInfo &info);

} // namespace vidmill
