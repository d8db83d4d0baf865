// Sources as people have them, through the app's own probe, borders search and command
// line and the real vidmill: phone clips turned a quarter or a half, DVD video of
// non-square pixels, a letterbox cut by Auto in each zoom mode, lengths that are not
// whole seconds and MPEG program streams that do not start at 0. The files written
// are checked with ffprobe and cropdetect.

#include "convert/encodercommand.h"
#include "dialogs/cropsettings.h"
#include "jobs/sourceadder.h"
#include "platform/processes.h"
#include "tests/common/sequentialadd.h"
#include "tests/common/shownpicture.h"
#include "tests/common/programfolder.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace qeromux;
using namespace shownpicture;

class TestSourceShapes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void convertedAsShown_data();
    void convertedAsShown();

private:
    QTemporaryDir m_dir;
    QString m_appDir;
};

void TestSourceShapes::initTestCase()
{
    QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
    QVERIFY(m_dir.isValid());
    m_appDir = qEnvironmentVariable("QEROMUX_APP_DIR");
    QVERIFY(QFileInfo(m_appDir + u"/vidmill"_s).isExecutable());
    const QString d = m_dir.path() + u'/';
    for (int rotation : {90, 180, 270})
        QVERIFY(makeTurned(d + u"phone%1.mp4"_s.arg(rotation), d + u"stored%1.mp4"_s.arg(rotation), rotation));
    // DVD video: 720x576 stored, shown 16:9 or 4:3, in a program stream that starts at 0.5 s.
    QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, bandedPicture(720, 576) + u",setsar=64/45"_s, u"-c:v"_s,
                    u"mpeg2video"_s, u"-q:v"_s, u"3"_s, u"-f"_s, u"vob"_s, d + u"wide.mpg"_s}));
    QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, bandedPicture(720, 576) + u",setsar=16/15"_s, u"-c:v"_s,
                    u"mpeg2video"_s, u"-q:v"_s, u"3"_s, u"-f"_s, u"vob"_s, d + u"standard.mpg"_s}));
    // A 5:4 picture of square pixels (720x576 as some cameras and screen grabs write it).
    QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, bandedPicture(720, 576), u"-c:v"_s, u"mpeg4"_s, u"-q:v"_s, u"3"_s,
                    d + u"square54.mp4"_s}));
    // A 16:9 picture between black bars of 60 lines in a 640x480 frame.
    QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, bandedPicture(640, 360, u"10"_s) + u",pad=640:480:0:60:black"_s,
                    u"-c:v"_s, u"mpeg4"_s, u"-q:v"_s, u"2"_s, d + u"letterbox.mp4"_s}));
    // 7.6 s whose brightness rises with time, so a picture tells its second.
    const QString ramp = u"color=c=black:s=320x240:r=25:d=7.6,geq=lum='60+20*T':cb=128:cr=128"_s;
    QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, ramp, u"-c:v"_s, u"mpeg4"_s, u"-q:v"_s, u"2"_s, d + u"ramp.mp4"_s}));
    QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, ramp, u"-c:v"_s, u"mpeg2video"_s, u"-q:v"_s, u"2"_s, u"-f"_s, u"vob"_s,
                    d + u"ramp.mpg"_s}));
    // A download cut off part way: its header still states 7.6 s.
    QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, ramp, u"-c:v"_s, u"flv"_s, u"-q:v"_s, u"2"_s, d + u"ramp.flv"_s}));
    QFile whole(d + u"ramp.flv"_s);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QFile cut(d + u"cut.flv"_s);
    QVERIFY(cut.open(QIODevice::WriteOnly));
    cut.write(whole.read(whole.size() * 6 / 10));
}

