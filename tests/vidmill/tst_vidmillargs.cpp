// vidmill's pure parts: reading the app's command lines, the ffmpeg arguments they become,
// the report and the progress lines. No program is run here.

#include "platform/processes.h"
#include "tools/vidmill/encoder.h"
#include "tools/vidmill/job.h"
#include "tools/vidmill/options.h"
#include "tools/vidmill/output.h"
#include "tools/vidmill/sourceinfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

using namespace Qt::StringLiterals;
using namespace vidmill;

namespace {

// Flattens a request into one line so that a single string comparison covers its mode, paths,
// codecs, numbers and geometry, and a failure shows the whole request. An optional that was not
// given prints as "-", while a text option that was not given prints as nothing, as in "vc= b=-".
// The order of pads and crops is top, bottom, left, right, so "-croptop 0 -cropright 8" reads as
// crop=0,0,0,8. A field added to Request stays untested here until it is printed too.
QString describe(const Request &r)
{
    // Works for optionals of different number types; the value is read only when there is one.
    // Size and aspect hold two numbers and are formatted separately below.
    auto opt = [](const auto &v) { return v ? QString::number(*v) : u"-"_s; };
    // Indexed by the numeric value of the mode, so the order must follow the enumerators of Mode.
    // A mode added there needs its name here as well, or the lookup runs past the end of the
    // array.
    const char *modes[] = {"probe", "convert", "snapshot", "borders"};
    // The arg() overload with several strings replaces their markers in one pass, so a "%1" inside
    // a file name is not taken for a marker. The single arg() calls further down fill the lowest
    // marker still left, which is why they must stay in the order of the numbers.
    return u"%1 in=%2 out=%3 ss=%4 t=%5 vc=%6 b=%7 ac=%8 ab=%9"_s.arg(QLatin1StringView(modes[int(r.mode)]),
                                                                    r.input, r.output, opt(r.startMs),
                                                                    opt(r.lengthMs), r.videoCodec,
                                                                    opt(r.videoKbits), r.audioCodec,
                                                                    opt(r.audioKbits))
        + u" ch=%1 ar=%2 q=%3 thr=%4 r=%5 s=%6 pad=%7,%8,%9"_s.arg(
              opt(r.channels), opt(r.sampleRate), opt(r.qscale), opt(r.threads), r.frameRate,
              r.size ? u"%1x%2"_s.arg(r.size->width()).arg(r.size->height()) : u"-"_s)
              .arg(r.padTop).arg(r.padBottom).arg(r.padLeft)
        + u",%1 crop=%2,%3,%4,%5 aspect=%6 vol=%7"_s.arg(r.padRight)
              .arg(r.cropTop).arg(r.cropBottom).arg(r.cropLeft).arg(r.cropRight)
              .arg(r.aspect ? u"%1:%2"_s.arg(r.aspect->width()).arg(r.aspect->height()) : u"-"_s)
              .arg(r.volumePercent);
}

// A width below 0 stands for a source ffprobe has not described yet.
SourceInfo source(int width, int height, bool audio = true)
{
    SourceInfo info;
    if (width < 0)
        return info;
    // Rows of several tables count on these fixed values: the 90 seconds equal the "-t 00:01:30"
    // of many command lines, and 25 pictures a second lie below the ceilings of 29.97 and 30 but
    // above the one of 20.
    info.formatName = u"flv"_s;
    info.durationSeconds = 90;
    info.streamCount = audio ? 2 : 1;
    // A width of 0 describes a source without a picture: the video fields keep their defaults, and
    // the audio stream then moves from index 1 to index 0.
    if (width > 0) {
        info.videoIndex = 0;
        info.videoCodec = u"flv1"_s;
        info.width = width;
        info.height = height;
        info.frameRate = 25;
    }
    if (audio) {
        info.audioIndex = width > 0 ? 1 : 0;
        info.audioCodec = u"mp3"_s;
        info.sampleRate = 44100;
        info.channels = 2;
        info.audioTracks = {Track{info.audioIndex, u"und"_s, u"mp3"_s, 2, false, false, false}};
    }
    return info;
}

// A video stream as the container describes it.
StreamFacts videoStream(int index, const QString &codec, QSize size, const QString &pixelFormat, double realRate,
                        double averageRate, double seconds, bool coverArt = false)
{
    // Both frame rates are passed on separately because describeSource() has to choose between
    // them. Callers pass -1 as the seconds when the stream states no length.
    StreamFacts s;
    s.index = index;
    s.type = StreamFacts::Type::Video;
    s.codec = codec;
    s.width = size.width();
    s.height = size.height();
    s.pixelFormat = pixelFormat;
    s.realFrameRate = realRate;
    s.averageFrameRate = averageRate;
    s.durationSeconds = seconds;
    s.coverArt = coverArt;
    return s;
}

// The progress text the app takes from a poll: after "time=", up to "bitrate" less four.
QString appProgressText(const QString &text)
{
    // For "time=65.60 bitrate=" the two positions lie 11 apart, and 11 - 9 leaves the two
    // characters "65". The 9 is made of the 5 of "time=" and the 4 of ".60 ", so the progress line
    // must print exactly two decimals and one space before "bitrate". A "bitrate" standing earlier
    // in the text would give a wrong length.
    const qsizetype p = text.indexOf(u"time="_s);
    const qsizetype q = text.indexOf(u"bitrate"_s);
    return text.mid(p + 5, q - p - 9);
}

} // namespace

// Qt Test runs the private slots as tests and pairs them by name: a slot ending in "_data" fills a
// table, and the slot of the same name without the ending runs once for each row. The two names
// must match exactly, and a new test has to be declared here to run. The class has no members, so
// rows and tests hand nothing on to each other and can be run singly.
class TestVidmillArgs : public QObject
{
    Q_OBJECT

private slots:
    void readsCommandLines_data();
    void readsCommandLines();
    void ffmpegArguments_data();
    void ffmpegArguments();
    void rateSteps_data();
    void rateSteps();
    void h264Levels_data();
    void h264Levels();
    void reportFields_data();
    void reportFields();
    void progressLineAsTheAppReadsIt();
    void diagnostics();
    void cutShortDetection_data();
    void cutShortDetection();
    void shownPicture_data();
    void shownPicture();
    void fieldsAndColours_data();
    void fieldsAndColours();
    void subtitleGraphs();
    void quarterTurnsOfADisplayMatrix();
    void lengthToTheRealEnd_data();
    void lengthToTheRealEnd();
    void streamsOfASource();
    void lengthOfASource_data();
    void lengthOfASource();
    void trackReport();
    void fieldOrderFromIdetCounts_data();
    void fieldOrderFromIdetCounts();
    void finishedFileNeverReplacesAnother_data();
    void finishedFileNeverReplacesAnother();
};

// The lines keep the odd spacing and quoting of the app, as the splitting is part of what is
// tested. A row's expected text is either what describe() prints or an error starting with
// "Error"; readsCommandLines() tells the two apart by that word.
void TestVidmillArgs::readsCommandLines_data()
{
    QTest::addColumn<QString>("commandLine"); // after the marker, as the app writes it
    QTest::addColumn<QString>("expected");    // describe() of the request, or the error line

    // The mode is a probe although an output is named. The times are kept in whole milliseconds,
    // so 0.001 seconds becomes t=1.
    QTest::newRow("probe") << uR"( -y -i "/v/my clip.flv" -t 0.001  "/c/inadd.wmv")"_s
        << u"probe in=/v/my clip.flv out=/c/inadd.wmv ss=- t=1 vc= b=- ac= ab=- ch=- ar=- q=- thr=- r= s=- pad=0,0,0,0 crop=0,0,0,0 aspect=- vol=100"_s;
    // Covers most options at once: 00:01:30 becomes 90000 ms, "1200k" becomes 1200, and a size is
    // written with an asterisk. The size and the pads are stored as given; adding them up to a
    // 320x240 frame is left to the encoder arguments.
    QTest::newRow("worked example")
        << uR"( -y -i "/v/clip.flv"  -ss  00:00:00  -t  00:01:30  -vcodec  mpeg4  -b 1200k  -acodec  libfaac  -ac  2  -ar  44100 -ab 128k  -qscale 6 -threads 3  -padtop 30  -padbottom 30  -s 320*180   -vol  100   "/o/clip.mp4")"_s
        << u"convert in=/v/clip.flv out=/o/clip.mp4 ss=0 t=90000 vc=mpeg4 b=1200 ac=libfaac ab=128 ch=2 ar=44100 q=6 thr=3 r= s=320x180 pad=30,30,0,0 crop=0,0,0,0 aspect=- vol=100"_s;
    // The value of -acodec is empty here, so the next word is "-ac". It must be read as an option
    // and not as the name of a codec, or the channel count would be lost. "-b 768" without the "k"
    // means the same 768 kbit/s, and a repeated -y does no harm.
    QTest::newRow("h264 with a second -y, empty audio codec, frame rate, crops, xvid aspect")
        << uR"( -y -i "/v/a.flv"  -ss  00:00:05  -t  00:00:03 -vcodec libx264  -y  -b 768  -r  29.97  -acodec    -ac  1  -ar  22050 -threads 3  -s 320*240  -aspect  320:240  -croptop  0  -cropright  8   -vol  0   "/o/a.mp4")"_s
        << u"convert in=/v/a.flv out=/o/a.mp4 ss=5000 t=3000 vc=libx264 b=768 ac= ab=- ch=1 ar=22050 q=- thr=3 r=29.97 s=320x240 pad=0,0,0,0 crop=0,0,0,8 aspect=320:240 vol=0"_s;
    // As with the audio codec above, "-b" must survive as an option after the empty -vcodec. The
    // volume of 400 is the highest one accepted; a row below shows 401 refused.
    QTest::newRow("empty video codec is followed directly by the next option")
        << uR"( -y -i "/v/a.flv"  -ss  00:00:00  -t  00:00:10  -vcodec    -b 120k  -acodec  wmav2  -ac  2   -vol  400   "/o/a.wmv")"_s
        << u"convert in=/v/a.flv out=/o/a.wmv ss=0 t=10000 vc= b=120 ac=wmav2 ab=- ch=2 ar=- q=- thr=- r= s=- pad=0,0,0,0 crop=0,0,0,0 aspect=- vol=400"_s;
    // A tenth of a millisecond rounds to t=0, which is still a given length and not the "-" of a
    // missing one. The start is in plain seconds here, so 42 becomes 42000 ms, and it may follow
    // -t.
    QTest::newRow("snapshot") << uR"( -i "/v/party.flv"   -f  image2  -t  0.0001 -ss  42   "/o/party.flv-42.bmp")"_s
        << u"snapshot in=/v/party.flv out=/o/party.flv-42.bmp ss=42000 t=0 vc= b=- ac= ab=- ch=- ar=- q=- thr=- r= s=- pad=0,0,0,0 crop=0,0,0,0 aspect=- vol=100"_s;
    QTest::newRow("input only") << u"-i /v/a.flv"_s
        << u"probe in=/v/a.flv out= ss=- t=- vc= b=- ac= ab=- ch=- ar=- q=- thr=- r= s=- pad=0,0,0,0 crop=0,0,0,0 aspect=- vol=100"_s;

    // The messages from here on are compared letter by letter. Their wording matters beyond this
    // table, since readsCommandLines() also demands one of a few key words in them.
    QTest::newRow("unknown option") << u"-y -i /v/a.flv -map 0 /o/a.mp4"_s << u"Error: Unknown option '-map'"_s;
    QTest::newRow("ffmpeg-style option is not passed on") << u"-y -i /v/a.flv -b:v 1M /o/a.mp4"_s
                                                          << u"Error: Unknown option '-b:v'"_s;
    QTest::newRow("bit rate") << u"-i /v/a.flv -b 12x /o/a.mp4"_s << u"Error: Incorrect value '12x' for -b"_s;
    QTest::newRow("negative pad") << u"-i /v/a.flv -padtop -4 /o/a.mp4"_s << u"Error: Incorrect value '-4' for -padtop"_s;
    QTest::newRow("size") << u"-i /v/a.flv -s 320 /o/a.mp4"_s << u"Error: Incorrect value '320' for -s"_s;
    QTest::newRow("volume above 400") << u"-i /v/a.flv -vol 401 /o/a.mp4"_s << u"Error: Incorrect value '401' for -vol"_s;
    QTest::newRow("time") << u"-i /v/a.flv -ss 1:xx /o/a.mp4"_s << u"Error: Incorrect value '1:xx' for -ss"_s;
    QTest::newRow("no input") << u"-y -t 0.001 /c/inadd.wmv"_s << u"Error: no file given: -i is missing"_s;
    // "-t" must not be swallowed as the name of the input: a word that starts with a dash does not
    // count as the file after -i.
    QTest::newRow("-i without a file") << u"-y -i -t 0.001 /c/inadd.wmv"_s << u"Error: no file given after -i"_s;
    QTest::newRow("two outputs") << u"-i /v/a.flv /o/a.mp4 /o/b.mp4"_s
                                 << u"Error: Unable to write more than one output (\"/o/a.mp4\" and \"/o/b.mp4\")"_s;
    QTest::newRow("audio track") << u"-i /v/a.flv -atrack one /o/a.mp4"_s << u"Error: Incorrect value 'one' for -atrack"_s;
    QTest::newRow("subtitle track") << u"-i /v/a.flv -strack 1.5 /o/a.mp4"_s << u"Error: Incorrect value '1.5' for -strack"_s;
    QTest::newRow("subtitle file of another kind") << u"-i /v/a.flv -subfile /v/a.txt /o/a.mp4"_s
                                                   << u"Error: Incorrect value '/v/a.txt' for -subfile"_s;
    // Either subtitle option is accepted alone; the conflict is found while parsing, before a
    // source is known.
    QTest::newRow("two subtitles") << u"-i /v/a.flv -strack 2 -subfile /v/a.srt /o/a.mp4"_s
                                   << u"Error: Unable to burn in two subtitles: -strack and -subfile are both given"_s;
    QTest::newRow("other format") << u"-i /v/a.flv -f rawvideo /o/a.raw"_s << u"Error: Unknown output format 'rawvideo'"_s;
}

