// Sources of many kinds through the real vidmill and ffmpeg: tracks and side files, field
// orders, colours, frame rates. The clips are made here with ffmpeg's lavfi sources.

#include "tests/common/programfolder.h"
#include "tests/common/shownpicture.h"
#include "tests/common/vidmillprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using vidmillprocess::ffmpeg;
using vidmillprocess::Run;

namespace {

// The mean over all pictures of one value a filter writes with metadata=print to stdout.
double meanOf(const QStringList &ffmpegInputs, const QString &filter, const QString &key)
{
    const QString text = QString::fromUtf8(vidmillprocess::runProgram(u"ffmpeg"_s,
        QStringList{u"-hide_banner"_s, u"-v"_s, u"error"_s} + ffmpegInputs
            + QStringList{u"-lavfi"_s, filter + u",metadata=print:key="_s + key + u":file=-"_s, u"-f"_s, u"null"_s, u"-"_s}));
    const QRegularExpression value(QRegularExpression::escape(key) + u"=([-0-9.inf]+)"_s);
    double sum = 0;
    int count = 0;
    for (auto it = value.globalMatch(text); it.hasNext();) {
        const QString v = it.next().captured(1);
        sum += v == u"inf"_s ? 100.0 : v.toDouble(); // identical pictures
        ++count;
    }
    return count ? sum / count : -1;
}

double meanSaturation(const QString &file)
{
    return meanOf({u"-i"_s, file}, u"signalstats"_s, u"lavfi.signalstats.SATAVG"_s);
}

// How close the pictures of two files are, in dB (higher: closer).
double psnr(const QString &file, const QString &reference)
{
    return meanOf({u"-i"_s, file, u"-i"_s, reference}, u"psnr"_s, u"lavfi.psnr.psnr_avg"_s);
}

} // namespace

class TestVidmillSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void probeLines_data();
    void probeLines();
    void audioTrack_data();
    void audioTrack();
    void frameRateCeiling_data();
    void frameRateCeiling();
    void frameRateSteps_data();
    void frameRateSteps();
    void hdrIsToneMapped_data();
    void hdrIsToneMapped();
    void fieldsAreWoven_data();
    void fieldsAreWoven();
    void subtitlesBurnedIn_data();
    void subtitlesBurnedIn();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    static QString numberedSource(const QString &rate) { return u"numbered-%1.mp4"_s.arg(QString(rate).replace(u'/', u'-')); }
    // Converts with the app's options into a new file of that name.
    Run convert(const QString &source, const QString &options, const QString &output)
    {
        QFile::remove(output); // vidmill never replaces a file
        return vidmillprocess::vidmillLine(m_vidmill, u" -y -i \"%1\" %2 \"%3\""_s.arg(source, options, output));
    }

    QTemporaryDir m_dir;
    QString m_vidmill;
    const QString m_oddSubtitles = u"it's: a, b [c] \\ d;=.srt"_s;
};

