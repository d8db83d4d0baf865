#include "devices/ipodmodels.h"

#include "jobs/startrecord.h"
#include "profiles/profileaccess.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace qeromux {

namespace {

// Apple's published video specifications. The fifth generation plays 640x480 H.264
// at 1.5 Mbit/s since its firmware 1.2, which every one still in use carries.
constexpr std::array kLimits{
    //               family                   video  width height level h264  mpeg4 aac
    IpodVideoLimits{IpodFamily::WithoutVideo, false, 0, 0, 0, 0, 0, 0},
    IpodVideoLimits{IpodFamily::Video, true, 640, 480, 30, 1500, 2500, 160},
    IpodVideoLimits{IpodFamily::Classic, true, 640, 480, 30, 1500, 2500, 160},
    IpodVideoLimits{IpodFamily::Nano3, true, 640, 480, 30, 1500, 2500, 160},
    IpodVideoLimits{IpodFamily::Nano4, true, 640, 480, 30, 1500, 2500, 160},
    IpodVideoLimits{IpodFamily::Nano5, true, 640, 480, 30, 1500, 2500, 160},
    IpodVideoLimits{IpodFamily::Touch, true, 640, 480, 30, 1500, 2500, 160},
};

// "1000 kbps", "768k" and "768" all give their number; anything else 0.
int leadingNumber(const QString &text)
{
    static const QRegularExpression number(QStringLiteral(R"(^\s*(\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// Any name of H.264: "h264", "libx264", "x264".
bool isH264(const QString &codec)
{
    return codec.contains(QLatin1String("264"));
}

} // namespace

IpodVideoLimits ipodVideoLimits(IpodFamily family)
{
    for (const IpodVideoLimits &limits : kLimits) {
        if (limits.family == family)
            return limits;
    }
    return kLimits.front();
}

QString exceedsIpod(const IpodVideoLimits &limits, const VideoDemand &demand)
{
    if (!limits.playsVideo)
        return QStringLiteral("it plays no video");
    const QString codec = demand.videoCodec.toLower();
    const bool h264 = isH264(codec);
    const bool mpeg4 = codec == QLatin1String("mpeg4") || codec == QLatin1String("xvid");
    // No codec named: the container's default, which for the iPod's MP4 is one it plays.
    const bool unnamed = codec.isEmpty();
    if (!h264 && !mpeg4 && !unnamed)
        return QStringLiteral("it plays no %1 video").arg(demand.videoCodec);
    if (demand.width > limits.maxWidth || demand.height > limits.maxHeight)
        return QStringLiteral("the picture of %1x%2 is larger than %3x%4")
            .arg(demand.width).arg(demand.height).arg(limits.maxWidth).arg(limits.maxHeight);
    if (h264 && !demand.h264Profile.isEmpty() && demand.h264Profile.toLower() != QLatin1String("baseline"))
        return QStringLiteral("it plays H.264 in the Baseline profile only, not %1").arg(demand.h264Profile);
    if (h264 && demand.h264Level > limits.h264Level)
        return QStringLiteral("H.264 level %1 is above %2").arg(demand.h264Level / 10.0, 0, 'f', 1).arg(limits.h264Level / 10.0, 0, 'f', 1);
    const int videoLimit = h264 ? limits.h264Kbits : limits.mpeg4Kbits;
    if (demand.videoKbits > videoLimit)
        return QStringLiteral("the video bit rate of %1 kbit/s is above %2 kbit/s").arg(demand.videoKbits).arg(videoLimit);
    if (demand.audioKbits > limits.aacKbits)
        return QStringLiteral("the audio bit rate of %1 kbit/s is above %2 kbit/s").arg(demand.audioKbits).arg(limits.aacKbits);
    return {};
}

VideoDemand videoDemandOf(const TStartRecord &record)
{
    VideoDemand demand;
    demand.videoCodec = record.videoCodec.text();
    const QStringList size = record.videoSize.text().split(QRegularExpression(QStringLiteral("[*xX]")));
    if (size.size() == 2) {
        demand.width = size.at(0).trimmed().toInt();
        demand.height = size.at(1).trimmed().toInt();
    } else {
        demand.width = record.srcWidth;
        demand.height = record.srcHeight;
    }
    demand.videoKbits = leadingNumber(record.videoBitRate);
    demand.audioKbits = leadingNumber(record.audioBitRate);
    // vidmill writes High for a job fitted into a box (today's players) and Baseline
    // otherwise; the level then follows from the frame, rate and bit rate checked here.
    if (isH264(demand.videoCodec))
        demand.h264Profile = record.sizeRule == sizeRuleFit ? QStringLiteral("high") : QStringLiteral("baseline");
    return demand;
}

} // namespace qeromux