void TestSourceShapes::convertedAsShown_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("shown");       // the probe's "Resolution:"
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("autoCrop");
    QTest::addColumn<QString>("trim");      // start and length, or empty
    QTest::addColumn<QSize>("picture");     // the picture inside the 320x240 frame
    QTest::addColumn<double>("seconds");   // below 0: up to the source's last picture
    QTest::addColumn<double>("firstSecond"); // the source second of the first picture (ramps), or -1
    QTest::addColumn<QSize>("frame");        // the profile's frame, which the file has exactly

    const QSize portrait(136, 240);
    const QSize wide(320, 180);
    const QSize full(320, 240);
    QTest::newRow("phone turned 90: portrait, pillarboxed") << u"phone90.mp4"_s << QSize(180, 320) << 1 << false << QString() << portrait << 3.0 << -1.0 << full;
    QTest::newRow("phone turned 180: upright") << u"phone180.mp4"_s << QSize(320, 180) << 1 << false << QString() << wide << 3.0 << -1.0 << full;
    QTest::newRow("phone turned 270: portrait, pillarboxed") << u"phone270.mp4"_s << QSize(180, 320) << 1 << false << QString() << portrait << 3.0 << -1.0 << full;
    QTest::newRow("DVD of 64:45 pixels: 16:9, letterboxed") << u"wide.mpg"_s << QSize(1024, 576) << 1 << false << QString() << wide << 3.0 << -1.0 << full;
    QTest::newRow("DVD of 16:15 pixels: 4:3, the whole frame") << u"standard.mpg"_s << QSize(768, 576) << 1 << false << QString() << full << 3.0 << -1.0 << full;
    QTest::newRow("letterbox, Auto, Full Screen: stretched to the frame") << u"letterbox.mp4"_s << QSize(640, 480) << 0 << true << QString() << full << 10.0 << -1.0 << full;
    QTest::newRow("letterbox, Auto, Keep Original: the 16:9 left") << u"letterbox.mp4"_s << QSize(640, 480) << 1 << true << QString() << wide << 10.0 << -1.0 << full;
    QTest::newRow("letterbox, Auto, 16:9") << u"letterbox.mp4"_s << QSize(640, 480) << 2 << true << QString() << wide << 10.0 << -1.0 << full;
    QTest::newRow("letterbox, Auto, 4:3") << u"letterbox.mp4"_s << QSize(640, 480) << 3 << true << QString() << full << 10.0 << -1.0 << full;
    QTest::newRow("7.6 s untrimmed: to the last picture") << u"ramp.mp4"_s << QSize(320, 240) << 1 << false << QString() << full << 7.6 << 0.0 << full;
    QTest::newRow("7.6 s trimmed to 2-5: exact") << u"ramp.mp4"_s << QSize(320, 240) << 1 << false << u"00:00:02 00:00:03"_s << full << 3.0 << 2.0 << full;
    QTest::newRow("7.6 s from 2 s to the end") << u"ramp.mp4"_s << QSize(320, 240) << 1 << false << u"00:00:02 00:00:05"_s << full << 5.6 << 2.0 << full;
    QTest::newRow("program stream from 0.5 s, untrimmed") << u"ramp.mpg"_s << QSize(320, 240) << 1 << false << QString() << full << 7.6 << 0.0 << full;
    QTest::newRow("cut download: to the end of its data") << u"cut.flv"_s << QSize(320, 240) << 1 << false << QString() << full << -1.0 << 0.0 << full;
    QTest::newRow("program stream from 0.5 s, trimmed to 2-5") << u"ramp.mpg"_s << QSize(320, 240) << 1 << false << u"00:00:02 00:00:03"_s << full << 3.0 << 2.0 << full;
    // Pads made even are taken from the picture, never added to the frame.
    QTest::newRow("5:4 at 640x360: pillarboxed") << u"square54.mp4"_s << QSize(720, 576) << 1 << false << QString() << QSize(5, 4) << 3.0 << -1.0 << QSize(640, 360);
    QTest::newRow("5:4 at 480x320: pillarboxed") << u"square54.mp4"_s << QSize(720, 576) << 1 << false << QString() << QSize(5, 4) << 3.0 << -1.0 << QSize(480, 320);
    QTest::newRow("portrait at 640x360: pillarboxed") << u"phone90.mp4"_s << QSize(180, 320) << 1 << false << QString() << QSize(9, 16) << 3.0 << -1.0 << QSize(640, 360);
    QTest::newRow("portrait at 480x320: pillarboxed") << u"phone90.mp4"_s << QSize(180, 320) << 1 << false << QString() << QSize(9, 16) << 3.0 << -1.0 << QSize(480, 320);
    QTest::newRow("5:4 at 320x240: pillarboxed") << u"square54.mp4"_s << QSize(720, 576) << 1 << false << QString() << QSize(5, 4) << 3.0 << -1.0 << QSize(320, 240);
    QTest::newRow("portrait at 640x480: pillarboxed") << u"phone90.mp4"_s << QSize(180, 320) << 1 << false << QString() << QSize(9, 16) << 3.0 << -1.0 << QSize(640, 480);
    QTest::newRow("16:9 DVD at 480x320: letterboxed") << u"wide.mpg"_s << QSize(1024, 576) << 1 << false << QString() << QSize(16, 9) << 3.0 << -1.0 << QSize(480, 320);
}