void TestVidmillSources::initTestCase()
{
    QVERIFY(programfolder::useOwn());
    QVERIFY(m_dir.isValid());
    m_vidmill = qEnvironmentVariable("QEROMUX_APP_DIR") + u"/vidmill"_s;
    QVERIFY(QFileInfo(m_vidmill).isExecutable());

    {
        QFile srt(path(u"tracks.srt"_s));
        QVERIFY(srt.open(QIODevice::WriteOnly));
        srt.write("1\n00:00:00,000 --> 00:00:02,000\nHello\n");
    }
    // Two languages, the second marked as the default, and forced subtitles; a side file.
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=320x240:r=25:d=2"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"sine=f=440:d=2"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=880:d=2"_s, u"-i"_s, path(u"tracks.srt"_s),
            u"-map"_s, u"0"_s, u"-map"_s, u"1"_s, u"-map"_s, u"2"_s, u"-map"_s, u"3"_s, u"-c:v"_s, u"libx264"_s,
            u"-preset"_s, u"ultrafast"_s, u"-c:a"_s, u"aac"_s, u"-ac:a:0"_s, u"1"_s, u"-ac:a:1"_s, u"2"_s,
            u"-c:s"_s, u"srt"_s, u"-metadata:s:a:0"_s, u"language=eng"_s, u"-metadata:s:a:1"_s, u"language=ger"_s,
            u"-metadata:s:a:1"_s, u"title=Deutsch (Kino)"_s,
            u"-metadata:s:s:0"_s, u"language=fre"_s, u"-disposition:a:0"_s, u"0"_s, u"-disposition:a:1"_s,
            u"default"_s, u"-disposition:s:0"_s, u"forced"_s, u"-metadata"_s, u"title=\u00dcnser Film: 100%"_s,
            path(u"tracks.mkv"_s)});
    // Pictures woven from two fields, in files that state no field order. The pattern is drawn
    // small and enlarged: idet takes its sharp lines at full size for combing.
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=160x120:r=50:d=2,scale=320:240,tinterlace=interleave_top,setfield=prog"_s,
            u"-c:v"_s, u"mpeg1video"_s, u"-q:v"_s, u"2"_s, path(u"woven-top.mpg"_s)});
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=360x288:r=50:d=1,scale=720:576,tinterlace=interleave_bottom,setfield=prog"_s,
            u"-pix_fmt"_s, u"yuv420p"_s, u"-c:v"_s, u"dvvideo"_s, path(u"woven-bottom.dv"_s)});
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=160x120:r=25:d=2,scale=320:240"_s, u"-c:v"_s, u"mpeg1video"_s,
            u"-q:v"_s, u"2"_s, path(u"frames.mpg"_s)});
    // PQ and HLG pictures in 10-bit HEVC, tagged as the cameras and the studios tag them.
    for (const QString &transfer : {u"smpte2084"_s, u"arib-std-b67"_s}) {
        ffmpeg(QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=640x360:r=25:d=1"_s} + shownpicture::hdrEncoding(transfer)
               + QStringList{path(transfer + u".mp4"_s)});
    }
    // Interlaced MPEG-2 of either field order, moving sideways.
    for (const QString &order : {u"top"_s, u"bottom"_s}) {
        ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=320x240:r=50:d=2,tinterlace=interleave_"_s + order,
                u"-c:v"_s, u"mpeg2video"_s, u"-q:v"_s, u"2"_s, u"-flags"_s, u"+ildct+ilme"_s, u"-top"_s,
                order == u"top" ? u"1"_s : u"0"_s, path(u"interlaced-%1.mpg"_s.arg(order))});
    }
    // A plain gray picture with two subtitle streams: the first shows nothing in the clip,
    // the second shows a line from the second second on; a side file with a name that
    // means something to a filter graph does the same.
    const auto writeSrt = [this](const QString &name, const QByteArray &from) {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1\n" + from + " --> 00:00:03,000\nHHHHHHHH HHHHHHHH\n");
    };
    writeSrt(u"late.srt"_s, "00:00:09,000");
    writeSrt(u"shown.srt"_s, "00:00:02,000");
    writeSrt(m_oddSubtitles, "00:00:02,000");
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=0x404040:s=320x240:r=25:d=3"_s, u"-i"_s, path(u"late.srt"_s),
            u"-i"_s, path(u"shown.srt"_s), u"-map"_s, u"0"_s, u"-map"_s, u"1"_s, u"-map"_s, u"2"_s, u"-c:v"_s,
            u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-c:s"_s, u"srt"_s, path(u"gray.mkv"_s)});
    // Rates that change half way: a second at 25 pictures a second, then one at 50 or 12.5.
    for (const auto &[rate, name] : {std::pair{u"25"_s, 250}, std::pair{u"50"_s, 500}, std::pair{u"25/2"_s, 125}}) {
        ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=320x240:r=%1:d=1"_s.arg(rate), u"-f"_s, u"lavfi"_s, u"-i"_s,
                u"sine=d=1"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-c:a"_s, u"aac"_s,
                path(u"part%1.mkv"_s.arg(name))});
    }
    for (const int second : {500, 125}) {
        QFile list(path(u"parts.txt"_s));
        QVERIFY(list.open(QIODevice::WriteOnly | QIODevice::Truncate));
        list.write(QFile::encodeName(u"file 'part250.mkv'\nfile 'part%1.mkv'\n"_s.arg(second)));
        list.close();
        ffmpeg({u"-f"_s, u"concat"_s, u"-i"_s, list.fileName(), u"-c"_s, u"copy"_s, path(u"varying%1.mkv"_s.arg(second))});
    }
    // Ten seconds whose pictures carry their number: the brightness of picture N is
    // 16 + 8 * (N mod 25), kept exactly (lossless).
    for (const QString &rate : {u"25"_s, u"30"_s, u"50"_s, u"60000/1001"_s, u"60"_s}) {
        ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"color=c=black:s=160x120:r=%1:d=10,geq=lum='16+8*mod(N,25)':cb=128:cr=128"_s.arg(rate),
                u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=d=10"_s, u"-c:v"_s, u"libx264"_s, u"-qp"_s, u"0"_s, u"-preset"_s,
                u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p"_s, u"-c:a"_s, u"aac"_s, path(numberedSource(rate))});
    }
}