void TestVidmillArgs::readsCommandLines()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, expected);
    // Goes through the platform's own splitter, so quotes, runs of spaces and empty values reach
    // the parser just as that function delivers them.
    const ParseResult parsed = parseArguments(qeromux::platform::splitCommandLine(commandLine));
    if (expected.startsWith(u"Error"))
        QCOMPARE(parsed.error, expected);
    else
        QCOMPARE(describe(parsed.request), expected);
    // Whatever vidmill says about a command line it cannot use, the app must see it as a
    // rejection in a probe and as an error in a conversion.
    if (!parsed.ok()) {
        QVERIFY(parsed.error.startsWith(u"Error"));
        // These four phrases are the ones this test takes as a rejection. A new error message has
        // to contain one of them, in this exact case, besides starting with "Error".
        const bool rejection = parsed.error.contains(u"Unknown") || parsed.error.contains(u"no file")
            || parsed.error.contains(u"Incorrect") || parsed.error.contains(u"Unable");
        QVERIFY2(rejection, qPrintable(parsed.error));
    }
}

void TestVidmillArgs::ffmpegArguments_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<int>("sourceWidth"); // 0: audio only
    QTest::addColumn<int>("sourceHeight");
    QTest::addColumn<QStringList>("present"); // "option value" pairs that must appear in order
    QTest::addColumn<QStringList>("absent");  // options that must not appear
    QTest::addColumn<QString>("error");

    // The length of 90 seconds equals that of the source made by source(), yet the first row
    // expects "-t 90.000". conversionArguments() writes the length in the request as it stands;
    // dropping a length that reaches the source's end is the separate work of lengthToConvert().
    const QString head = u"-y -i /v/clip.flv -ss 00:00:00 -t 00:01:30 "_s;
    QTest::newRow("worked example: scaled picture in borders, device MP4")
        << head + u"-vcodec mpeg4 -b 1200k -acodec libfaac -ac 2 -ar 44100 -ab 128k -qscale 6 -threads 3 -padtop 30 -padbottom 30 -s 320*180 -vol 100 /o/clip.mp4"_s
        << 640 << 360
        << QStringList{u"-t 90.000"_s, u"-i file:/v/clip.flv"_s,
                       u"-vf scale=320:180,setsar=1,pad=320:240:0:30:black,format=yuv420p"_s,
                       u"-c:v mpeg4"_s, u"-b:v 1200k"_s, u"-maxrate 1200k"_s, u"-bufsize 600000"_s,
                       u"-rc_init_occupancy 120000"_s, u"-threads 3"_s, u"-c:a aac"_s,
                       u"-profile:a aac_low"_s, u"-b:a 125440"_s, u"-ac 2"_s, u"-ar 44100"_s,
                       u"-movflags +faststart"_s}
        << QStringList{u"-q:v"_s, u"-af"_s, u"-ss"_s, u"-vn"_s, u"-an"_s} << QString();
    // 00:09:50 is 590 seconds, and both times come before -i, where ffmpeg applies them to the
    // input. A volume of 200 becomes the factor 2.00. The command line names neither -ac nor -ar,
    // so aformat lists the rates and layouts that may pass; rows that give both options get no
    // such filter.
    QTest::newRow("seek on the input, h264 baseline 3.0, volume")
        << u"-y -i /v/clip.flv -ss 00:09:50 -t 00:00:10 -vcodec libx264 -y -b 768k -acodec libfaac -ab 96k -qscale 6 -vol 200 /o/clip.mp4"_s
        << 640 << 360
        << QStringList{u"-ss 590.000"_s, u"-t 10.000"_s, u"-i file:/v/clip.flv"_s, u"-c:v libx264"_s,
                       u"-b:v 768k"_s, u"-maxrate 768k"_s, u"-profile:v baseline"_s, u"-level:v 3.0"_s,
                       u"-af volume=2.00,aformat=sample_rates=48000|44100|32000|24000|22050|16000|12000|11025|8000,"
                       "aformat=channel_layouts=mono|stereo"_s}
        << QStringList{u"-q:v"_s} << QString();
    // The source is unknown, yet the level can be found: the frame is 320x240 with its borders, or
    // 20 * 15 = 300 macroblocks, the rate is taken from the ceiling and the cap is 768. As the
    // source's rate is unknown too, the ceiling goes to ffmpeg as -fpsmax, with 29.97 written as
    // the exact 30000/1001.
    QTest::newRow("h264 for the iPod: level 1.3 from the frame, its rate and the cap")
        << u"-y -i /v/clip.flv -ss 00:00:00 -t 00:00:10 -vcodec libx264 -y -b 768k -r 29.97 -acodec libfaac -ab 96k -threads 3 -padtop 30 -padbottom 30 -s 320*180 -vol 100 /o/clip.mp4"_s
        << -1 << -1
        << QStringList{u"-c:v libx264"_s, u"-b:v 768k"_s, u"-maxrate 768k"_s, u"-bufsize 384000"_s,
                       u"-fpsmax 30000/1001"_s, u"-profile:v baseline"_s, u"-level:v 1.3"_s, u"-preset veryfast"_s,
                       u"-pix_fmt yuv420p"_s, u"-threads 3"_s, u"-movflags +faststart"_s}
        << QStringList{u"-q:v"_s} << QString();
    QTest::newRow("h264 over the cap of level 1.3 is marked 3.0")
        << u"-y -i /v/clip.flv -t 00:00:10 -vcodec libx264 -y -b 1000k -r 29.97 -s 320*240 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-level:v 3.0"_s} << QStringList{} << QString();
    QTest::newRow("h264 for the iPhone frame is marked 3.0")
        << u"-y -i /v/clip.flv -t 00:00:10 -vcodec libx264 -y -b 1500k -r 29.97 -s 480*320 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-level:v 3.0"_s} << QStringList{} << QString();
    // With neither a size on the command line nor a described source there is no frame to compute
    // a level from, so the option is left out instead of being filled with a guess.
    QTest::newRow("h264 before the report without a size: x264 finds the level")
        << u"-y -i /v/clip.flv -t 00:00:10 -vcodec libx264 -y -b 512k -r 25 /o/clip.mp4"_s << -1 << -1
        << QStringList{u"-profile:v baseline"_s, u"-preset veryfast"_s, u"-pix_fmt yuv420p"_s}
        << QStringList{u"-level:v"_s} << QString();
    // Silence is made by a volume of 0.00, not by dropping the audio. The rate and the channels
    // are given, so the volume filter stands alone.
    QTest::newRow("silence")
        << head + u"-vcodec mpeg4 -ac 1 -ar 22050 -vol 0 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-af volume=0.00"_s} << QStringList{} << QString();
    // 320k is brought down before the 98 % are taken: 160000 * 0.98 = 156800. Six channels become
    // two and 96000 Hz becomes 48000, the highest rate in the list of the seek row above.
    QTest::newRow("AAC within the players' limits")
        << head + u"-vcodec mpeg4 -acodec libfaac -ab 320k -ac 6 -ar 96000 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-b:a 156800"_s, u"-ac 2"_s, u"-ar 48000"_s} << QStringList{u"-af"_s} << QString();
    QTest::newRow("other audio codecs keep what is asked")
        << head + u"-vcodec mpeg4 -acodec mp3 -ab 320k -ac 6 /o/clip.avi"_s << 640 << 360
        << QStringList{u"-b:a 320k"_s, u"-ac 6"_s} << QStringList{u"-af"_s} << QString();
    // The crop is written as sizes left over and an offset: 20 + 20 = 40 off the width, 10 + 10 =
    // 20 off the height, starting 20 from the left and 10 from the top. Crops are counted in
    // source pixels, so the filter must stand before the scale.
    QTest::newRow("crops cut the source before scaling")
        << head + u"-vcodec mpeg4 -s 320*240 -croptop 10 -cropleft 20 -cropright 20 -cropbottom 10 /o/clip.mp4"_s
        << 640 << 360
        << QStringList{u"-vf crop=iw-40:ih-20:20:10,scale=320:240,setsar=1,format=yuv420p"_s}
        << QStringList{} << QString();
    // 270 + 25 + 25 = 320: the single borders may be odd as long as the whole frame comes out
    // even, which yuv420p needs.
    QTest::newRow("odd top and bottom borders of the 16:9 mode")
        << head + u"-vcodec mpeg4 -padtop 25 -padbottom 25 -s 480*270 /o/clip.mp4"_s << 1280 << 720
        << QStringList{u"-vf scale=480:270,setsar=1,pad=480:320:0:25:black,format=yuv420p"_s}
        << QStringList{} << QString();
    QTest::newRow("side borders")
        << head + u"-vcodec mpeg4 -padleft 14 -padright 14 -s 294*240 /o/clip.mp4"_s << 352 << 288
        << QStringList{u"-vf scale=294:240,setsar=1,pad=322:240:14:0:black,format=yuv420p"_s}
        << QStringList{} << QString();
    // The pixel shape is set before the borders are added. The aspect 320:180 on a picture of
    // 320x180 gives 1/1; measured on the padded 320x240 it would stretch the picture.
    QTest::newRow("xvid aspect is the shape of the picture inside the borders")
        << head + u"-vcodec xvid -padtop 30 -padbottom 30 -s 320*180 -aspect 320:180 /o/clip.avi"_s << 640 << 360
        << QStringList{u"-vf scale=320:180,setsar=1/1,pad=320:240:0:30:black,format=yuv420p"_s,
                       u"-c:v libxvid"_s}
        << QStringList{u"-movflags"_s} << QString();
    // The counterpart of the first row: the same -qscale 6 takes effect once no -b is given.
    QTest::newRow("quantiser only without a bit rate")
        << head + u"-vcodec mpeg4 -ab 128k -qscale 6 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-q:v 6"_s} << QStringList{u"-b:v"_s} << QString();
    // Both codec options are empty, each followed by the next option. The choice then comes from
    // the output name, here .wmv, which also explains the missing MP4 flag.
    QTest::newRow("empty codecs take the container's")
        << head + u"-vcodec -acodec -ac 2 /o/clip.wmv"_s << 640 << 360
        << QStringList{u"-c:v wmv2"_s, u"-c:a wmav2"_s} << QStringList{u"-movflags"_s} << QString();
    QTest::newRow("a sample rate AAC cannot take becomes the nearest it can")
        << head + u"-vcodec mpeg4 -acodec libfaac -ar 54000 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-ar 48000"_s} << QStringList{} << QString();
    // The picture options stay on the command line but have nothing to act on. They must not
    // produce a filter, because there is no video stream to feed it.
    QTest::newRow("audio-only source")
        << head + u"-vcodec mpeg4 -s 320*240 -padtop 30 -padbottom 30 -acodec libfaac /o/clip.mp4"_s << 0 << 0
        << QStringList{u"-vn"_s, u"-c:a aac"_s} << QStringList{u"-vf"_s, u"-c:v"_s} << QString();
    // No size is known, so the sums are left to ffmpeg as expressions in iw, ih, w and h. The
    // padded frame is rounded up to even sides, since the border of 3 could make the height odd.
    // In the maps a capital V passes over cover pictures, and the question mark lets a missing
    // stream go by without an error.
    QTest::newRow("before the report: first streams, sizes from ffmpeg")
        << head + u"-vcodec xvid -cropleft 8 -padtop 3 -aspect 16:9 -acodec libfaac /o/clip.avi"_s << -1 << -1
        << QStringList{u"-map 0:V:0?"_s,
                       u"-vf crop=iw-8:ih-0:8:0,setsar=16*h/(9*w),pad=ceil((iw+0)/2)*2:ceil((ih+3)/2)*2:0:3:black,format=yuv420p"_s,
                       u"-map 0:a:0?"_s}
        << QStringList{u"-r"_s} << QString();
    // The source has a picture and a video codec is asked for; the .m4a name overrules both.
    QTest::newRow("audio container takes no video")
        << head + u"-vcodec mpeg4 -acodec libfaac /o/clip.m4a"_s << 640 << 360
        << QStringList{u"-vn"_s, u"-c:a aac"_s, u"-movflags +faststart"_s} << QStringList{u"-vf"_s} << QString();
    // The sized-to-fit profiles: the cropped picture scaled down into the box, never up and
    // without borders; constant quality under the cap; a ceiling on the frame rate.
    const QString fit = head + u"-vcodec %1 -maxrate 4000k -fpsmax 30 -acodec libfaac -ab 160k -qscale 6 -threads 3 -fit 1280*720 %2/o/clip.mp4"_s;
    // 1920x1080 fits the box at two thirds, 1280x720. A -maxrate without -b selects constant
    // quality, where the buffer is two seconds of the cap, 8000000, and starts a tenth full. The
    // source's 25 pictures a second are below 30, so no rate option is needed.
    QTest::newRow("fit: H.264 High at the box's level, capped constant quality")
        << fit.arg(u"libx264 -y"_s, QString()) << 1920 << 1080
        << QStringList{u"-vf scale=1280:720,setsar=1,format=yuv420p"_s, u"-c:v libx264"_s, u"-crf 22"_s,
                       u"-maxrate 4000k"_s, u"-bufsize 8000000"_s, u"-tune ssim"_s, u"-rc_init_occupancy 800000"_s,
                       u"-profile:v high"_s, u"-level:v 3.1"_s, u"-preset faster"_s, u"-pix_fmt yuv420p"_s,
                       u"-threads 3"_s, u"-movflags +faststart"_s}
        << QStringList{u"-b:v"_s, u"-q:v"_s, u"-r"_s, u"-fpsmax"_s, u"-tag:v"_s} << QString();
    // x265 takes its starting buffer from its own parameter string: vbv-init=0.1 is the same tenth
    // that the H.264 row writes as 800000 of 8000000.
    QTest::newRow("fit: HEVC Main tagged hvc1")
        << fit.arg(u"hevc"_s, QString()) << 1920 << 1080
        << QStringList{u"-c:v libx265"_s, u"-crf 24"_s, u"-maxrate 4000k"_s, u"-bufsize 8000000"_s, u"-tune ssim"_s,
                       u"-x265-params log-level=error:vbv-init=0.1"_s,
                       u"-profile:v main"_s, u"-preset medium"_s, u"-pix_fmt yuv420p"_s, u"-tag:v hvc1"_s}
        << QStringList{u"-b:v"_s, u"-q:v"_s, u"-level:v"_s, u"-rc_init_occupancy"_s} << QString();
    // The level is that of the box, not of the picture: 640x480 has 1200 macroblocks and would fit
    // 3.0, but the expected mark is still 3.1. As nothing is scaled or cut, the pixel format is
    // the one filter left.
    QTest::newRow("fit: a smaller picture keeps its size")
        << fit.arg(u"h264"_s, QString()) << 640 << 480
        << QStringList{u"-vf format=yuv420p"_s, u"-level:v 3.1"_s} << QStringList{} << QString();
    // The height decides: 720 / 1920 = 0.375, and 1080 * 0.375 = 405, which is written as the even
    // 406.
    QTest::newRow("fit: an upright picture fits the box's height")
        << fit.arg(u"h264"_s, QString()) << 1080 << 1920
        << QStringList{u"-vf scale=406:720,setsar=1,format=yuv420p"_s} << QStringList{} << QString();
    // The picture already fits, so rounding up to 642 would enlarge it; both sides go down to the
    // even number below.
    QTest::newRow("fit: odd sides lose a pixel rather than gain a border")
        << fit.arg(u"h264"_s, QString()) << 641 << 481
        << QStringList{u"-vf scale=640:480,setsar=1,format=yuv420p"_s} << QStringList{} << QString();
    // The fit works on what the crop leaves: 1080 - 280 = 800 lines, scaled by 1280 / 1920 to
    // 533.3 and written as the even 534. Fitting first would give a wrong shape.
    QTest::newRow("fit: margins are cut before the picture is fitted")
        << fit.arg(u"h264"_s, u"-croptop 140 -cropbottom 140 "_s) << 1920 << 1080
        << QStringList{u"-vf crop=iw-0:ih-280:0:140,scale=1280:534,setsar=1,format=yuv420p"_s} << QStringList{}
        << QString();
    QTest::newRow("fit before the report: ffmpeg's sizes, never enlarged")
        << fit.arg(u"h264"_s, QString()) << -1 << -1
        << QStringList{u"-vf scale=trunc(min(1,min(1280/iw,720/ih))*iw/2)*2:trunc(min(1,min(1280/iw,720/ih))*ih/2)*2,"
                       "setsar=1,format=yuv420p"_s, u"-fpsmax 30"_s}
        << QStringList{u"-r"_s} << QString();
    // "-r" is a ceiling, as "-fpsmax" is: a slower source keeps its rate and its time stamps;
    // a faster one (the source here is at 25) takes every n-th picture (rateSteps).
    QTest::newRow("a source below the rate keeps its own")
        << head + u"-vcodec libx264 -b 768k -r 29.97 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-vf format=yuv420p"_s, u"-c:v libx264"_s} << QStringList{u"-r"_s, u"-fpsmax"_s} << QString();
    // 20 is the lower ceiling and the source runs at 25. Halving it is the smallest whole step
    // that gets below 20, hence 25/2 = 12.5 pictures a second. The level stays at 3.0 because
    // 640x360 is 40 * 23 = 920 macroblocks, more than the 396 of level 1.3.
    QTest::newRow("the lower of the two ceilings holds")
        << head + u"-vcodec libx264 -b 768k -r 29.97 -fpsmax 20 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-vf fps=25/2,format=yuv420p"_s, u"-level:v 3.0"_s} << QStringList{u"-r"_s, u"-fpsmax"_s} << QString();
    // The number is the stream's index in the file, not a count of audio tracks, so it can go
    // straight into -map. Naming a track makes both maps explicit.
    QTest::newRow("the audio track asked for")
        << head + u"-vcodec mpeg4 -atrack 1 /o/clip.mp4"_s << 640 << 360
        << QStringList{u"-map 0:0"_s, u"-map 0:1"_s} << QStringList{} << QString();
    // This row and the two after it pass the parser and fail only in conversionArguments():
    // whether stream 0 is audio or a crop leaves anything depends on the source. Here stream 0 is
    // the video.
    QTest::newRow("an audio track that is no audio")
        << head + u"-vcodec mpeg4 -atrack 0 /o/clip.mp4"_s << 640 << 360 << QStringList{} << QStringList{}
        << u"Error: Incorrect audio track 0: the source holds no audio stream 0"_s;
    QTest::newRow("unknown video codec")
        << head + u"-vcodec rmvb /o/clip.mp4"_s << 640 << 360 << QStringList{} << QStringList{}
        << u"Error: Unknown video encoder 'rmvb'"_s;
    // 400 + 300 = 700 exceeds the width of 640. The message names the size the crops were measured
    // against.
    QTest::newRow("crops larger than the picture")
        << head + u"-vcodec mpeg4 -cropleft 400 -cropright 300 /o/clip.mp4"_s << 640 << 360
        << QStringList{} << QStringList{}
        << u"Error: Incorrect crop: it leaves nothing of the 640x360 picture"_s;
}