void TestSourceShapes::convertedAsShown()
{
    QFETCH(QString, file);
    QFETCH(QSize, shown);
    QFETCH(int, zoom);
    QFETCH(bool, autoCrop);
    QFETCH(QString, trim);
    QFETCH(QSize, picture);
    QFETCH(double, seconds);
    QFETCH(double, firstSecond);
    QFETCH(QSize, frame);

    // The add, as the main window does it, with the iPod profile.
    AddContext context;
    context.appDir = m_appDir;
    context.scratchPath = m_dir.filePath(u"inadd.wmv"_s);
    context.profileName = u"iPod MPEG-4 320x240 (*.mp4)"_s;
    context.files = {m_appDir, m_appDir + u"/Config/config.ini"_s, m_dir.filePath(u"userprofile.ini"_s)};
    const QString outDir = m_dir.filePath(u"out"_s);
    QVERIFY(QDir().mkpath(outDir));
    context.destinationFolder = [outDir] { return outDir; };
    QStringList problems;
    const AddReports reports{[&](const AddFailure &f) { problems << addFailuresText({f}); }, [](const QString &) {}};
    JobListModel jobs;
    const int row = addSourceNow(m_dir.filePath(file), context, jobs, reports);
    QVERIFY2(row >= 0, qPrintable(problems.join(u'\n')));
    TStartRecord job = jobs.record(row); // the conversion below is built from this copy
    QCOMPARE(QSize(job.srcWidth, job.srcHeight), shown);
    QCOMPARE(job.videoSize.text(), u"320*240"_s);
    job.videoSize = u"%1*%2"_s.arg(frame.width()).arg(frame.height()); // another profile's frame

    CropSettings settings = cropSettingsOf(job);
    settings.zoomMode = zoom;
    if (autoCrop) {
        QStringList words = platform::splitCommandLine(bordersCommandLine(job.sourcePath));
        words.removeFirst();
        const QString report = QString::fromUtf8(run(m_appDir + u"/vidmill"_s, words));
        const std::optional<CropSettings> found = parseBordersReport(report, zoom);
        QVERIFY2(found, qPrintable(report));
        QCOMPARE(*found, (CropSettings{zoom, 60, 0, 0, 60}));
        settings = *found;
    }
    storeCropSettings(job, settings);
    if (!trim.isEmpty()) {
        job.startTime = trim.section(u' ', 0, 0);
        job.selLength = trim.section(u' ', 1, 1);
    }

    const EncoderCommand command = composeEncoderCommand(job, [](const QString &path) { return QFileInfo::exists(path); });
    QStringList words = platform::splitCommandLine(command.commandLine);
    words.removeFirst();
    const QString log = QString::fromUtf8(run(m_appDir + u"/vidmill"_s, words));
    QVERIFY2(log.contains(u"global"_s), qPrintable(command.commandLine + u'\n' + log));

    if (seconds < 0)
        seconds = lastPictureEnd(job.sourcePath);
    const Written out = examine(job.destPath);
    const QString about = command.commandLine + u'\n' + describe(out);
    // The profile's frame, square pixels, nothing left for a player to turn.
    QVERIFY2(out.frame == frame, qPrintable(about));
    QVERIFY2(out.sampleAspect == u"1:1"_s, qPrintable(about));
    QVERIFY2(!out.turnedOnPlay, qPrintable(about));
    // The picture has the shape it is shown at, within 5 %, centred in its borders.
    const double shape = double(out.picture.width()) / out.picture.height();
    const double meant = double(picture.width()) / picture.height();
    QVERIFY2(qAbs(shape / meant - 1) < 0.05, qPrintable(about));
    QVERIFY2(qAbs(out.picture.center().x() - out.frame.width() / 2) <= 3 && qAbs(out.picture.center().y() - out.frame.height() / 2) <= 3,
             qPrintable(about));
    QVERIFY2(qAbs(out.seconds - seconds) < 0.15, qPrintable(about));

    QVERIFY2(!out.middle.isNull() && !out.first.isNull(), qPrintable(about));
    if (firstSecond < 0) {
        QVERIFY2(bandOnTop(out), qPrintable(about));
    } else {
        // The first picture is the one of the selection's first second.
        const double level = qGray(out.first.pixel(out.picture.center()));
        const double expected = (60 + 20 * firstSecond - 16) * 255 / 219; // limited-range luma as RGB
        QVERIFY2(qAbs(level - expected) < 12, qPrintable(about + u"\nfirst picture %1, meant %2"_s.arg(level).arg(expected)));
    }
    QFile::remove(job.destPath);
}

QTEST_GUILESS_MAIN(TestSourceShapes)
#include "tst_sourceshapes.moc"
