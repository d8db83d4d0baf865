#pragma once

// Clips that are shown otherwise than they are stored, and what a written file shows:
// its frame, its pixel shape, the picture inside its black borders (by cropdetect).
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace shownpicture {

using namespace Qt::StringLiterals;

inline QByteArray run(const QString &program, const QStringList &args, QByteArray *errors = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(300000))
        qFatal("%s did not finish", qPrintable(program));
    if (errors)
        *errors = p.readAllStandardError();
    return p.readAllStandardOutput();
}

inline bool ffmpeg(const QStringList &args)
{
    QByteArray errors;
    run(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + args, &errors);
    if (!errors.isEmpty())
        qWarning("%s", errors.constData());
    return errors.isEmpty();
}

// The mean loudness of a file's sound in dB (about -91 for silence); 1000 when it has none.
inline double meanVolume(const QString &path)
{
    QByteArray errors;
    run(u"ffmpeg"_s, {u"-hide_banner"_s, u"-nostats"_s, u"-i"_s, path, u"-af"_s, u"volumedetect"_s, u"-vn"_s, u"-f"_s, u"null"_s, u"-"_s},
        &errors);
    const QRegularExpressionMatch m = QRegularExpression(u"mean_volume: (-?[0-9.]+) dB"_s).match(QString::fromUtf8(errors));
    return m.hasMatch() ? m.captured(1).toDouble() : 1000.0;
}

// ffmpeg's options after the input that carry an ordinary picture into PQ or HLG
// ("smpte2084", "arib-std-b67") and BT.2020, as 10-bit HEVC tagged as cameras tag it.
inline QStringList hdrEncoding(const QString &transfer)
{
    return {u"-vf"_s,
            u"format=yuv420p,zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:t=linear:p=bt709:npl=100,format=gbrpf32le,"
            "zscale=p=bt2020:t=%1:m=bt2020nc:r=tv,format=yuv420p10le"_s.arg(transfer),
            u"-c:v"_s, u"libx265"_s, u"-preset"_s, u"ultrafast"_s, u"-x265-params"_s, u"log-level=error"_s,
            u"-color_trc"_s, transfer, u"-color_primaries"_s, u"bt2020"_s, u"-colorspace"_s, u"bt2020nc"_s};
}

// A grey picture with a red band along its top edge, as it is meant to be seen.
inline QString bandedPicture(int width, int height, const QString &seconds = u"3"_s)
{
    return u"color=c=gray:s=%1x%2:r=25:d=%3,drawbox=x=0:y=0:w=iw:h=ih/6:color=red:t=fill"_s.arg(width).arg(height).arg(seconds);
}

// A phone clip: the upright picture stored turned, with the turn that puts it right
// again written on the stream.
inline bool makeTurned(const QString &path, const QString &scratch, int rotation)
{
    const QString turn = rotation == 90 ? u"transpose=clock"_s : rotation == 270 ? u"transpose=cclock"_s : u"hflip,vflip"_s;
    const QSize upright = rotation == 180 ? QSize(320, 180) : QSize(180, 320);
    return ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, bandedPicture(upright.width(), upright.height()) + u',' + turn,
                   u"-c:v"_s, u"mpeg4"_s, u"-q:v"_s, u"3"_s, scratch})
        && ffmpeg({u"-i"_s, scratch, u"-c"_s, u"copy"_s, u"-metadata:s:v:0"_s, u"rotate=%1"_s.arg(rotation), path});
}

struct Written
{
    QSize frame;
    QString sampleAspect;
    bool turnedOnPlay = false; // the file asks players to turn it
    double seconds = 0;
    QRect picture;             // what is not black, by cropdetect
    QImage first;              // the first picture
    QImage middle;             // a picture from the middle
};

inline QImage pictureAt(const QString &path, double seconds, QSize frame)
{
    const QByteArray rgb = run(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-ss"_s, QString::number(seconds), u"-i"_s, path,
                                             u"-frames:v"_s, u"1"_s, u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s, u"rgb24"_s, u"-"_s});
    if (rgb.size() != qsizetype(frame.width()) * frame.height() * 3)
        return {};
    return QImage(reinterpret_cast<const uchar *>(rgb.constData()), frame.width(), frame.height(), frame.width() * 3,
                  QImage::Format_RGB888)
        .copy();
}