void TestVidmillSources::probeLines_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("lines"); // each after "Resolution:", in this order

    QTest::newRow("tracks, languages, dispositions and a side file")
        << u"tracks.mkv"_s
        << QStringList{u"Tags: title=%C3%9Cnser%20Film:%20100%25"_s,
                       u"Colour: transfer=unknown primaries=unknown matrix=unknown"_s, u"Fields: progressive"_s,
                       u"Audio track: stream=1 language=eng codec=aac channels=1 default=0"_s,
                       u"Audio track: stream=2 language=ger codec=aac channels=2 default=1 title=Deutsch%20(Kino)"_s,
                       u"Subtitle track: stream=3 language=fre kind=text forced=1 default=0"_s,
                       u"Subtitle file: tracks.srt"_s};
    QTest::newRow("PQ") << u"smpte2084.mp4"_s
                        << QStringList{u"Colour: transfer=smpte2084 primaries=bt2020 matrix=bt2020nc"_s};
    QTest::newRow("HLG") << u"arib-std-b67.mp4"_s
                         << QStringList{u"Colour: transfer=arib-std-b67 primaries=bt2020 matrix=bt2020nc"_s};
    QTest::newRow("interlaced, bottom first stated") << u"interlaced-bottom.mpg"_s << QStringList{u"Fields: bb"_s};
    QTest::newRow("woven top first, no order stated: measured") << u"woven-top.mpg"_s << QStringList{u"Fields: tt"_s};
    QTest::newRow("woven bottom first DV: measured") << u"woven-bottom.dv"_s << QStringList{u"Fields: bb"_s};
    QTest::newRow("whole frames, no order stated: measured") << u"frames.mpg"_s
                                                             << QStringList{u"Fields: progressive"_s};
}

void TestVidmillSources::probeLines()
{
    QFETCH(QString, file);
    QFETCH(QStringList, lines);
    const Run run = vidmillprocess::vidmill(m_vidmill, {QString::fromLatin1(QEROMUX_TOOL_MARKER), u"-i"_s, path(file)});
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    const QStringList got = run.lines();
    qsizetype at = got.indexOf(QRegularExpression(u"Resolution: .*"_s));
    QVERIFY2(at >= 0, qPrintable(run.text));
    for (const QString &line : lines) {
        const qsizetype found = got.indexOf(line, at + 1);
        QVERIFY2(found > at, qPrintable(u"'%1' not in order in:\n%2"_s.arg(line, run.text)));
        at = found;
    }
}

void TestVidmillSources::audioTrack_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<int>("channels"); // of the track converted: English mono, German stereo

    QTest::newRow("the default-marked track") << QString() << 2;
    QTest::newRow("the track asked for") << u"-atrack 1"_s << 1;
}

void TestVidmillSources::audioTrack()
{
    QFETCH(QString, options);
    QFETCH(int, channels);
    const QString out = path(u"track.mp4"_s);
    const Run run = convert(path(u"tracks.mkv"_s), u"-vcodec mpeg4 -acodec libfaac "_s + options, out);
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    const QJsonObject audio = QJsonDocument::fromJson(vidmillprocess::runProgram(u"ffprobe"_s,
        {u"-v"_s, u"error"_s, u"-select_streams"_s, u"a"_s, u"-show_entries"_s, u"stream=channels"_s, u"-of"_s,
         u"json"_s, out})).object();
    QCOMPARE(audio[u"streams"_s].toArray().size(), 1);
    QCOMPARE(audio[u"streams"_s][0][u"channels"_s].toInt(), channels);
}