void TestVidmillArgs::ffmpegArguments()
{
    QFETCH(QString, commandLine);
    QFETCH(int, sourceWidth);
    QFETCH(int, sourceHeight);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    QFETCH(QString, error);

    // The rows with an expected error must get past this point too, since that error is meant to
    // come from the encoder and not from the parser.
    const ParseResult parsed = parseArguments(qeromux::platform::splitCommandLine(commandLine));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QCOMPARE(parsed.request.mode, Mode::Convert);
    const EncoderArguments result = FfmpegEncoder().conversionArguments(
        parsed.request, source(sourceWidth, sourceHeight), u"/o/.vidmill-1-clip.mp4"_s);
    QCOMPARE(result.error, error);
    if (!error.isEmpty())
        return;

    const QStringList &args = result.arguments;
    // Every argument is set between two line breaks, so a search for a pair matches whole
    // arguments: "-r" cannot be found inside "-rc_init_occupancy". The blank in a pair of the
    // table becomes the break between option and value.
    const QString joined = u"\n"_s + args.join(u'\n') + u"\n"_s;
    // Starts below any position, and each pair must then be found after the one before it. The
    // order is checked because ffmpeg applies an option to the file that follows it; a row
    // therefore has to list its pairs in the order of the command.
    qsizetype last = -1;
    for (const QString &pair : present) {
        const qsizetype at = joined.indexOf(u"\n"_s + QString(pair).replace(u' ', u'\n') + u"\n"_s);
        QVERIFY2(at >= 0, qPrintable(u"missing '%1' in %2"_s.arg(pair, args.join(u' '))));
        QVERIFY2(at > last, qPrintable(u"'%1' out of order in %2"_s.arg(pair, args.join(u' '))));
        last = at;
    }
    // Compares complete arguments, so an absent "-r" is not confused with longer options that
    // begin alike.
    for (const QString &option : absent)
        QVERIFY2(!args.contains(option), qPrintable(u"unexpected %1 in %2"_s.arg(option, args.join(u' '))));
    // The output is written to the temporary name, never to a name from the command line.
    QCOMPARE(args.constLast(), u"file:/o/.vidmill-1-clip.mp4"_s);
    // Holds without a seek as well: a missing -ss gives -1, which is below the position of -i. A
    // seek after -i would be an output option, for which ffmpeg decodes everything up to the
    // start.
    QVERIFY(args.indexOf(u"-ss"_s) < args.indexOf(u"-i"_s));
}

