#include "tools/vidmill/sourceinfo.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;

namespace vidmill {

namespace {

double rateValue(const QString &text)
{
    const qsizetype slash = text.indexOf(u'/');
    if (slash < 0)
        return text.toDouble();
    const double den = text.mid(slash + 1).toDouble();
    return den > 0 ? text.left(slash).toDouble() / den : 0;
}

// ffprobe writes numbers as JSON strings in some places and as numbers in others.
double number(const QJsonValue &value, double fallback = -1)
{
    if (value.isDouble())
        return value.toDouble();
    bool ok = false;
    const double n = value.toString().toDouble(&ok);
    return ok ? n : fallback;
}

// Names from the file go into the report only when they are plain codec-like words.
QString plainWord(const QString &text)
{
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u',' || c == u'-') || c.unicode() > 127)
            return u"?"_s;
    }
    return text;
}

} // namespace

QStringList streamProbeArguments(const QString &inputUrl)
{
    return {u"-v"_s, u"error"_s, u"-hide_banner"_s, u"-print_format"_s, u"json"_s,
            u"-show_entries"_s,
            u"format=format_name,duration:stream=index,codec_type,codec_name,width,height,pix_fmt,"
            "r_frame_rate,avg_frame_rate,sample_rate,channels,duration:stream_disposition=attached_pic"_s,
            inputUrl};
}

QStringList tailProbeArguments(const QString &inputUrl, double fromSeconds)
{
    QStringList args{u"-v"_s, u"quiet"_s, u"-hide_banner"_s, u"-print_format"_s, u"csv=p=0"_s,
                     u"-show_entries"_s, u"packet=pts_time,dts_time,duration_time"_s};
    if (fromSeconds > 0)
        args << u"-read_intervals"_s << QString::number(fromSeconds, 'f', 3) + u'%';
    args << inputUrl;
    return args;
}

std::optional<SourceInfo> parseStreamProbe(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    if (!root.contains(u"format"_s))
        return std::nullopt;

    SourceInfo info;
    const QJsonObject format = root.value(u"format"_s).toObject();
    info.formatName = plainWord(format.value(u"format_name"_s).toString());
    info.durationSeconds = number(format.value(u"duration"_s));

    double longestStream = -1;
    const QJsonArray streams = root.value(u"streams"_s).toArray();
    info.streamCount = int(streams.size());
    for (const QJsonValue &v : streams) {
        const QJsonObject s = v.toObject();
        const QString type = s.value(u"codec_type"_s).toString();
        const int index = s.value(u"index"_s).toInt(-1);
        if (type == u"video") {
            // Cover art is a picture, not the video.
            if (s.value(u"disposition"_s).toObject().value(u"attached_pic"_s).toInt() != 0)
                continue;
            longestStream = std::max(longestStream, number(s.value(u"duration"_s)));
            if (info.videoIndex >= 0)
                continue;
            info.videoIndex = index;
            info.videoCodec = plainWord(s.value(u"codec_name"_s).toString());
            info.width = s.value(u"width"_s).toInt();
            info.height = s.value(u"height"_s).toInt();
            info.pixelFormat = plainWord(s.value(u"pix_fmt"_s).toString());
            double rate = rateValue(s.value(u"r_frame_rate"_s).toString());
            if (rate <= 0 || rate > 120)
                rate = rateValue(s.value(u"avg_frame_rate"_s).toString());
            info.frameRate = (rate > 0 && rate <= 120) ? rate : 0;
        } else if (type == u"audio") {
            longestStream = std::max(longestStream, number(s.value(u"duration"_s)));
            if (info.audioIndex >= 0)
                continue;
            info.audioIndex = index;
            info.audioCodec = plainWord(s.value(u"codec_name"_s).toString());
            info.sampleRate = int(number(s.value(u"sample_rate"_s), 0));
            info.channels = s.value(u"channels"_s).toInt();
        }
    }
    if (info.durationSeconds < 0)
        info.durationSeconds = longestStream;
    return info;
}

std::optional<double> parseDataEnd(const QByteArray &csv)
{
    std::optional<double> end;
    for (const QByteArray &line : csv.split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 3)
            continue;
        bool ok = false;
        double t = fields.at(0).toDouble(&ok);
        if (!ok)
            t = fields.at(1).toDouble(&ok);
        if (!ok)
            continue;
        bool durationOk = false;
        const double d = fields.at(2).toDouble(&durationOk);
        const double packetEnd = t + (durationOk ? d : 0);
        if (!end || packetEnd > *end)
            end = packetEnd;
    }
    return end;
}

bool isCutShort(double statedSeconds, double dataEndSeconds)
{
    return dataEndSeconds < statedSeconds - 1.0 - 0.02 * statedSeconds;
}

QString durationText(double seconds)
{
    const qint64 hundredths = std::max<qint64>(0, std::llround(seconds * 100));
    const qint64 whole = hundredths / 100;
    return QString::asprintf("%02lld:%02lld:%02lld.%02lld", whole / 3600, whole / 60 % 60,
                             whole % 60, hundredths % 100);
}

QString resolutionText(int width, int height)
{
    return QString::asprintf("%4dx%4d", width, height);
}

QStringList reportLines(const SourceInfo &info)
{
    QStringList lines;
    lines << u"Input #0, %1:"_s.arg(info.formatName);
    lines << u"  Duration: %1, start: 0.000000"_s.arg(durationText(info.durationSeconds));
    if (info.hasVideo()) {
        QString line = u"    Stream #0.%1: Video: %2, %3, %4x%5"_s.arg(info.videoIndex)
                           .arg(info.videoCodec, info.pixelFormat)
                           .arg(info.width)
                           .arg(info.height);
        if (info.frameRate > 0)
            line += u", %1 fps"_s.arg(info.frameRate, 0, 'g', 4);
        lines << line;
    }
    if (info.hasAudio()) {
        lines << u"    Stream #0.%1: Audio: %2, %3 Hz, %4 channels"_s.arg(info.audioIndex)
                     .arg(info.audioCodec)
                     .arg(info.sampleRate)
                     .arg(info.channels);
    }
    if (info.hasVideo())
        lines << u"Resolution: "_s + resolutionText(info.width, info.height);
    return lines;
}

QString rejectionFor(const SourceInfo &info)
{
    if (!info.hasVideo() && !info.hasAudio())
        return u"Error: Unsupported file: it holds no video or audio"_s;
    if (info.hasVideo() && (info.videoCodec.isEmpty() || info.width <= 0 || info.height <= 0))
        return u"Error: Unsupported video codec '%1'"_s.arg(info.videoCodec);
    if (!info.hasVideo() && info.audioCodec.isEmpty())
        return u"Error: Unsupported audio codec"_s;
    if (info.durationSeconds < 0)
        return u"Error: Unable to tell the length of the file"_s;
    return {};
}

} // namespace vidmill