inline Written examine(const QString &path)
{
    Written w;
    const QJsonObject probe = QJsonDocument::fromJson(run(u"ffprobe"_s,
        {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
         u"stream=width,height,sample_aspect_ratio:stream_side_data=rotation:format=duration"_s, u"-of"_s, u"json"_s,
         path})).object();
    const QJsonObject stream = probe[u"streams"_s][0].toObject();
    w.frame = QSize(stream[u"width"_s].toInt(), stream[u"height"_s].toInt());
    w.sampleAspect = stream[u"sample_aspect_ratio"_s].toString();
    w.turnedOnPlay = stream[u"side_data_list"_s].toArray().size() > 0;
    w.seconds = probe[u"format"_s][u"duration"_s].toString().toDouble();

    QByteArray log;
    run(u"ffmpeg"_s, {u"-hide_banner"_s, u"-i"_s, path, u"-vf"_s, u"cropdetect=limit=24:round=2:reset=0"_s,
                      u"-frames:v"_s, u"10"_s, u"-f"_s, u"null"_s, u"-"_s}, &log);
    QRegularExpressionMatch last;
    for (auto it = QRegularExpression(u"crop=(\\d+):(\\d+):(\\d+):(\\d+)"_s).globalMatch(QString::fromUtf8(log)); it.hasNext();)
        last = it.next();
    if (last.hasMatch())
        w.picture = QRect(last.captured(3).toInt(), last.captured(4).toInt(), last.captured(1).toInt(), last.captured(2).toInt());
    w.first = pictureAt(path, 0, w.frame);
    w.middle = pictureAt(path, w.seconds / 2, w.frame);
    return w;
}

inline bool isRed(QRgb c)
{
    return qRed(c) > 150 && qGreen(c) < 90 && qBlue(c) < 90;
}

inline bool isGrey(QRgb c)
{
    return qAbs(qRed(c) - qGreen(c)) < 30 && qGreen(c) > 90;
}

// Where the last picture of a file ends, in seconds from its first.
inline double lastPictureEnd(const QString &path)
{
    const QJsonObject probe = QJsonDocument::fromJson(run(u"ffprobe"_s,
        {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s, u"-show_entries"_s,
         u"packet=pts_time,duration_time:stream=start_time"_s, u"-of"_s, u"json"_s, path})).object();
    double end = 0;
    for (const QJsonValue &p : probe[u"packets"_s].toArray()) {
        const QJsonObject packet = p.toObject();
        end = std::max(end, packet[u"pts_time"_s].toString().toDouble() + packet[u"duration_time"_s].toString().toDouble());
    }
    return end - probe[u"streams"_s][0][u"start_time"_s].toString().toDouble();
}

// Upright: the band on top of the source is on top of the written picture, grey
// below it and at both sides.
inline bool bandOnTop(const Written &w)
{
    const QRect p = w.picture;
    const QPoint centre = p.center();
    return !w.middle.isNull() && p.width() > 8 && p.height() > 8 && isRed(w.middle.pixel(centre.x(), p.top() + 4))
        && isGrey(w.middle.pixel(centre.x(), p.bottom() - 4)) && isGrey(w.middle.pixel(p.left() + 3, centre.y()))
        && isGrey(w.middle.pixel(p.right() - 3, centre.y()));
}

// What a failed check shows.
inline QString describe(const Written &w)
{
    return u"frame %1x%2 picture %3x%4+%5+%6 sar %7 %8 s%9"_s.arg(w.frame.width()).arg(w.frame.height())
        .arg(w.picture.width()).arg(w.picture.height()).arg(w.picture.x()).arg(w.picture.y())
        .arg(w.sampleAspect).arg(w.seconds).arg(w.turnedOnPlay ? u", turned on play"_s : QString());
}

} // namespace shownpicture