// A source faster than the ceiling is written at its own rate over the smallest whole
// number that brings it to the ceiling, by a filter that takes every n-th picture.
void TestVidmillArgs::rateSteps_data()
{
    QTest::addColumn<double>("sourceRate");
    QTest::addColumn<QString>("ceiling"); // the options that set it
    QTest::addColumn<QString>("filter");  // -vf
    // 50 / 30 is more than 1, so the step is 2 and the rate 25. Taking whole steps keeps the
    // distance between the written pictures even.
    QTest::newRow("50 under 30") << 50.0 << u"-fpsmax 30"_s << u"fps=25/1,format=yuv420p"_s;
    // The broadcast rates stay exact fractions: 60000/1001 halved is 30000/1001, not a rounded
    // 29.97.
    QTest::newRow("59.94 under 30") << 60000.0 / 1001 << u"-fpsmax 30"_s << u"fps=30000/1001,format=yuv420p"_s;
    // Strictly, 60 / 2 = 30 is above 29.97 and would call for a step of 3 and 20 pictures a
    // second. The comparison has a small tolerance, so 30 counts as reaching the ceiling; the row
    // with a source at 30 shows the same.
    QTest::newRow("60 under 29.97") << 60.0 << u"-r 29.97"_s << u"fps=30/1,format=yuv420p"_s;
    QTest::newRow("48 under 30") << 48.0 << u"-r 30"_s << u"fps=24/1,format=yuv420p"_s;
    // The step is not limited to 2: 120 / 4 = 30.
    QTest::newRow("120 under 30") << 120.0 << u"-fpsmax 30"_s << u"fps=30/1,format=yuv420p"_s;
    QTest::newRow("30 under 29.97 counts as equal") << 30.0 << u"-r 29.97"_s << u"format=yuv420p"_s;
    QTest::newRow("29.97 under 30") << 30000.0 / 1001 << u"-fpsmax 30"_s << u"format=yuv420p"_s;
    QTest::newRow("25 under 29.97, no ceiling from -fpsmax") << 25.0 << u"-r 29.97 -fpsmax 30"_s << u"format=yuv420p"_s;
}

void TestVidmillArgs::rateSteps()
{
    QFETCH(double, sourceRate);
    QFETCH(QString, ceiling);
    QFETCH(QString, filter);
    const ParseResult parsed = parseArguments(
        qeromux::platform::splitCommandLine(u"-y -i /v/clip.flv -vcodec mpeg4 %1 /o/clip.mp4"_s.arg(ceiling)));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    // Replaces the default of 25 by the rate of the row. The size needs no scaling, so the filter
    // holds just the rate step, if there is one, and the pixel format.
    SourceInfo info = source(640, 360);
    info.frameRate = sourceRate;
    const QStringList args = FfmpegEncoder().conversionArguments(parsed.request, info, u"/o/.vidmill-1-clip.mp4"_s).arguments;
    // Without a -vf, indexOf() gives -1 and the value read is the first argument, which matches no
    // row; a missing filter therefore fails the comparison.
    QCOMPARE(args.value(args.indexOf(u"-vf"_s) + 1), filter);
    QVERIFY2(!args.contains(u"-r"_s) && !args.contains(u"-fpsmax"_s), qPrintable(args.join(u' ')));
}

void TestVidmillArgs::h264Levels_data()
{
    // A level is the lowest whose limits hold the frame in macroblocks of 16x16, the macroblocks
    // per second, the bit rate and the length of a side. Several rows sit right on a limit and a
    // neighbour just past it, so that a wrong comparison sign shows up.
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("kbits");
    QTest::addColumn<QString>("level");
    QTest::newRow("iPod video") << QSize(320, 240) << 29.97 << 768 << u"1.3"_s;
    // 22 * 18 = 396 macroblocks, and 396 * 30 = 11880 a second: both limits of level 1.3 are met
    // exactly and still count as within. At 30.5 pictures the next row comes to 12078 and moves
    // up.
    QTest::newRow("CIF at 30 fills 1.3 exactly") << QSize(352, 288) << 30.0 << 768 << u"1.3"_s;
    QTest::newRow("CIF a little faster") << QSize(352, 288) << 30.5 << 768 << u"3.0"_s;
    QTest::newRow("one kbit/s over the cap of 1.3") << QSize(320, 240) << 25.0 << 769 << u"3.0"_s;
    // A bit rate of 0 means that none was set, so the frame and its rate alone decide.
    QTest::newRow("no cap") << QSize(176, 144) << 15.0 << 0 << u"1.3"_s;
    QTest::newRow("iPhone") << QSize(480, 320) << 29.97 << 1500 << u"3.0"_s;
    QTest::newRow("wide screen") << QSize(640, 360) << 29.97 << 1500 << u"3.0"_s;
    // The 289th line opens a 19th row of macroblocks: 22 * 19 = 418, above the 396 of level 1.3.
    QTest::newRow("a partial macroblock counts whole") << QSize(352, 289) << 25.0 << 768 << u"3.0"_s;
    // 45 * 36 = 1620 macroblocks and 1620 * 25 = 40500 a second, both exactly the limits of level
    // 3.0.
    QTest::newRow("PAL fills 3.0 exactly") << QSize(720, 576) << 25.0 << 10000 << u"3.0"_s;
    // The strip has just 128 * 4 = 512 macroblocks. It is the side of 128 that is too long: the
    // limit is the square root of 8 times the frame size, about 113 for level 3.0 and 169 for 3.1.
    QTest::newRow("a strip too long for a side of 3.0") << QSize(2048, 64) << 25.0 << 1000 << u"3.1"_s;
    QTest::newRow("720p") << QSize(1280, 720) << 30.0 << 2500 << u"3.1"_s;
    // 1080 lines take 68 rows, so the frame is 120 * 68 = 8160 macroblocks and 244800 a second,
    // within level 4.0. The next row leaves the picture alone and raises the bit rate, which gives
    // 4.1.
    QTest::newRow("1080p") << QSize(1920, 1080) << 30.0 << 8000 << u"4.0"_s;
    QTest::newRow("1080p over 20 Mbit/s") << QSize(1920, 1080) << 30.0 << 25000 << u"4.1"_s;
    // An empty text says that no level can be given, whether the frame is too large, as here, or
    // the size or rate is still unknown, as in the two rows below.
    QTest::newRow("beyond every level") << QSize(8192, 8192) << 60.0 << 1000 << u""_s;
    QTest::newRow("frame not known yet") << QSize() << 30.0 << 768 << u""_s;
    QTest::newRow("rate not known yet") << QSize(320, 240) << 0.0 << 768 << u""_s;
}

void TestVidmillArgs::h264Levels()
{
    QFETCH(QSize, frame);
    QFETCH(double, rate);
    QFETCH(int, kbits);
    QFETCH(QString, level);
    QCOMPARE(h264LevelFor(frame, rate, kbits), level);
}

void TestVidmillArgs::reportFields_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("duration"); // the whole seconds the app shows of "Duration:"
    QTest::addColumn<QString>("durationLine");
    QTest::addColumn<QString>("resolutionLine");

    QTest::newRow("minute clip") << 83.45 << 320 << 240 << u"00:01:23"_s
                                 << u"  Duration: 00:01:23.45, start: 0.000000"_s << u"Resolution:  320x 240"_s;
    // Rounding has to happen before the split into hours, minutes and seconds: 3599.996 becomes
    // 360000 hundredths and then 01:00:00.00. Rounding the seconds alone would print 60 in their
    // place.
    QTest::newRow("rounds to hundredths") << 3599.996 << 1280 << 720 << u"01:00:00"_s
                                          << u"  Duration: 01:00:00.00, start: 0.000000"_s
                                          << u"Resolution: 1280x 720"_s;
    QTest::newRow("audio only") << 10.0 << 0 << 0 << u"00:00:10"_s
                                << u"  Duration: 00:00:10.00, start: 0.000000"_s << QString();
    QTest::newRow("a tenth of a second") << 0.1 << 320 << 240 << u"00:00:00"_s
                                         << u"  Duration: 00:00:00.10, start: 0.000000"_s << u"Resolution:  320x 240"_s;
    // The longest kind of length still reported: it stays below 24 hours after rounding to
    // hundredths.
    QTest::newRow("just short of a day") << 86399.99 << 0 << 0 << u"23:59:59"_s
                                         << u"  Duration: 23:59:59.99, start: 0.000000"_s << QString();
    // Lengths no real source has read as none at all.
    QTest::newRow("a hundred hours") << 360000.0 << 0 << 0 << u"00:00:00"_s
                                     << u"  Duration: 00:00:00.00, start: 0.000000"_s << QString();
    QTest::newRow("past any whole number") << 1e300 << 0 << 0 << u"00:00:00"_s
                                           << u"  Duration: 00:00:00.00, start: 0.000000"_s << QString();
}

void TestVidmillArgs::reportFields()
{
    QFETCH(double, seconds);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, duration);
    QFETCH(QString, durationLine);
    QFETCH(QString, resolutionLine);

    // A width of 0 gives an audio-only source, for which no resolution line is expected.
    SourceInfo info = source(width, height);
    info.durationSeconds = seconds;
    const QStringList lines = reportLines(info);
    QVERIFY(lines.contains(durationLine));
    const QString report = lines.join(u'\n');
    const qsizetype p = report.indexOf(u"Duration:"_s);
    // "Duration: " is 10 characters long and hh:mm:ss another 8, so the hundredths are cut off as
    // the app does. The texts in the report are read by position, and a changed blank would shift
    // the result.
    QCOMPARE(report.mid(p + 10, 8), duration);
    const qsizetype q = report.indexOf(u"Resolution:"_s);
    if (resolutionLine.isEmpty()) {
        QCOMPARE(q, -1);
    } else {
        // The resolution must be the last line. Width and height each fill 4 places: for
        // "Resolution:  320x 240" the width starts at 12, the "x" stands at 16 and the height
        // starts at 17.
        QCOMPARE(lines.constLast(), resolutionLine);
        QCOMPARE(report.mid(q + 12, 4).trimmed().toInt(), width);
        QCOMPARE(report.mid(q + 17, 4).trimmed().toInt(), height);
    }
    // The report precedes the first progress line in the same poll: a "bitrate" in it would
    // spoil the app's progress text, and an alarm word would reject a good file.
    QVERIFY(!report.contains(u"bitrate"));
    QVERIFY(!report.contains(u"time="));
    QVERIFY(!holdsAlarmWord(report));
}

