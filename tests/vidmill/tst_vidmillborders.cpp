// vidmill's border finding: reading cropdetect's log, the median of the samples,
// and real runs on clips made here with and without black bars.

#include "tools/vidmill/borders.h"
#include "tools/vidmill/options.h"
#include "tests/common/programfolder.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace vidmill;

namespace {

// Tests border finding at two levels. The first tests hand arguments, a log text and sample lists
// straight to the vidmill functions and compare the results exactly. The later ones let ffmpeg
// generate a source, run the vidmill program on it with -cropdetect and judge the merged output
// text, where bordersNear() allows small deviations. Rows come from the _data slots, and Qt Test
// calls initTestCase() before the first of them, so the program folder is set up by the time a
// tool starts.
bool makeClip(const QString &path, const QString &video, int seconds)
{
    // The source description carries %1 where its length belongs: "testsrc2=s=320x240:r=25:d=%1"
    // with 10 seconds becomes "...d=10".
    QProcess ffmpeg;
    ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                               video.arg(seconds), u"-c:v"_s, u"mpeg4"_s, u"-q:v"_s, u"3"_s, path});
    // The wait is asked first: it is false when ffmpeg could not start or ran over a minute, and
    // the exit code means nothing then.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

QString runVidmill(const QStringList &arguments)
{
    QProcess vidmill;
    // The border line and the error lines must land in one text, whichever stream they are written
    // to.
    vidmill.setProcessChannelMode(QProcess::MergedChannels);
    vidmill.start(qEnvironmentVariable("QEROMUX_APP_DIR") + u"/vidmill"_s, QStringList{QStringLiteral(QEROMUX_TOOL_MARKER)} + arguments);
    // Neither this result nor the exit code is looked at. A run that fails or hangs shows up as a
    // text without the lines the caller looks for.
    vidmill.waitForFinished(60000);
    return QString::fromUtf8(vidmill.readAll());
}

// Whether the border search reported borders (top, left, right, bottom) each within
// two lines of the expected ones.
bool bordersNear(const QString &output, const QList<int> &expected)
{
    // The order top, left, right, bottom is the one the expected lists use; the first such line in
    // the output counts.
    const QRegularExpressionMatch m =
        QRegularExpression(u"Borders: top (\\d+) left (\\d+) right (\\d+) bottom (\\d+)"_s).match(output);
    if (!m.hasMatch())
        return false;
    // captured(0) is the whole match, so number i sits in group i + 1. With 85 expected, 83 to 87
    // pass and 82 fails.
    for (int i = 0; i < 4; ++i) {
        if (std::abs(m.captured(i + 1).toInt() - expected.value(i)) > 2)
            return false;
    }
    return true;
}

} // namespace