void TestVidmillSources::frameRateCeiling_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("rate"); // ffprobe's r_frame_rate of the output
    QTest::addColumn<int>("frames");   // pictures in the two seconds written
    QTest::addColumn<int>("slack");    // the constant rate may repeat the last picture

    // MP4 is written at a constant rate: a source whose rate changes has pictures dropped or
    // repeated by their time stamps, at the rate it states (its first).
    QTest::newRow("a rate rising half way") << u"varying500.mkv"_s << u"25/1"_s << 51 << 2;
    QTest::newRow("a rate falling half way") << u"varying125.mkv"_s << u"25/1"_s << 51 << 2;
}

void TestVidmillSources::frameRateCeiling()
{
    QFETCH(QString, source);
    QFETCH(QString, rate);
    QFETCH(int, frames);
    QFETCH(int, slack);
    const QString out = path(u"rate.mp4"_s);
    const Run run = convert(path(source), u"-vcodec libx264 -b 500k -r 29.97 -acodec libfaac"_s, out);
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    const QJsonObject video = vidmillprocess::videoStream(out, u"r_frame_rate,nb_frames,duration"_s);
    QCOMPARE(video[u"r_frame_rate"_s].toString(), rate);
    // The pictures last as long as the sound: the two stay in step.
    QVERIFY2(qAbs(video[u"duration"_s].toString().toDouble() - 2.0) < 0.15, qPrintable(video[u"duration"_s].toString()));
    QVERIFY2(qAbs(video[u"nb_frames"_s].toString().toInt() - frames) <= slack, qPrintable(video[u"nb_frames"_s].toString()));
}

// A source faster than the ceiling is written at its rate over the smallest whole number
// n that brings it to the ceiling or below (a rate within 0.1 % of the ceiling counts as
// equal to it): every written picture is the n-th after the last, the first is the
// source's first, and ten seconds give ten seconds of pictures.
void TestVidmillSources::frameRateSteps_data()
{
    QTest::addColumn<QString>("source");  // the source's rate
    QTest::addColumn<QString>("ceiling"); // the options that set it
    QTest::addColumn<QString>("rate");    // ffprobe's r_frame_rate of the output
    QTest::addColumn<int>("step");        // source pictures from one written picture to the next
    const QString ntsc = u"-r 29.97"_s;
    const QString fit = u"-fpsmax 30"_s;
    QTest::newRow("25 under 29.97 keeps its rate") << u"25"_s << ntsc << u"25/1"_s << 1;
    QTest::newRow("30 under 30 keeps its rate") << u"30"_s << fit << u"30/1"_s << 1;
    QTest::newRow("30 under 29.97 counts as equal") << u"30"_s << ntsc << u"30/1"_s << 1;
    QTest::newRow("50 under 30") << u"50"_s << fit << u"25/1"_s << 2;
    QTest::newRow("50 under 29.97") << u"50"_s << ntsc << u"25/1"_s << 2;
    QTest::newRow("59.94 under 30") << u"60000/1001"_s << fit << u"30000/1001"_s << 2;
    QTest::newRow("59.94 under 29.97") << u"60000/1001"_s << ntsc << u"30000/1001"_s << 2;
    QTest::newRow("60 under 30") << u"60"_s << fit << u"30/1"_s << 2;
    QTest::newRow("60 under 29.97") << u"60"_s << ntsc << u"30/1"_s << 2;
}