void TestVidmillArgs::progressLineAsTheAppReadsIt()
{
    // Feeds the lines one at a time, as ffmpeg's key=value progress output delivers them. The
    // values gather in the encoder until the block is complete, and progressLine() then turns them
    // into one line of the older style.
    FfmpegEncoder encoder;
    const QStringList block{u"frame=141"_s, u"fps=25.00"_s, u"stream_0_0_q=2.0"_s,
                            u"bitrate=1123.5kbits/s"_s, u"total_size=786432"_s,
                            u"out_time_us=65600000"_s, u"out_time=00:01:05.600000"_s,
                            u"speed=1x"_s};
    for (const QString &line : block)
        QVERIFY(!encoder.takeProgressLine(line));
    // The "progress=" line closes a block. Its true result tells the caller that the values belong
    // together and a line can be printed; the lines before it must return false.
    QVERIFY(encoder.takeProgressLine(u"progress=continue"));
    const QString line = progressLine(encoder.progress());
    // The size is counted in units of 1024 bytes, 786432 / 1024 = 768, and the time comes from
    // microseconds, 65600000 being 65.60 seconds. The number of frames and the rate are padded to
    // fixed widths.
    QCOMPARE(line, u"frame=  141 fps= 25 q=2.0 size=     768kB time=65.60 bitrate=1123.5kbits/s"_s);
    QCOMPARE(appProgressText(line), u"65"_s);

    // Before ffmpeg says anything, and with "N/A" values, the line keeps its shape.
    FfmpegEncoder fresh;
    // "N/A" is no number and must leave the value at its start, so the time prints with two
    // decimals and the app still cuts out a "0".
    fresh.takeProgressLine(u"bitrate=N/A");
    fresh.takeProgressLine(u"out_time_us=N/A");
    fresh.takeProgressLine(u"progress=continue");
    QCOMPARE(appProgressText(progressLine(fresh.progress())), u"0"_s);
    QVERIFY(!holdsAlarmWord(progressLine(fresh.progress())));
}

void TestVidmillArgs::diagnostics()
{
    FfmpegEncoder encoder;
    // The level in brackets decides what counts as a failure, not the words. A file name holding
    // "Error" and "Unknown" on an info line, or a warning about an unknown tag, leaves
    // failureReason() empty.
    encoder.takeDiagnosticLine(u"[info] Input #0, flv, from 'file:/x/Error Unknown.flv':");
    encoder.takeDiagnosticLine(u"[flv @ 0x55] [warning] Unknown tag");
    encoder.takeDiagnosticLine(
        u"[info] video:381kB audio:47kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.910195%");
    // The summary is recognised among the info lines and kept without its level mark.
    QCOMPARE(encoder.summaryLine(),
             u"video:381kB audio:47kB subtitle:0kB other streams:0kB global headers:0kB muxing overhead: 0.910195%"_s);
    QVERIFY(encoder.failureReason().isEmpty());

    // The first error is kept and the later ones are passed over: it names the cause, while what
    // follows is mostly a consequence. The component and the level in front are taken off.
    encoder.takeDiagnosticLine(u"[mp4 @ 0x55ed] [error] Could not find tag for codec wmv2 in stream #0");
    encoder.takeDiagnosticLine(u"[error] Error initializing output stream 0:0 --");
    QCOMPARE(encoder.failureReason(), u"Could not find tag for codec wmv2 in stream #0"_s);
}

void TestVidmillArgs::cutShortDetection_data()
{
    // Each packet is given as presentation time, decoding time and duration, where either time may
    // be missing. The end of the file is the latest end among the packets.
    QTest::addColumn<QList<PacketTime>>("packets");
    QTest::addColumn<double>("stated");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("cutShort");

    // The last packet ends at 10.005 + 0.026 = 10.031, slightly past the stated 10.025. Running
    // over the stated length is no sign of a cut.
    QTest::newRow("whole file") << QList<PacketTime>{{9.985, 9.985, 0.04}, {10.005, 10.005, 0.026}}
                                << 10.025 << 10.031 << false;
    // The second packet ends at 4.345 + 0.04 = 4.385, far short of the 10.025 the header states.
    // Its missing decoding time does not matter.
    QTest::newRow("cut in the middle") << QList<PacketTime>{{4.305, 4.305, 0.04}, {4.345, std::nullopt, 0.04}}
                                       << 10.025 << 4.385 << true;
    QTest::newRow("pts missing, dts kept") << QList<PacketTime>{{std::nullopt, 59.0, 1.0}} << 60.0 << 60.0 << false;
    // Packets need not come in the order of their end: the first ends at 5.04 and the second at
    // 5.00, so taking the last one in the list would be too early.
    QTest::newRow("a late packet first") << QList<PacketTime>{{5.0, 4.9, 0.04}, {4.96, 4.94, 0.04}} << 5.04 << 5.04
                                         << false;
    // A time stamp a day or more in is broken: that packet tells no end.
    QTest::newRow("a broken time stamp") << QList<PacketTime>{{9.985, 9.985, 0.04}, {1e300, 1e300, 0.04}} << 10.025
                                         << 10.025 << false;
    // 86399.99 + 0.01 reaches a full day, so the end is tested and not just the start. The packet
    // is left out and 4.00 + 0.04 = 4.04 remains, which is far below the stated length.
    QTest::newRow("a packet ending a day in") << QList<PacketTime>{{4.0, 4.0, 0.04}, {86399.99, std::nullopt, 0.01}}
                                              << 10.025 << 4.04 << true;
}

void TestVidmillArgs::cutShortDetection()
{
    QFETCH(QList<PacketTime>, packets);
    QFETCH(double, stated);
    QFETCH(double, end);
    QFETCH(bool, cutShort);
    const std::optional<double> found = lastPacketEnd(packets);
    // Has to come before the value is read below: a list without a usable time gives no result at
    // all.
    QVERIFY(found);
    QVERIFY(qAbs(*found - end) < 0.001);
    QCOMPARE(isCutShort(stated, *found), cutShort);
    // No packets, a packet without times and a packet a hundred hours in all tell no end. The
    // empty result keeps them apart from a file that ends at 0.
    QVERIFY(!lastPacketEnd({}));
    QVERIFY(!lastPacketEnd({PacketTime{}}));
    QVERIFY(!lastPacketEnd({PacketTime{360000.0, 360000.0, 0}}));
}

void TestVidmillArgs::shownPicture_data()
{
    // The stored frame becomes the shown picture in a fixed order: pixels made square, then the
    // quarter turn. The report, the crops and the sizes of the command line all refer to that
    // shown picture.
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<int>("rotation");
    QTest::addColumn<QSize>("sar");
    QTest::addColumn<QString>("options"); // the picture options of the app's command line
    QTest::addColumn<QString>("resolution"); // the report's line
    QTest::addColumn<QString>("conversionFilter");
    QTest::addColumn<QString>("snapshotFilter"); // empty: no -vf
    QTest::addColumn<QString>("error");

    QTest::newRow("square landscape: as before")
        << QSize(640, 360) << 0 << QSize(1, 1) << u"-padtop 30 -padbottom 30 -s 320*180"_s
        << u"Resolution:  640x 360"_s << u"scale=320:180,setsar=1,pad=320:240:0:30:black,format=yuv420p"_s
        << QString() << QString();
    // The turn swaps the sides to 1080x1920 in the report. No filter for the turn is expected,
    // since ffmpeg makes it before the chain starts. The frame is 92 + 136 + 92 = 320 wide.
    QTest::newRow("phone clip turned a quarter: a portrait picture between side borders")
        << QSize(1920, 1080) << 90 << QSize(1, 1) << u"-padleft 92 -padright 92 -s 136*240"_s
        << u"Resolution: 1080x1920"_s << u"scale=136:240,setsar=1,pad=320:240:92:0:black,format=yuv420p"_s
        << QString() << QString();
    QTest::newRow("turned the other way")
        << QSize(1280, 720) << 270 << QSize(1, 1) << QString() << u"Resolution:  720x1280"_s
        << u"format=yuv420p"_s << QString() << QString();
    QTest::newRow("upside down keeps its size")
        << QSize(640, 360) << 180 << QSize(1, 1) << QString() << u"Resolution:  640x 360"_s
        << u"format=yuv420p"_s << QString() << QString();
    // 720 * 64 / 45 = 1024 gives the square-pixel width. The first scale makes that picture, and
    // the second belongs to the size asked for; the snapshot takes just the first.
    QTest::newRow("16:9 DVD: square pixels first, then the letterbox")
        << QSize(720, 576) << 0 << QSize(64, 45) << u"-padtop 30 -padbottom 30 -s 320*180"_s
        << u"Resolution: 1024x 576"_s
        << u"scale=1024:576,setsar=1,scale=320:180,setsar=1,pad=320:240:0:30:black,format=yuv420p"_s
        << u"scale=1024:576,setsar=1"_s << QString();
    QTest::newRow("4:3 DVD without a size is written with square pixels")
        << QSize(720, 576) << 0 << QSize(16, 15) << QString() << u"Resolution:  768x 576"_s
        << u"scale=768:576,setsar=1,format=yuv420p"_s << u"scale=768:576,setsar=1"_s << QString();
    // The pixel shape belongs to the stored width: 720 * 8 / 9 = 640, and the turn makes it
    // 480x640. The stretched side is therefore the height here, and the crop of 20 + 20 lines is
    // taken from those 640.
    QTest::newRow("margins cut the upright square picture")
        << QSize(720, 480) << 90 << QSize(8, 9) << u"-croptop 20 -cropbottom 20 -s 240*320"_s
        << u"Resolution:  480x 640"_s
        << u"scale=480:640,setsar=1,crop=iw-0:ih-40:0:20,scale=240:320,setsar=1,format=yuv420p"_s
        << u"scale=480:640,setsar=1"_s << QString();
    // 200 + 200 = 400 takes the whole shown width, and a remainder of exactly nothing is refused
    // as well. The error names the turned size, 400x100, not the stored 100x400.
    QTest::newRow("margins measured against the shown picture")
        << QSize(100, 400) << 90 << QSize(1, 1) << u"-cropleft 200 -cropright 200"_s
        << u"Resolution:  400x 100"_s << QString() << QString()
        << u"Error: Incorrect crop: it leaves nothing of the 400x100 picture"_s;
    QTest::newRow("PAL 4:3 with 12:11 pixels")
        << QSize(352, 288) << 0 << QSize(12, 11) << QString() << u"Resolution:  384x 288"_s
        << u"scale=384:288,setsar=1,format=yuv420p"_s << u"scale=384:288,setsar=1"_s << QString();
}

