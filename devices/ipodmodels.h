#pragma once

#include <QString>

namespace qeromux {

// The iPods that differ in what video they play.
enum class IpodFamily {
    WithoutVideo, // the first iPods, mini, shuffle, the first two nano generations
    Video,        // the fifth generation ("iPod video") and its update
    Classic,
    Nano3,
    Nano4,
    Nano5,
    Touch,        // iPod touch and iPhone: they take more, but the same profiles suit them
};

// What one family of iPods plays, from Apple's published video specifications.
// A family without video lists zeros.
struct IpodVideoLimits
{
    IpodFamily family = IpodFamily::WithoutVideo;
    bool playsVideo = false;
    int maxWidth = 0;
    int maxHeight = 0;
    int h264Level = 0;       // Baseline profile only, level times ten (30 is 3.0)
    int h264Kbits = 0;
    int mpeg4Kbits = 0;      // MPEG-4 Simple Profile
    int aacKbits = 0;        // AAC-LC
};

IpodVideoLimits ipodVideoLimits(IpodFamily family);

// What a conversion profile asks the device to play.
struct VideoDemand
{
    QString videoCodec; // "h264", "mpeg4", ...; empty for the container's default
    QString h264Profile; // "baseline", "main", "high"; empty when unknown
    int h264Level = 0;   // times ten; 0 when unknown
    int width = 0;
    int height = 0;
    int videoKbits = 0;
    int audioKbits = 0;
};

struct TStartRecord;
// What a job asks: its codec, its frame size ("W*H", else the source's own) and its
// bit rates ("768k" or "768").
VideoDemand videoDemandOf(const TStartRecord &record);

// The first thing in the demand the iPod cannot play, as a short reason; empty when it
// plays all of it.
QString exceedsIpod(const IpodVideoLimits &limits, const VideoDemand &demand);

} // namespace qeromux