void TestVidmillSources::frameRateSteps()
{
    QFETCH(QString, source);
    QFETCH(QString, ceiling);
    QFETCH(QString, rate);
    QFETCH(int, step);
    const QString out = path(u"steps.mp4"_s);
    const Run run = convert(path(numberedSource(source)), u"-vcodec mpeg4 -b 2000k -acodec libfaac "_s + ceiling, out);
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    QCOMPARE(vidmillprocess::videoStream(out, u"r_frame_rate"_s)[u"r_frame_rate"_s].toString(), rate);

    // Each picture's number from its brightness: the bright luma sample of a 2x2 picture.
    const QByteArray frames = vidmillprocess::runProgram(u"ffmpeg"_s,
        {u"-v"_s, u"error"_s, u"-i"_s, out, u"-vf"_s, u"scale=2:2:flags=area"_s, u"-f"_s, u"rawvideo"_s, u"-pix_fmt"_s,
         u"yuv420p"_s, u"-"_s});
    constexpr int frameBytes = 6;
    QList<int> numbers;
    for (qsizetype at = 0; at + frameBytes <= frames.size(); at += frameBytes)
        numbers << qRound((quint8(frames.at(at)) - 16) / 8.0);
    QStringList firstNumbers;
    for (const int n : numbers.mid(0, 40))
        firstNumbers << QString::number(n);
    const QByteArray seen = (QString::number(numbers.size()) + u" pictures, numbered "_s + firstNumbers.join(u' ')).toUtf8();
    const double expected = 10 * (rate.section(u'/', 0, 0).toDouble() / rate.section(u'/', 1, 1).toDouble());
    QVERIFY2(qAbs(numbers.size() - expected) <= 1, seen.constData());
    QVERIFY2(!numbers.isEmpty() && numbers.constFirst() == 0, seen.constData());
    for (qsizetype i = 1; i < numbers.size(); ++i)
        QVERIFY2((numbers.at(i) - numbers.at(i - 1) + 25) % 25 == step, (seen + " at " + QByteArray::number(i)).constData());
}

void TestVidmillSources::hdrIsToneMapped_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::newRow("PQ") << u"smpte2084"_s;
    QTest::newRow("HLG") << u"arib-std-b67"_s;
}

// What an SDR screen shows of the converted HDR picture: the colours of a plain ffmpeg
// tone mapping, not the washed-out ones of a picture converted as if it were SDR.
void TestVidmillSources::hdrIsToneMapped()
{
    QFETCH(QString, transfer);
    const QString source = path(transfer + u".mp4"_s);
    const QString out = path(u"sdr.mp4"_s);
    const Run run = convert(source, u"-vcodec libx264 -b 2000k -s 320*180"_s, out);
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    const QJsonObject tags = vidmillprocess::videoStream(out, u"color_transfer,color_primaries,color_space,pix_fmt"_s);
    QCOMPARE(tags[u"color_transfer"_s].toString(), u"bt709"_s);
    QCOMPARE(tags[u"color_primaries"_s].toString(), u"bt709"_s);
    QCOMPARE(tags[u"color_space"_s].toString(), u"bt709"_s);
    QCOMPARE(tags[u"pix_fmt"_s].toString(), u"yuv420p"_s);

    const QString mapped = path(u"mapped.mkv"_s);
    const QString untouched = path(u"untouched.mkv"_s);
    ffmpeg({u"-i"_s, source, u"-vf"_s,
            u"zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
            "zscale=t=bt709:m=bt709:r=tv,format=yuv420p,scale=320:180"_s, u"-c:v"_s, u"ffv1"_s, mapped});
    ffmpeg({u"-i"_s, source, u"-vf"_s, u"scale=320:180,format=yuv420p"_s, u"-c:v"_s, u"ffv1"_s, untouched});
    const double got = meanSaturation(out);
    const double wanted = meanSaturation(mapped);
    const double washedOut = meanSaturation(untouched);
    const QByteArray figures = u"%1 against %2, untouched %3"_s.arg(got).arg(wanted).arg(washedOut).toUtf8();
    qInfo("mean saturation %s", figures.constData());
    QVERIFY2(qAbs(got - wanted) < 3, figures.constData());
    QVERIFY2(qAbs(got - washedOut) > 10, figures.constData());
}

void TestVidmillSources::fieldsAreWoven_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("top first") << u"top"_s;
    QTest::newRow("bottom first") << u"bottom"_s;
}