void TestVidmillArgs::fieldsAndColours_data()
{
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QStringList>("colours"); // transfer, primaries, matrix[, mastering display, content light]
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("conversionFilter");
    QTest::addColumn<QString>("snapshotFilter"); // empty: no -vf
    QTest::addColumn<QString>("tags");           // the written colour tags; empty: none given
    QTest::addColumn<QStringList>("encoder");    // arguments the encoder is given besides

    // The filter goes through linear light: the source's transfer, matrix and primaries are undone
    // into floating-point RGB, the primaries become BT.709, the highlights are compressed, and the
    // result is coded as 8-bit BT.709. The markers are filled in the order transfer, matrix,
    // primaries, and the last one is used twice.
    const QString toneMap = u"zscale=tin=%1:min=%2:pin=%3:rin=tv:t=linear:p=%3:npl=100,format=gbrpf32le,zscale=p=bt709,"
                            "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p"_s;
    const QString bt709 = u"-color_primaries bt709 -color_trc bt709 -colorspace bt709"_s;
    const QString h264 = u"-vcodec libx264 -b 2000k "_s;
    const QString hdrKept = u"-vcodec hevc-hdr -maxrate 8000k -fpsmax 30 -fit 1920*1080 "_s;
    // Three empty texts, not an empty list: the test reads the first three entries with at(),
    // which needs them to exist. The two entries for metadata may be left out.
    const QStringList sdr{QString(), QString(), QString()};
    // The fourth entry holds ten numbers: the x and y of green, blue, red and the white point,
    // then the highest and the lowest luminance. The fifth holds the two content light values. The
    // row for the kept PQ picture shows where each one goes.
    const QStringList pq{u"smpte2084"_s, u"bt2020"_s, u"bt2020nc"_s, u"13250,34500,7500,3000,34000,16000,15635,16450,10000000,50"_s,
                         u"1000,400"_s};
    QTest::newRow("progressive SD keeps its chain and its colours")
        << QSize(640, 360) << u"progressive"_s << sdr << h264 + u"-s 320*180"_s << u"scale=320:180,setsar=1,format=yuv420p"_s
        << QString() << QString() << QStringList{};
    // The fields must be put together before anything changes the lines: a crop or scale of woven
    // fields would mix lines of two moments. The snapshot gets the same first step but not the
    // crop.
    QTest::newRow("top field first: whole pictures before the scale")
        << QSize(720, 576) << u"tt"_s << sdr << h264 + u"-croptop 8 -s 320*240"_s
        << u"bwdif=mode=send_frame:parity=tff:deint=all,crop=iw-0:ih-8:0:8,scale=320:240,setsar=1,format=yuv420p"_s
        << u"bwdif=mode=send_frame:parity=tff:deint=all"_s << QString() << QStringList{};
    // The second letter, the field shown first, gives the parity: "tb" becomes bff just as "bb"
    // does in a later row.
    QTest::newRow("bottom field first, coded top first")
        << QSize(720, 576) << u"tb"_s << sdr << h264 << u"bwdif=mode=send_frame:parity=bff:deint=all,format=yuv420p"_s
        << u"bwdif=mode=send_frame:parity=bff:deint=all"_s << QString() << QStringList{};
    // Tone mapping comes before the scale. What is written is then ordinary BT.709, so the tags
    // name that and no longer the source's values.
    QTest::newRow("PQ: tone mapped from its own tags, then scaled")
        << QSize(1920, 1080) << u"progressive"_s << pq.mid(0, 3)
        << h264 + u"-s 1280*720"_s << toneMap.arg(u"smpte2084"_s, u"bt2020nc"_s, u"bt2020"_s) + u",scale=1280:720,setsar=1,format=yuv420p"_s
        << toneMap.arg(u"smpte2084"_s, u"bt2020nc"_s, u"bt2020"_s) << bt709 << QStringList{};
    // The transfer alone marks the picture as HDR; the missing primaries and matrix are filled in
    // as BT.2020. Deinterlacing stays ahead of the tone mapping.
    QTest::newRow("HLG without primaries or matrix: BT.2020 assumed; woven fields first")
        << QSize(1920, 1080) << u"bb"_s << QStringList{u"arib-std-b67"_s, QString(), QString()} << h264
        << u"bwdif=mode=send_frame:parity=bff:deint=all,"_s + toneMap.arg(u"arib-std-b67"_s, u"bt2020nc"_s, u"bt2020"_s)
               + u",format=yuv420p"_s
        << u"bwdif=mode=send_frame:parity=bff:deint=all,"_s + toneMap.arg(u"arib-std-b67"_s, u"bt2020nc"_s, u"bt2020"_s)
        << bt709 << QStringList{};
    // Players tend to guess the colours of an untagged file from its size. Small output of an HD
    // source would be guessed as SD, so the tag is written; the untagged 640x360 source of the
    // first row gets none.
    QTest::newRow("untagged HD made small is tagged BT.709")
        << QSize(1280, 720) << u"progressive"_s << sdr << h264 + u"-s 640*360"_s << u"scale=640:360,setsar=1,format=yuv420p"_s
        << QString() << bt709 << QStringList{};
    QTest::newRow("untagged HD kept at its size is tagged BT.709")
        << QSize(1920, 1080) << u"progressive"_s << sdr << h264 << u"format=yuv420p"_s << QString() << bt709 << QStringList{};
    QTest::newRow("BT.709 HD kept at its size keeps its tags")
        << QSize(1280, 720) << u"progressive"_s << QStringList{u"bt709"_s, u"bt709"_s, u"bt709"_s} << h264
        << u"format=yuv420p"_s << QString() << bt709 << QStringList{};
    // A source that states its colours is not overruled: being HD does not make it BT.709, and no
    // tag of that kind may be written.
    QTest::newRow("BT.601 HD made small keeps its colours")
        << QSize(1280, 720) << u"progressive"_s << QStringList{u"smpte170m"_s, u"smpte170m"_s, u"smpte170m"_s}
        << h264 + u"-s 640*360"_s << u"scale=640:360,setsar=1,format=yuv420p"_s << QString() << QString() << QStringList{};
    // HDR kept: no tone mapping in the written picture (a still is still tone mapped), ten
    // bits, and the source's metadata handed to x265.
    QTest::newRow("PQ kept: Main 10 in BT.2020 with its mastering display and content light")
        << QSize(3840, 2160) << u"progressive"_s << pq << hdrKept << u"scale=1920:1080,setsar=1,format=yuv420p10le"_s
        << toneMap.arg(u"smpte2084"_s, u"bt2020nc"_s, u"bt2020"_s)
        << u"-color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc"_s
        << QStringList{u"-x265-params log-level=error:vbv-init=0.1:"
                       "master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50):max-cll=1000,400"_s,
                       u"-profile:v main10"_s, u"-pix_fmt yuv420p10le"_s, u"-tag:v hvc1"_s};
    // A source without mastering data gets the plain parameter string, with no empty entries for
    // x265 to stumble over.
    QTest::newRow("HLG kept with its own transfer, without metadata it does not have")
        << QSize(1920, 1080) << u"progressive"_s << QStringList{u"arib-std-b67"_s, u"bt2020"_s, u"bt2020nc"_s} << hdrKept
        << u"format=yuv420p10le"_s << toneMap.arg(u"arib-std-b67"_s, u"bt2020nc"_s, u"bt2020"_s)
        << u"-color_primaries bt2020 -color_trc arib-std-b67 -colorspace bt2020nc"_s
        << QStringList{u"-x265-params log-level=error:vbv-init=0.1"_s, u"-profile:v main10"_s,
                       u"-pix_fmt yuv420p10le"_s};
    // Three numbers instead of ten, and a light value that is not a number: each is dropped by
    // itself, while the picture is still kept as HDR.
    QTest::newRow("metadata in no real form is left out")
        << QSize(1920, 1080) << u"progressive"_s << QStringList{u"smpte2084"_s, u"bt2020"_s, u"bt2020nc"_s, u"1,2,3"_s, u"1000,x"_s}
        << hdrKept << u"format=yuv420p10le"_s << toneMap.arg(u"smpte2084"_s, u"bt2020nc"_s, u"bt2020"_s)
        << u"-color_primaries bt2020 -color_trc smpte2084 -colorspace bt2020nc"_s
        << QStringList{u"-x265-params log-level=error:vbv-init=0.1"_s};
    QTest::newRow("SDR in the HDR profile: HEVC Main as ever")
        << QSize(1920, 1080) << u"progressive"_s << sdr << hdrKept << u"format=yuv420p"_s << QString() << bt709
        << QStringList{u"-profile:v main"_s, u"-pix_fmt yuv420p"_s, u"-tag:v hvc1"_s};
}

void TestVidmillArgs::fieldsAndColours()
{
    QFETCH(QSize, stored);
    QFETCH(QString, fields);
    QFETCH(QStringList, colours);
    QFETCH(QString, options);
    QFETCH(QString, conversionFilter);
    QFETCH(QString, snapshotFilter);
    QFETCH(QString, tags);
    QFETCH(QStringList, encoder);

    SourceInfo info = source(stored.width(), stored.height());
    info.fieldOrder = fields;
    // at() demands the three colour entries, while value() further down gives an empty text for
    // metadata a row leaves out.
    info.colourTransfer = colours.at(0);
    info.colourPrimaries = colours.at(1);
    info.colourMatrix = colours.at(2);
    info.masteringDisplay = colours.value(3);
    info.contentLight = colours.value(4);
    const ParseResult parsed = parseArguments(qeromux::platform::splitCommandLine(u"-y -i /v/clip.mpg %1 /o/clip.mp4"_s.arg(options)));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    const QStringList conversion = FfmpegEncoder().conversionArguments(parsed.request, info, u"/o/t.mp4"_s).arguments;
    QCOMPARE(conversion.value(conversion.indexOf(u"-vf"_s) + 1), conversionFilter);
    const QString joined = conversion.join(u' ');
    if (tags.isEmpty())
        QVERIFY2(!conversion.contains(u"-color_primaries"_s), qPrintable(joined));
    else
        QVERIFY2(joined.contains(tags), qPrintable(joined));
    // The blanks added at both ends make the search match whole arguments, also for the first and
    // the last pair of the command.
    for (const QString &pair : encoder)
        QVERIFY2((u' ' + joined + u' ').contains(u' ' + pair + u' '), qPrintable(u"missing '%1' in %2"_s.arg(pair, joined)));

    // Uses the request of the conversion on purpose: its size and crops must not appear in the
    // snapshot's filter, which depends on the source alone.
    const QStringList snapshot = FfmpegEncoder().snapshotArguments(parsed.request, info, u"/o/t.bmp"_s).arguments;
    QCOMPARE(snapshot.contains(u"-vf"_s) ? snapshot.value(snapshot.indexOf(u"-vf"_s) + 1) : QString(), snapshotFilter);
}