class TestVidmillBorders : public QObject
{
    Q_OBJECT

private slots:
    // The tools run from a copy of the program folder that no other test reaches.
    void initTestCase() { QVERIFY(programfolder::useOwn()); }
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // An empty error means that the arguments must parse.
        QTest::addColumn<QString>("error");
        // The blank in the path shows that one list element stays one path.
        QTest::newRow("source only") << QStringList{u"-i"_s, u"/v/a b.flv"_s, u"-cropdetect"_s} << QString();
        QTest::newRow("with an output") << QStringList{u"-i"_s, u"/v/a.flv"_s, u"-cropdetect"_s, u"/o/a.mp4"_s}
                                        << u"Error: -cropdetect writes no file"_s;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const ParseResult parsed = parseArguments(arguments);
        QCOMPARE(parsed.error, error);
        // The request is compared just for rows that parse; the path below is that of the one row
        // without an error.
        if (error.isEmpty()) {
            QCOMPARE(parsed.request.mode, Mode::Borders);
            QCOMPARE(parsed.request.input, u"/v/a b.flv"_s);
        }
    }

    void samples()
    {
        // Two points: the first widens its picture over two frames, the second saw only black.
        const QByteArray log = "[Parsed_cropdetect_0 @ 0x55] x1:10 x2:300 y1:50 y2:180 w:290 h:130 x:10 y:50 pts:1 t:0.04 crop=290:130:10:50\n"
                               "[Parsed_cropdetect_1 @ 0x56] x1:319 x2:0 y1:239 y2:0 w:-318 h:-238 x:0 y:0 pts:1 t:0.04 crop=-318:-238:0:0\n"
                               "frame=    1 fps=0.0 q=-0.0 size=N/A time=00:00:00.04 bitrate=N/A speed=1.25x    "
                               "[Parsed_cropdetect_0 @ 0x55] x1:0 x2:319 y1:40 y2:199 w:320 h:160 x:0 y:40 pts:2 t:0.08 crop=320:160:0:40\n"
                               "[Parsed_cropdetect_2 @ 0x57] x1:4 x2:309 y1:0 y2:239 w:306 h:240 x:4 y:0 pts:2 t:0.08 crop=306:240:4:0\n";
        // The first point takes its wider frame: top 40, left 0, right 320 - 1 - 319 = 0, bottom
        // 240 - 1 - 199 = 40. The third gives left 4 and right 320 - 1 - 309 = 10. The second has
        // x1 beyond x2 and adds no sample. One entry follows a progress report on the same line,
        // so entries must be found in mid-line too.
        QCOMPARE(parseBorderSamples(log, QSize(320, 240)), (QList<Borders>{{40, 0, 0, 40}, {0, 4, 10, 0}}));
        // A log without measurements gives an empty list, not a sample of zero borders, which
        // would count as a vote for "no bars".
        QCOMPARE(parseBorderSamples("Output file is empty, nothing was encoded\n", QSize(320, 240)), QList<Borders>{});
        // One input and one filter per point, each output stopping after a few frames.
        const QStringList args = borderSampleArguments(u"file:/v/a.flv"_s, 1, {30.0, 90.0});
        // Non-square pixels are made square before they are measured.
        QVERIFY(borderSampleArguments(u"file:/v/a.mpg"_s, 0, {5.0}, QSize(1024, 576))
                    .contains(u"[0:0]scale=1024:576,setsar=1,cropdetect=limit=24:round=2:reset=0[s0]"_s));
        // args is the call with two times and stream index 1, hence two inputs and the pads [0:1]
        // and [1:1] below.
        QCOMPARE(args.count(u"-i"_s), 2);
        QVERIFY(args.contains(u"[0:1]cropdetect=limit=24:round=2:reset=0[s0];[1:1]cropdetect=limit=24:round=2:reset=0[s1]"_s));
        // -ss has to stand before its own -i, where ffmpeg applies it to that input as a seek. The
        // slice starts one argument before the time to show this order.
        QCOMPARE(args.mid(args.indexOf(u"90.000"_s) - 1, 4), (QStringList{u"-ss"_s, u"90.000"_s, u"-i"_s, u"file:/v/a.flv"_s}));
    }

    void median()
    {
        // A dark scene widens one sample's borders; the other samples outvote it.
        QList<Borders> samples(9, Borders{40, 0, 0, 40});
        samples << Borders{120, 60, 60, 120};
        // Sorted, the tops are nine times 40 and once 120, so the middle is 40; an average would
        // give 48.
        QCOMPARE(medianBorders(samples), (Borders{40, 0, 0, 40}));
        // Odd values are made even downward; more than the dialog holds is capped.
        QCOMPARE(medianBorders({{41, 3, 1, 2}, {43, 3, 1, 2}, {45, 5, 1, 180}}), (Borders{42, 2, 0, 2}));
        QCOMPARE(medianBorders({{150, 0, 0, 150}}), (Borders{100, 0, 0, 100}));
        // Without samples the answer is zero borders.
        QCOMPARE(medianBorders({}), Borders{});
        QCOMPARE(bordersLine({40, 0, 2, 38}), u"Borders: top 40 left 0 right 2 bottom 38"_s);
    }

    void sampleTimes()
    {
        QCOMPARE(borderSampleTimes(600).size(), 10);
        // 600 s in ten parts of 60 s: 30 and 570 are the middles of the first and the last part.
        QCOMPARE(borderSampleTimes(600).first(), 30.0);
        QCOMPARE(borderSampleTimes(600).last(), 570.0);
        // A negative length still gives one point, at the very start.
        QCOMPARE(borderSampleTimes(-1), QList<double>{0.0});
    }

    void realSources_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QList<int>>("borders");
        // The exact line the output must hold, or empty where being near is enough.
        QTest::addColumn<QString>("line");
        QTest::newRow("40-pixel bars top and bottom") << u"testsrc2=s=320x160:r=25:d=%1,pad=320:240:0:40:black"_s
                                                      << QList<int>{40, 0, 0, 40} << QString();
        // The tolerance of bordersNear() would let a border of 2 pass here, so this row also
        // demands the exact line.
        QTest::newRow("no bars") << u"testsrc2=s=320x240:r=25:d=%1"_s << QList<int>{0, 0, 0, 0}
                                 << u"Borders: top 0 left 0 right 0 bottom 0"_s;
        // 320 - 290 leaves 30 columns, 15 on each side, and the even number below 15 is 14.
        QTest::newRow("bars of odd width are rounded down to even") << u"testsrc2=s=290x240:r=25:d=%1,pad=320:240:15:0:black"_s
                                                                    << QList<int>{0, 14, 14, 0} << QString();
        // A source that fades out: the black samples say nothing, the others count.
        QTest::newRow("black stretch at the end") << u"testsrc2=s=320x200:r=25:d=%1,pad=320:240:0:20:black,fade=out:st=6:d=0.2"_s
                                                  << QList<int>{20, 0, 0, 20} << QString();
    }
    void realSources()
    {
        QFETCH(QString, video);
        QFETCH(QList<int>, borders);
        QFETCH(QString, line);
        QTemporaryDir dir;
        // The blanks show that the path reaches ffmpeg as one argument.
        const QString clip = dir.filePath(u"clip with blanks.mp4"_s);
        QVERIFY(makeClip(clip, video, 10));
        const QString output = runVidmill({u"-i"_s, clip, u"-cropdetect"_s});
        QVERIFY2(bordersNear(output, borders), qPrintable(output));
        if (!line.isEmpty())
            QVERIFY(output.contains(line));
        // Borders alone are not enough: a run that also reports an error fails.
        QVERIFY(!output.contains(u"Error"_s));
    }

    // Borders are measured on the picture as it is shown, the margins the user gets.
    void shownSources_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("turn"); // rotation written on the stream, or empty
        QTest::addColumn<QList<int>>("borders");
        // 240 columns placed at 40 of 320 leave 40 black on either side; after a quarter turn
        // these bars lie above and below.
        QTest::newRow("side bars of a stored picture turned a quarter: top and bottom")
            << u"testsrc2=s=240x180:r=25:d=%1,pad=320:180:40:0:black"_s << u"90"_s << QList<int>{40, 0, 0, 40};
        // 60 stored columns are shown 60 * 64 / 45 = 85.3 wide, and the whole picture 720 * 64 /
        // 45 = 1024.
        QTest::newRow("side bars of 60 stored pixels of 64:45: 85 shown")
            << u"testsrc2=s=600x576:r=25:d=%1,pad=720:576:60:0:black,setsar=64/45"_s << QString() << QList<int>{0, 85, 85, 0};
    }
    void shownSources()
    {
        QFETCH(QString, video);
        QFETCH(QString, turn);
        QFETCH(QList<int>, borders);
        QTemporaryDir dir;
        QString clip = dir.filePath(u"stored.mp4"_s);
        QVERIFY(makeClip(clip, video, 10));
        // The rotation is added in a second pass that copies the streams, so the stored pixels
        // keep their side bars and just the tag says how to show them.
        if (!turn.isEmpty()) {
            QProcess ffmpeg;
            const QString turned = dir.filePath(u"turned.mp4"_s);
            ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-i"_s, clip, u"-c"_s, u"copy"_s,
                                       u"-metadata:s:v:0"_s, u"rotate="_s + turn, turned});
            QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);
            clip = turned;
        }
        const QString output = runVidmill({u"-i"_s, clip, u"-cropdetect"_s});
        QVERIFY2(bordersNear(output, borders), qPrintable(output));
    }

    void sourceWithoutPicture()
    {
        QTemporaryDir dir;
        const QString clip = dir.filePath(u"tone.mp3"_s);
        QProcess ffmpeg;
        // A tone alone gives a file without a video stream.
        ffmpeg.start(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=d=2"_s, clip});
        QVERIFY(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        const QString output = runVidmill({u"-i"_s, clip, u"-cropdetect"_s});
        QVERIFY2(output.contains(u"Error: Unable to find borders"_s), qPrintable(output));
        // The failed search must not print a border line beside its error.
        QVERIFY(!output.contains(u"Borders:"_s));
    }
};

// The tests need no window system, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestVidmillBorders)
#include "tst_vidmillborders.moc"