// Each written picture is closer to bwdif's whole picture than to the two fields as stored.
void TestVidmillSources::fieldsAreWoven()
{
    QFETCH(QString, order);
    const QString source = path(u"interlaced-%1.mpg"_s.arg(order));
    const QString out = path(u"whole.mp4"_s);
    const Run run = convert(source, u"-vcodec libx264 -b 3000k"_s, out);
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));

    const QString whole = path(u"bwdif.mkv"_s);
    const QString woven = path(u"woven.mkv"_s);
    ffmpeg({u"-i"_s, source, u"-vf"_s, u"bwdif=mode=send_frame"_s, u"-c:v"_s, u"ffv1"_s, whole});
    ffmpeg({u"-i"_s, source, u"-c:v"_s, u"ffv1"_s, woven});
    const double toWhole = psnr(out, whole);
    const double toWoven = psnr(out, woven);
    qInfo("%.1f dB to bwdif, %.1f dB to the woven fields", toWhole, toWoven);
    QVERIFY2(toWhole > toWoven + 10, qPrintable(u"%1 dB to bwdif, %2 dB to the woven fields"_s.arg(toWhole).arg(toWoven)));
    QCOMPARE(vidmillprocess::videoStream(out, u"nb_frames"_s)[u"nb_frames"_s].toString(), u"50"_s);

    // The crop dialog's still is made whole the same way.
    const QString still = path(u"still.bmp"_s);
    const Run snapshot = vidmillprocess::vidmillLine(m_vidmill, u" -i \"%1\" -f image2 -t 0.0001 -ss 1 \"%2\""_s.arg(source, still));
    QVERIFY2(snapshot.exitCode == 0, qPrintable(snapshot.text));
    const auto stillTo = [&](const QString &name, const QStringList &filter) {
        const QString reference = path(name);
        ffmpeg(QStringList{u"-ss"_s, u"1"_s, u"-i"_s, source} + filter
               + QStringList{u"-frames:v"_s, u"1"_s, u"-update"_s, u"1"_s, reference});
        return psnr(still, reference);
    };
    const double stillToWhole = stillTo(u"bwdif.bmp"_s, {u"-vf"_s, u"bwdif=mode=send_frame"_s});
    const double stillToWoven = stillTo(u"woven.bmp"_s, {});
    QVERIFY2(stillToWhole > stillToWoven + 5, qPrintable(u"still: %1 dB to bwdif, %2 dB woven"_s.arg(stillToWhole).arg(stillToWoven)));
}

void TestVidmillSources::subtitlesBurnedIn_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<double>("at");    // the second of the output looked at
    QTest::addColumn<int>("top");      // the picture's rows between the borders
    QTest::addColumn<int>("bottom");
    QTest::addColumn<bool>("shown");

    const QString odd = u"-subfile \"%1\""_s.arg(path(m_oddSubtitles));
    QTest::newRow("none asked for") << QString() << 2.5 << 0 << 240 << false;
    QTest::newRow("a side file whose name holds the graph's own characters") << odd << 2.5 << 0 << 240 << true;
    QTest::newRow("within the picture, never in the borders")
        << odd + u" -padtop 30 -padbottom 30 -s 320*180"_s << 2.5 << 30 << 210 << true;
    QTest::newRow("timed from the source when the selection starts later")
        << odd + u" -ss 00:00:02 -t 00:00:01"_s << 0.5 << 0 << 240 << true;
    QTest::newRow("the second subtitle stream of the source") << u"-strack 2"_s << 2.5 << 0 << 240 << true;
    QTest::newRow("the first, which shows nothing yet") << u"-strack 1"_s << 2.5 << 0 << 240 << false;
}

void TestVidmillSources::subtitlesBurnedIn()
{
    QFETCH(QString, options);
    QFETCH(double, at);
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(bool, shown);
    const QString out = path(u"subtitled.mp4"_s);
    const Run run = convert(path(u"gray.mkv"_s), u"-vcodec libx264 -b 1000k "_s + options, out);
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    const vidmillprocess::Picture picture = vidmillprocess::grayPicture(out, at);
    QCOMPARE(picture.height, 240);
    // White letters on the gray picture; the borders stay black.
    const int letters = picture.brightPixels(top, bottom, 180);
    QVERIFY2(shown ? letters > 100 : letters == 0, qPrintable(QString::number(letters)));
    QCOMPARE(picture.brightPixels(0, top, 40) + picture.brightPixels(bottom, 240, 40), 0);
}

QTEST_GUILESS_MAIN(TestVidmillSources)
#include "tst_vidmillsources.moc"