void TestVidmillArgs::subtitleGraphs()
{
    // One level of escaping: a backslash goes before the quote, colon, blank, comma, brackets,
    // backslash, semicolon and equals sign. The C++ literal doubles each backslash once more.
    QCOMPARE(escapedForFilter(u"/v/it's: a,b [c]\\d;=.srt"_s), u"/v/it\\'s\\:\\ a\\,b\\ \\[c\\]\\\\d\\;\\=.srt"_s);

    SourceInfo info = source(720, 576);
    info.streamCount = 4;
    info.subtitleTracks = {Track{2, u"eng"_s, u"subrip"_s, 0, false, false, false},
                           Track{3, u"fre"_s, u"dvd_subtitle"_s, 0, true, false, false}};
    // Takes the source by reference, so a change made to it between two calls shows in the next
    // one. The options come after "-vcodec mpeg4"; a second -vcodec among them replaces the first.
    const auto arguments = [&info](const QString &options) {
        const ParseResult parsed = parseArguments(qeromux::platform::splitCommandLine(
            u"-y -i /v/a,b.mkv -ss 5 -t 10 -vcodec mpeg4 %1 /o/clip.mp4"_s.arg(options)));
        return FfmpegEncoder().conversionArguments(parsed.request, info, u"/o/t.mp4"_s);
    };
    // Text: the second subtitle stream of the file, timed from the source's start.
    EncoderArguments text = arguments(u"-strack 2 -s 320*240"_s);
    QCOMPARE(text.arguments.value(text.arguments.indexOf(u"-vf"_s) + 1),
             u"scale=320:240,setsar=1,setpts=PTS+5.000/TB,subtitles=filename\\=file\\\\\\:/v/a\\\\\\,b.mkv\\:si\\=0,"
             "setpts=PTS-5.000/TB,format=yuv420p"_s);
    // Pictures: laid over the stored frame, then scaled with it.
    const EncoderArguments pictures = arguments(u"-strack 3 -s 320*240 -padtop 8"_s);
    QVERIFY(!pictures.arguments.contains(u"-vf"_s));
    QCOMPARE(pictures.arguments.value(pictures.arguments.indexOf(u"-filter_complex"_s) + 1),
             u"[0:0]null[picture];[picture][0:3]overlay=eof_action=pass[burned];"
             "[burned]scale=320:240,setsar=1,pad=320:248:0:8:black,format=yuv420p[video]"_s);
    QVERIFY(pictures.arguments.join(u' ').contains(u"-map [video]"_s));
    // An HDR picture that is kept stays at ten bits where the pictures are laid over it.
    info.colourTransfer = u"smpte2084"_s;
    const EncoderArguments hdrPictures = arguments(u"-strack 3 -vcodec hevc-hdr"_s);
    QCOMPARE(hdrPictures.arguments.value(hdrPictures.arguments.indexOf(u"-filter_complex"_s) + 1),
             u"[0:0]null[picture];[picture][0:3]overlay=eof_action=pass:format=yuv420p10[burned];"
             "[burned]format=yuv420p10le[video]"_s);
    // Back to SDR for the checks below. Both fail while the arguments are built: stream 1 is the
    // audio, and the subtitle file does not exist.
    info.colourTransfer.clear();
    QCOMPARE(arguments(u"-strack 1"_s).error, u"Error: Incorrect subtitle track 1: the source holds no subtitle stream 1"_s);
    QCOMPARE(arguments(u"-subfile /nowhere/a.srt"_s).error, u"Error: Unable to read the subtitle file \"/nowhere/a.srt\""_s);
}

void TestVidmillArgs::shownPicture()
{
    QFETCH(QSize, stored);
    QFETCH(int, rotation);
    QFETCH(QSize, sar);
    QFETCH(QString, options);
    QFETCH(QString, resolution);
    QFETCH(QString, conversionFilter);
    QFETCH(QString, snapshotFilter);
    QFETCH(QString, error);

    SourceInfo info = source(stored.width(), stored.height());
    info.rotation = rotation;
    info.sarNum = sar.width();
    info.sarDen = sar.height();
    const QString report = reportLines(info).join(u'\n');
    QCOMPARE(reportLines(info).constLast(), resolution);
    QVERIFY(!holdsAlarmWord(report));
    // The pixel shape is reported just when it is not square, so the report of an ordinary file
    // does not change.
    if (!info.squarePixels())
        QVERIFY2(report.contains(u"[SAR %1:%2 DAR "_s.arg(sar.width()).arg(sar.height())), qPrintable(report));

    const ParseResult parsed = parseArguments(qeromux::platform::splitCommandLine(
        u"-y -i /v/clip.mpg -ss 00:00:00 -t 00:00:10 -vcodec mpeg4 %1 /o/clip.mp4"_s.arg(options)));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    const EncoderArguments conversion = FfmpegEncoder().conversionArguments(parsed.request, info, u"/o/t.mp4"_s);
    QCOMPARE(conversion.error, error);
    if (!error.isEmpty())
        return;
    QCOMPARE(conversion.arguments.value(conversion.arguments.indexOf(u"-vf"_s) + 1), conversionFilter);
    // ffmpeg turns the picture upright by itself: nothing may switch that off.
    QVERIFY(!conversion.arguments.contains(u"-noautorotate"_s));

    // A separate command line without sizes or crops. The snapshot is to show the source as a
    // player would, upright and with square pixels.
    const ParseResult still = parseArguments(qeromux::platform::splitCommandLine(
        u"-i /v/clip.mpg   -f  image2  -t  0.0001 -ss  3   /o/still.bmp"_s));
    QVERIFY2(still.ok(), qPrintable(still.error));
    const QStringList snapshot = FfmpegEncoder().snapshotArguments(still.request, info, u"/o/t.bmp"_s).arguments;
    QCOMPARE(snapshot.contains(u"-vf"_s), !snapshotFilter.isEmpty());
    if (!snapshotFilter.isEmpty())
        QCOMPARE(snapshot.value(snapshot.indexOf(u"-vf"_s) + 1), snapshotFilter);
    QVERIFY(!snapshot.contains(u"-noautorotate"_s));
}

void TestVidmillArgs::quarterTurnsOfADisplayMatrix()
{
    // The matrix gives the counter-clockwise angle; a player turns the picture back.
    QCOMPARE(quarterTurns(90.0), 270);
    QCOMPARE(quarterTurns(-90.0), 90);
    QCOMPARE(quarterTurns(-180.0), 180);
    QCOMPARE(quarterTurns(180.0), 180);
    QCOMPARE(quarterTurns(-270.0), 270);
    QCOMPARE(quarterTurns(0.0), 0);
    QCOMPARE(quarterTurns(-89.6), 90);
    // Any other angle is turned inside the stored frame, whose size stays.
    QCOMPARE(quarterTurns(-45.0), 0);
    // Not a number compares false with everything, so it needs its own check here; a matrix
    // without a usable angle counts as not turned.
    QCOMPARE(quarterTurns(std::nan("")), 0);
    QCOMPARE(squareWidth(720, 64, 45), 1024);
    QCOMPARE(squareWidth(720, 10, 11), 654); // 654.55 to the nearest even number
    // Half-way between two even numbers: the one whose half is even.
    QCOMPARE(squareWidth(703, 1, 1), 704);
    QCOMPARE(squareWidth(705, 1, 1), 704);
}

void TestVidmillArgs::lengthToTheRealEnd_data()
{
    // The app counts in whole seconds, so a selection up to the end of a 7.6 s file would lose the
    // last 0.6. A selection whose end reaches the last whole second is taken to mean the real end.
    QTest::addColumn<double>("sourceSeconds");
    QTest::addColumn<QString>("times"); // -ss and -t as the app writes them
    QTest::addColumn<qint64>("lengthMs"); // -1: no -t, up to the source's end

    QTest::newRow("untrimmed 7.6 s source: the whole of it") << 7.6 << u"-ss 00:00:00 -t 00:00:07"_s << qint64(-1);
    QTest::newRow("trimmed inside the source: exact") << 7.6 << u"-ss 00:00:02 -t 00:00:03"_s << qint64(3000);
    // The start counts as well: 2 + 5 = 7 is the last whole second of 7.6. In the next row 1 + 5 =
    // 6 falls short of it, and the 5 seconds stay exact.
    QTest::newRow("trimmed start, end at the last whole second") << 7.6 << u"-ss 00:00:02 -t 00:00:05"_s << qint64(-1);
    QTest::newRow("one second short of it") << 7.6 << u"-ss 00:00:01 -t 00:00:05"_s << qint64(5000);
    QTest::newRow("whole-second source") << 90.0 << u"-ss 00:00:00 -t 00:01:30"_s << qint64(-1);
    // The asked end of 8 lies past the real 7.996; it counts as the end, just as a rounded-down
    // one does.
    QTest::newRow("a length the app rounded up") << 7.996 << u"-ss 00:00:00 -t 00:00:08"_s << qint64(-1);
    // With no known length there is no end to compare with, so the request is followed as it is.
    QTest::newRow("length unknown") << -1.0 << u"-ss 00:00:00 -t 00:00:07"_s << qint64(7000);
    QTest::newRow("a tenth of a second: the whole of it, not nothing") << 0.1 << u"-ss 00:00:00 -t 00:00:00"_s << qint64(-1);
}

void TestVidmillArgs::lengthToTheRealEnd()
{
    QFETCH(double, sourceSeconds);
    QFETCH(QString, times);
    QFETCH(qint64, lengthMs);
    SourceInfo info = source(640, 360);
    info.durationSeconds = sourceSeconds;
    const ParseResult parsed = parseArguments(qeromux::platform::splitCommandLine(
        u"-y -i /v/clip.flv %1 -vcodec mpeg4 /o/clip.mp4"_s.arg(times)));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    // No value means "up to the end" and is compared as -1, a length that cannot be asked for.
    QCOMPARE(lengthToConvert(parsed.request, info).value_or(-1), lengthMs);
}

void TestVidmillArgs::streamsOfASource()
{
    using Type = StreamFacts::Type;
    // A picture embedded in a song: a stream of type video, marked as cover art, with a huge base
    // rate, no average rate and no length. Taken for a film it would give the song a size.
    const StreamFacts cover = videoStream(0, u"mjpeg"_s, QSize(600, 600), u"yuvj420p"_s, 90000, 0, -1, true);
    auto stream = [](int index, Type type, const QString &codec) {
        StreamFacts s;
        s.index = index;
        s.type = type;
        s.codec = codec;
        return s;
    };
    StreamFacts audio = stream(1, Type::Audio, u"mp3"_s);
    audio.sampleRate = 44100;
    audio.channels = 2;
    audio.durationSeconds = 5.0;
    const StreamFacts data = stream(2, Type::Other, u"bin_data"_s);
    // A base rate of 1000 is a time unit and not a picture rate; 25 is the average that has to
    // win. The stream sits at index 3, behind the cover, an audio and a data stream.
    const StreamFacts video = videoStream(3, u"h264"_s, QSize(640, 360), u"yuv420p"_s, 1000, 25, 4.5);
    const StreamFacts secondAudio = stream(4, Type::Audio, u"aac"_s);

    // Cover art is no video: a song with a picture reports no size.
    const SourceInfo song = describeSource(u"mp3"_s, -1, {cover, audio});
    QVERIFY(!song.hasVideo());
    QCOMPARE(song.audioIndex, 1);
    QCOMPARE(song.durationSeconds, 5.0); // the container gave none: the longest stream's
    QVERIFY(rejectionFor(song).isEmpty());
    QVERIFY(!reportLines(song).join(u'\n').contains(u"Resolution:"));

    // The first real video and the first audio; an absurd base rate gives way to the average.
    const SourceInfo film = describeSource(u"mov,mp4,m4a,3gp,3g2,mj2"_s, 6.0, {cover, audio, data, video, secondAudio});
    // The indexes are those of the file, not places among streams of one kind, because -map needs
    // them that way. No audio stream is marked as default, so the first is taken.
    QCOMPARE(film.videoIndex, 3);
    QCOMPARE(film.audioIndex, 1);
    QCOMPARE(QSize(film.width, film.height), QSize(640, 360));
    QCOMPARE(film.frameRate, 25.0);
    QCOMPARE(film.durationSeconds, 6.0);
    QCOMPARE(film.streamCount, 5);

    // A name from the file reaches the report only as a plain word.
    StreamFacts odd = video;
    // A line break in a codec name could start a line of its own in the report, and "Unknown"
    // there would read as a failure. Such a name is replaced by "?".
    odd.codec = u"x\nUnknown"_s;
    QCOMPARE(describeSource(u"flv"_s, 1, {odd}).videoCodec, u"?"_s);
    // A source without streams and one whose video codec has no name are both refused, the second
    // with the word "Unsupported".
    QVERIFY(!rejectionFor(describeSource(u"flv"_s, 1, {}) ).isEmpty());
    StreamFacts nameless = video;
    nameless.codec.clear();
    QVERIFY(rejectionFor(describeSource(u"flv"_s, 1, {nameless})).contains(u"Unsupported"));
}

