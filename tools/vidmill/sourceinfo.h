#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace vidmill {

// What vidmill knows about a source after asking ffprobe.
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

    int audioIndex = -1;
    QString audioCodec;
    int sampleRate = 0;
    int channels = 0;

    bool hasVideo() const { return videoIndex >= 0; }
    bool hasAudio() const { return audioIndex >= 0; }
};

// The ffprobe arguments that describe the container and its streams as JSON.
QStringList streamProbeArguments(const QString &inputUrl);
// The ffprobe arguments that list the packets from `fromSeconds` to the end, to find
// where the data really ends (a cut download still claims its full length).
QStringList tailProbeArguments(const QString &inputUrl, double fromSeconds);

// Reads the JSON of streamProbeArguments. Empty when the text is not such a report.
std::optional<SourceInfo> parseStreamProbe(const QByteArray &json);
// Reads the JSON of tailProbeArguments: the end of the last packet in seconds, if any.
std::optional<double> parseDataEnd(const QByteArray &json);

// True when the data ends clearly before the length the container states.
bool isCutShort(double statedSeconds, double dataEndSeconds);

// "hh:mm:ss.cc", rounded to the nearest hundredth.
QString durationText(double seconds);
// "WWWWxHHHH", each number right-aligned in four characters.
QString resolutionText(int width, int height);

// The report every run prints first. Holds no word of the app's rejection lists.
QStringList reportLines(const SourceInfo &info);

// An "Error: ..." line with a rejection word when the source cannot be converted.
QString rejectionFor(const SourceInfo &info);

} // namespace vidmill