void TestVidmillArgs::lengthOfASource_data()
{
    // The container's length is used if it is real, then the stream's under the same test. A real
    // length is finite and below a day; 86399.5 passes and 86400 does not.
    QTest::addColumn<double>("container"); // -1: the container states none
    QTest::addColumn<double>("stream");    // the video stream's length, -1: none
    QTest::addColumn<double>("length");    // -1: unknown, and the source is refused

    QTest::newRow("the container's") << 7.6 << 7.5 << 7.6;
    QTest::newRow("a tenth of a second") << 0.1 << -1.0 << 0.1;
    QTest::newRow("none stated: the stream's") << -1.0 << 7.5 << 7.5;
    QTest::newRow("just short of a day") << 86399.5 << -1.0 << 86399.5;
    // A day or more is a broken header, no real length: the stream's counts, else none.
    QTest::newRow("a day") << 86400.0 << -1.0 << -1.0;
    QTest::newRow("a hundred hours, the stream's kept") << 360000.0 << 7.5 << 7.5;
    QTest::newRow("past any whole number") << 1e300 << -1.0 << -1.0;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 7.5 << 7.5;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << -1.0 << -1.0;
    QTest::newRow("a stream of a hundred hours") << -1.0 << 360000.0 << -1.0;
    QTest::newRow("both past any whole number") << 1e300 << 1e300 << -1.0;
}

void TestVidmillArgs::lengthOfASource()
{
    QFETCH(double, container);
    QFETCH(double, stream);
    QFETCH(double, length);
    const SourceInfo info = describeSource(u"flv"_s, container, {videoStream(0, u"h264"_s, QSize(320, 240), u"yuv420p"_s, 25, 25, stream)});
    QCOMPARE(info.durationSeconds, length);
    // An unknown length and the refusal must go together: a source with a length may not be
    // refused for it, and one without must be.
    QCOMPARE(rejectionFor(info).contains(u"Unable to tell the length"), length < 0);
}

// The lines after the classic report, in the forms the app reads.
void TestVidmillArgs::trackReport()
{
    using Type = StreamFacts::Type;
    StreamFacts video = videoStream(0, u"h264"_s, QSize(1920, 1080), u"yuv420p10le"_s, 25, 25, 10);
    video.colourTransfer = u"smpte2084"_s;
    video.colourPrimaries = u"bt2020"_s;
    video.fieldOrder = u"tt"_s;
    // Fills in the fields the track lines print. Audio gets two channels unless a test changes
    // them; other streams have none.
    auto track = [](int index, Type type, const QString &codec, const QString &language, bool isDefault) {
        StreamFacts s;
        s.index = index;
        s.type = type;
        s.codec = codec;
        s.language = language;
        s.isDefault = isDefault;
        s.channels = type == Type::Audio ? 2 : 0;
        return s;
    };
    const StreamFacts english = track(1, Type::Audio, u"aac"_s, u"eng"_s, false);
    StreamFacts german = track(2, Type::Audio, u"ac3"_s, u"ger"_s, true);
    german.channels = 6;
    // Titles stay one word of their line, and one that reads as a failure is left out.
    german.title = u"Deutsch 100% \u00fcbersetzt\n"_s;
    StreamFacts pictures = track(3, Type::Subtitle, u"hdmv_pgs_subtitle"_s, u"fre"_s, false);
    pictures.pictureSubtitle = true;
    pictures.forced = true;
    // The language is not a plain word and is reported as "und". The title holds "Error" and is
    // left out altogether, because the app would take the line for a failure.
    StreamFacts text = track(4, Type::Subtitle, u"subrip"_s, u"Unknown\nError"_s, true);
    text.title = u"Error track"_s;

    const SourceInfo film = describeSource(u"matroska,webm"_s, 10, {video, english, german, pictures, text});
    // The track the file marks as its default is the one converted.
    QCOMPARE(film.audioIndex, 2);
    QCOMPARE(film.channels, 6);
    // Counted from 0 among the subtitle streams: stream 3 is at 0 and stream 4 at 1. This is the
    // number the subtitles filter wants.
    QCOMPARE(film.subtitlePosition(4), 1);
    QVERIFY(film.isHdr() && film.isInterlaced());
    const QStringList lines = trackLines(film, {u"film.srt"_s});
    QCOMPARE(lines, (QStringList{u"Colour: transfer=smpte2084 primaries=bt2020 matrix=unknown"_s,
                                 u"Fields: tt"_s,
                                 u"Audio track: stream=1 language=eng codec=aac channels=2 default=0"_s,
                                 u"Audio track: stream=2 language=ger codec=ac3 channels=6 default=1 title=Deutsch%20100%25%20%C3%BCbersetzt"_s,
                                 u"Subtitle track: stream=3 language=fre kind=picture forced=1 default=0"_s,
                                 u"Subtitle track: stream=4 language=und kind=text forced=0 default=1"_s,
                                 u"Subtitle file: film.srt"_s}));
    QVERIFY(!holdsAlarmWord(lines.join(u'\n')));
    // Without a default mark the first track is converted; the classic lines stay as they were.
    const SourceInfo plain = describeSource(u"matroska,webm"_s, 10, {video, english, track(2, Type::Audio, u"mp3"_s, {}, false)});
    QCOMPARE(plain.audioIndex, 1);
    QCOMPARE(reportLines(plain).constLast(), u"Resolution: 1920x1080"_s);
    // An audio-only source has no picture lines.
    QCOMPARE(trackLines(describeSource(u"mp3"_s, 10, {english})),
             QStringList{u"Audio track: stream=1 language=eng codec=aac channels=2 default=0"_s});

    // The side files share the source's base name; other names and folders are left out.
    QTemporaryDir dir;
    // "film.en.srt" is left out because its name before the last dot is "film.en", not "film". The
    // ending is compared without regard to case, and the name is reported as it is written on
    // disk.
    for (const QString &name : {u"film.mkv"_s, u"film.srt"_s, u"film.ASS"_s, u"film.en.srt"_s, u"other.srt"_s, u"film.txt"_s}) {
        QFile f(dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // A folder with a fitting name is no subtitle file. It can exist beside the file "film.ASS"
    // just on a file system that tells upper and lower case apart.
    QVERIFY(QDir(dir.path()).mkdir(u"film.ass"_s));
    QCOMPARE(subtitleFilesBeside(dir.filePath(u"film.mkv"_s)), (QStringList{u"film.ASS"_s, u"film.srt"_s}));
}

void TestVidmillArgs::fieldOrderFromIdetCounts_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("bottom");
    QTest::addColumn<int>("progressive");
    QTest::addColumn<QString>("order");
    // Interlaced pictures win when they outnumber the progressive ones, and the larger of the two
    // field counts gives the order. A few stray counts, such as 2 and 1 against 26, change
    // nothing; with no counts at all the picture passes as progressive and is not filtered.
    QTest::newRow("top first") << 25 << 1 << 3 << u"tt"_s;
    QTest::newRow("bottom first") << 0 << 20 << 9 << u"bb"_s;
    QTest::newRow("progressive") << 2 << 1 << 26 << u"progressive"_s;
    QTest::newRow("nothing told") << 0 << 0 << 0 << u"progressive"_s;
}

void TestVidmillArgs::fieldOrderFromIdetCounts()
{
    QFETCH(int, top);
    QFETCH(int, bottom);
    QFETCH(int, progressive);
    QFETCH(QString, order);
    QCOMPARE(fieldOrderFromCounts(top, bottom, progressive), order);
}

// The finished file takes its name by a rename that refuses an existing file:
// a file that appeared under the name meanwhile stays, and the next "-1" name is used.
void TestVidmillArgs::finishedFileNeverReplacesAnother_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QString>("wanted");
    QTest::addColumn<QString>("placed");
    QTest::newRow("free") << QStringList{} << QStringLiteral("clip.mp4") << QStringLiteral("clip.mp4");
    QTest::newRow("taken") << QStringList{QStringLiteral("clip.mp4")} << QStringLiteral("clip.mp4") << QStringLiteral("clip-1.mp4");
    // "-1" is added to the name just tried instead of counting up, so the third choice is clip-1-1
    // and not clip-2.
    QTest::newRow("taken twice") << QStringList{QStringLiteral("clip.mp4"), QStringLiteral("clip-1.mp4")}
                                 << QStringLiteral("clip.mp4") << QStringLiteral("clip-1-1.mp4");
    // The slash at the end tells the test to make a folder. A folder blocks a name as much as a
    // file does.
    QTest::newRow("a folder of that name") << QStringList{QStringLiteral("clip.mp4/")} << QStringLiteral("clip.mp4")
                                           << QStringLiteral("clip-1.mp4");
    QTest::newRow("no extension") << QStringList{QStringLiteral("clip")} << QStringLiteral("clip") << QStringLiteral("clip-1");
}

void TestVidmillArgs::finishedFileNeverReplacesAnother()
{
    QFETCH(QStringList, present);
    QFETCH(QString, wanted);
    QFETCH(QString, placed);
    QTemporaryDir dir;
    for (const QString &name : present) {
        if (name.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir(dir.path()).mkdir(name));
            continue;
        }
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("theirs");
    }
    // The temporary file lies in the target folder, so that placing it is a rename within one file
    // system.
    const QString written = dir.filePath(QStringLiteral(".vidmill-1-") + wanted);
    {
        // The block closes the file before it is moved: the content is written out by then, and
        // systems that refuse to rename an open file are satisfied.
        QFile file(written);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ours");
    }
    // The path returned is the name really used; a caller that reported the wanted one could point
    // at somebody else's file.
    QCOMPARE(vidmill::moveIntoPlace(written, dir.filePath(wanted)).path, dir.filePath(placed));
    QVERIFY(!QFileInfo::exists(written));
    QFile ours(dir.filePath(placed));
    QVERIFY(ours.open(QIODevice::ReadOnly));
    // The content shows which file lies there, which the name alone would not: "ours" is under the
    // new name and "theirs" must be untouched below.
    QCOMPARE(ours.readAll(), QByteArray("ours"));
    for (const QString &name : present) {
        QFile theirs(dir.filePath(name));
        // A folder has no content to compare and is passed over; the files that were there first
        // must still read as they were written.
        QVERIFY(name.endsWith(QLatin1Char('/')) || (theirs.open(QIODevice::ReadOnly) && theirs.readAll() == "theirs"));
    }
}

// Starts the tests with a core application and no GUI, so they run without a display. The moc file
// included after it is needed because the Q_OBJECT class is defined in this source file and not in
// a header.
QTEST_GUILESS_MAIN(TestVidmillArgs)
#include "tst_vidmillargs.moc"
