// vidmill as the app runs it: the real program over the real ffmpeg, on clips generated here.

#include "platform/processes.h"
#include "tests/common/placementshim.h"
#include "tests/common/programfolder.h"
#include "tests/common/vidmillprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// Runs the vidmill program on generated clips and judges it from outside, by exit code, printed
// lines and the files it leaves. initTestCase() makes the sources once in a shared temporary
// folder; the tests then build command lines with conversion(), run them through vidmill() or
// vidmillLine(), and measure results with ffprobe, decoded gray pictures or the bytes of the file.
// Output names recur between rows, so a test clears its output name before converting to it. The
// process helpers at the top read /proc, which ties that part to Linux.
const QStringList rejectionWords{u"Unknown"_s, u"no such file"_s, u"Incorrect"_s, u"no file"_s,
                                 u"Unable"_s, u"Unsupported"_s};
// Matching is case-sensitive, which is why "Incorrect" and "incorrect" both stand here.
const QStringList errorWords{u"Unknown"_s, u"Incorrect"_s, u"incorrect"_s, u"no file"_s,
                             u"Unable"_s, u"Could not"_s, u"Error"_s};

// Finds the words anywhere in the text, inside longer words too; an empty list gives false.
bool holdsAny(const QString &text, const QStringList &words)
{
    for (const QString &w : words) {
        if (text.contains(w))
            return true;
    }
    return false;
}

using vidmillprocess::ffmpeg;
using vidmillprocess::Run;
using vidmillprocess::runProgram;

using vidmillprocess::grayPicture;
using vidmillprocess::Picture;

// Decodes the sound through volumedetect into the null output and reads the average from the log,
// which ffmpeg writes to standard error. The result is in dB; -1000 stands for silence and also
// for a log without the line.
double meanVolume(const QString &path)
{
    QProcess p;
    p.start(u"ffmpeg"_s, {u"-hide_banner"_s, u"-i"_s, path, u"-af"_s, u"volumedetect"_s, u"-vn"_s,
                          u"-f"_s, u"null"_s, u"-"_s});
    p.waitForFinished(60000);
    const QString log = QString::fromUtf8(p.readAllStandardError());
    // The letters i, n and f are in the character class so that "-inf", the value for pure
    // silence, matches as well.
    const QRegularExpressionMatch m = QRegularExpression(u"mean_volume: (-?[0-9.inf]+) dB"_s).match(log);
    if (!m.hasMatch())
        return -1000;
    return m.captured(1) == u"-inf" ? -1000 : m.captured(1).toDouble();
}

// Output that is not JSON gives an empty object. Its fields then read as 0 or empty text, so the
// comparisons of the callers fail instead of crashing.
QJsonObject probeJson(const QString &path)
{
    return QJsonDocument::fromJson(runProgram(u"ffprobe"_s,
        {u"-v"_s, u"error"_s, u"-show_entries"_s,
         u"format=duration:stream=codec_type,codec_name,profile,level,pix_fmt,width,height"_s,
         u"-of"_s, u"json"_s, path})).object();
}

// The top-level boxes of an MP4 file in order.
QStringList mp4Boxes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList boxes;
    qint64 at = 0;
    // A box header takes at least 8 bytes: four for the size, four for the type.
    while (at + 8 <= f.size()) {
        f.seek(at);
        // 16 bytes also cover the long size that may follow the type.
        const QByteArray head = f.read(16);
        quint64 size = qFromBigEndian<quint32>(head.constData());
        // A size of 1 says that the real size is the 64-bit number after the type.
        if (size == 1)
            size = qFromBigEndian<quint64>(head.constData() + 8);
        boxes << QString::fromLatin1(head.mid(4, 4));
        // Size 0 means that the box reaches to the end of the file. Going on would leave the
        // position where it is and repeat the loop forever; the box itself is already listed.
        if (size < 8)
            break;
        // The size includes the header: after a 32-byte box at 0 the next one starts at 32.
        at += qint64(size);
    }
    return boxes;
}

// The processes whose parent is `pid`, from the fourth field of /proc/N/stat.
QStringList childrenOf(qint64 pid)
{
    QStringList children;
    const QStringList entries = QDir(u"/proc"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile stat(u"/proc/"_s + entry + u"/stat"_s);
        // Many entries of /proc are not processes and have no such file, and a process may end
        // between the listing and this open; both are passed over.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        // The program name stands in parentheses and may hold blanks or parentheses itself, so
        // splitting starts after the last ")". From "812 (my prog) S 640 ..." this leaves "S",
        // "640", and the parent is at index 1.
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children << entry;
    }
    return children;
}

} // namespace

// The clips are made once and then just read; the tests write their outputs beside them in the
// same folder. Qt Test creates one object for the whole run, so the paths set in initTestCase()
// stay valid for the later slots.
class TestVidmillRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void markerIsRequired_data();
    void markerIsRequired();
    void probeReport_data();
    void probeReport();
    void workedExample();
    void pictureSpots_data();
    void pictureSpots();
    void volume_data();
    void volume();
    void trimStartsAtTheRightPicture();
    void devicePlayable_data();
    void devicePlayable();
    void qualityLevelsGiveDifferentSizes();
    void failureSaysErrorAndLeavesNoFile_data();
    void failureSaysErrorAndLeavesNoFile();
    void placedWithoutNoReplaceRename_data();
    void placedWithoutNoReplaceRename();
    void snapshot();
    void killedVidmillLeavesNoEncoderAndNoFile();

private:
    // Hands the arguments over as they are. The caller supplies the marker, so markerIsRequired()
    // can leave it out or spoil it. The environment holds NAME=value entries for this one run.
    Run vidmill(const QStringList &args, const QStringList &environment = {})
    {
        return vidmillprocess::vidmill(m_vidmill, args, environment);
    }
    Run vidmillLine(const QString &afterMarker) // split as the app's command line is
    {
        return vidmillprocess::vidmillLine(m_vidmill, afterMarker);
    }
    // Both paths are quoted so that blanks in them survive the splitting of the line. The three
    // texts are filled in with one arg() call, so a "%1" inside a path would not be replaced
    // again.
    QString conversion(const QString &source, const QString &options, const QString &output) const
    {
        return u" -y -i \"%1\"  %2   \"%3\""_s.arg(source, options, output);
    }

    // Deletes itself with the clips and outputs in it when the test object goes.
    QTemporaryDir m_dir;
    QString m_vidmill;
    QString m_clip;     // 640x360 FLV, flv1 + mp3, 10 s
    QString m_geometry; // 640x360 white with a black top-left block, 2 s
    QString m_ramp;     // 320x240 MP4 whose brightness rises with time, 10 s
    QString m_long;     // 320x240 FLV, 30 s
};

void TestVidmillRun::initTestCase()
{
    QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
    QVERIFY(m_dir.isValid());
    m_vidmill = qEnvironmentVariable("QEROMUX_APP_DIR") + u"/vidmill"_s;
    // A failure here makes Qt Test skip the test functions, so a program that is not there is
    // reported once, with its path.
    QVERIFY2(QFileInfo(m_vidmill).isExecutable(), qPrintable(m_vidmill));

    const QString d = m_dir.path() + u'/';
    m_clip = d + u"clip.flv"_s;
    m_geometry = d + u"geometry.flv"_s;
    m_ramp = d + u"ramp.mp4"_s;
    m_long = d + u"long.flv"_s;
    // The 640x360 size and the 10 s length are what the FLV rows of probeReport_data() expect.
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=640x360:r=25:d=10"_s, u"-f"_s, u"lavfi"_s,
            u"-i"_s, u"sine=f=440:d=10"_s, u"-c:v"_s, u"flv"_s, u"-c:a"_s, u"libmp3lame"_s,
            u"-ar"_s, u"44100"_s, m_clip});
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"color=c=white:s=640x360:r=25:d=2,drawbox=x=0:y=0:w=160:h=90:color=black:t=fill"_s,
            u"-c:v"_s, u"flv"_s, u"-q:v"_s, u"2"_s, m_geometry});
    // The luma is 16 + 20 * T: 96 at 4 s, 116 at 5 s, and just under 216 at the end, still below
    // the video white of 235. The brightness of a picture therefore tells its time over the whole
    // clip.
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"color=c=black:s=320x240:r=25:d=10,geq=lum='16+20*T':cb=128:cr=128"_s, u"-f"_s,
            u"lavfi"_s, u"-i"_s, u"sine=f=1000:d=10"_s, u"-c:v"_s, u"mpeg4"_s, u"-q:v"_s, u"2"_s,
            u"-c:a"_s, u"aac"_s, m_ramp});
    // Long enough that the conversion in the kill test is still running when vidmill is killed.
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=320x240:r=25:d=30"_s, u"-f"_s, u"lavfi"_s,
            u"-i"_s, u"sine=d=30"_s, u"-c:v"_s, u"flv"_s, u"-c:a"_s, u"libmp3lame"_s, m_long});
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=320x240:r=25:d=4"_s, u"-f"_s, u"lavfi"_s,
            u"-i"_s, u"sine=d=4"_s, u"-c:v"_s, u"libx264"_s, u"-c:a"_s, u"aac"_s, d + u"clip.mp4"_s});
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=d=5"_s, u"-c:a"_s, u"libmp3lame"_s, d + u"tone.mp3"_s});
    // A song with its cover picture, and a film with one beside its video.
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=300x300:d=1"_s, u"-frames:v"_s, u"1"_s, d + u"cover.png"_s});
    // attached_pic marks the picture as a cover, so the file counts as sound alone although it has
    // a video stream.
    ffmpeg({u"-i"_s, d + u"tone.mp3"_s, u"-i"_s, d + u"cover.png"_s, u"-map"_s, u"0"_s, u"-map"_s, u"1"_s,
            u"-c:a"_s, u"copy"_s, u"-c:v"_s, u"mjpeg"_s, u"-disposition:v"_s, u"attached_pic"_s, d + u"song.mp3"_s});
    // The cover is mapped first and becomes stream 0. Taking the first video stream would report
    // 300x300 instead of the film's 320x240.
    ffmpeg({u"-i"_s, d + u"clip.mp4"_s, u"-i"_s, d + u"cover.png"_s, u"-map"_s, u"1"_s, u"-map"_s, u"0"_s,
            u"-c"_s, u"copy"_s, u"-c:v:0"_s, u"png"_s, u"-disposition:v:0"_s, u"attached_pic"_s, d + u"covered.mp4"_s});

    QFile clip(m_clip);
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray data = clip.readAll();
    auto write = [&d](const QString &name, const QByteArray &bytes) {
        QFile f(d + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The first 2000 bytes keep the start of the FLV file but no complete picture.
    write(u"cut.flv"_s, data.left(2000));
    // A subtitle that ends before it starts makes the file state a length of weeks.
    write(u"backwards.srt"_s, "1\n00:00:09,000 --> 00:00:03,000\nX\n");
    // The cue runs from 9 s back to 3 s, a negative length, beside 4 s of video.
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=320x240:r=25:d=4"_s, u"-i"_s, d + u"backwards.srt"_s, u"-map"_s,
            u"0"_s, u"-map"_s, u"1"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-c:s"_s, u"srt"_s,
            d + u"weeks.mkv"_s});
    // Half the bytes, not half the time: the start of the file and uneven picture sizes shift the
    // cut, so the row accepts 2 to 7 seconds.
    write(u"half.flv"_s, data.left(data.size() / 2));
    write(u"text.flv"_s, "This is a letter, not a video.\n");
    // Whole data under a difficult name, so a failure in that row points to the handling of the
    // name.
    write(u"my clip \"quoted\" Ünïcødé.flv"_s, data);
    // A folder whose name looks like a video file.
    QVERIFY(QDir(d).mkdir(u"folder.flv"_s));
}

void TestVidmillRun::markerIsRequired_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList{};
    QTest::newRow("options without the marker") << QStringList{u"-y"_s, u"-i"_s, m_clip};
    // A wrong first argument must be refused even when the rest is a usable command.
    QTest::newRow("another marker") << QStringList{u"abc"_s, u"-i"_s, m_clip};
    // The marker is compared with regard to case.
    QTest::newRow("marker in other case") << QStringList{QString::fromLatin1(QEROMUX_TOOL_MARKER).toUpper(), u"-i"_s, m_clip};
}

void TestVidmillRun::markerIsRequired()
{
    QFETCH(QStringList, args);
    const Run run = vidmill(args);
    // 2 sets a refused call apart from the 1 that unusable files and failed conversions give.
    QCOMPARE(run.exitCode, 2);
    // The refusal is a single line, with no report or usage text around it.
    QCOMPARE(run.lines().size(), 1);
    QVERIFY(run.text.contains(u"Error"));
}

void TestVidmillRun::probeReport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("duration");   // pattern of the 8 characters after "Duration: "
    QTest::addColumn<QString>("resolution"); // the 9 characters after "Resolution: ", or empty
    QTest::addColumn<QString>("rejection");  // the word expected for an unusable file

    // Width and height are padded to four places each, so "640x360" is expected as " 640x 360",
    // nine characters.
    QTest::newRow("FLV") << u"clip.flv"_s << u"00:00:10"_s << u" 640x 360"_s << QString();
    QTest::newRow("MP4") << u"clip.mp4"_s << u"00:00:04"_s << u" 320x 240"_s << QString();
    QTest::newRow("audio only") << u"tone.mp3"_s << u"00:00:05"_s << QString() << QString();
    // The cover must not be reported as a picture size, so this row expects what the plain tone
    // does.
    QTest::newRow("song with cover art") << u"song.mp3"_s << u"00:00:05"_s << QString() << QString();
    QTest::newRow("film with cover art") << u"covered.mp4"_s << u"00:00:04"_s << u" 320x 240"_s << QString();
    QTest::newRow("blanks, quotes, non-ASCII") << u"my clip \"quoted\" Ünïcødé.flv"_s << u"00:00:10"_s
                                               << u" 640x 360"_s << QString();
    QTest::newRow("cut in the middle: its real length")
        << u"half.flv"_s << u"00:00:0[2-7]"_s << u" 640x 360"_s << QString();
    // The 4 s of pictures count, not the stated length; 3 is accepted too, for a length just short
    // of 4 s.
    QTest::newRow("stating weeks: the length of its data") << u"weeks.mkv"_s << u"00:00:0[34]"_s << u" 320x 240"_s << QString();
    // From here on the rows name a rejection word; duration and resolution stay empty because
    // probeReport() returns before it reads them.
    QTest::newRow("cut before the first picture") << u"cut.flv"_s << QString() << QString() << u"Incorrect"_s;
    QTest::newRow("text named .flv") << u"text.flv"_s << QString() << QString() << u"Unknown"_s;
    QTest::newRow("missing") << u"gone.flv"_s << QString() << QString() << u"no such file"_s;
    QTest::newRow("a folder") << u"folder.flv"_s << QString() << QString() << u"Unable"_s;
}

void TestVidmillRun::probeReport()
{
    QFETCH(QString, file);
    QFETCH(QString, duration);
    QFETCH(QString, resolution);
    QFETCH(QString, rejection);

    // The scratch output lies in a folder that does not exist: the probe does not need it.
    const QString scratch = m_dir.path() + u"/no cache/inadd.wmv"_s;
    // The probe is an ordinary conversion call with a length of 0.001 s, and the report printed on
    // the way is what counts.
    const Run run = vidmill({QString::fromLatin1(QEROMUX_TOOL_MARKER), u"-y"_s, u"-i"_s,
                             m_dir.path() + u'/' + file, u"-t"_s, u"0.001"_s, scratch});
    QVERIFY(!QFile::exists(scratch));
    if (!rejection.isEmpty()) {
        QVERIFY2(run.text.contains(rejection), qPrintable(run.text));
        // An unusable file must not get a length as well, or the text would contradict itself.
        QVERIFY(!run.text.contains(u"Duration:"));
        QCOMPARE(run.exitCode, 1);
        return;
    }
    QCOMPARE(run.exitCode, 0);
    // None of the words that mark an unusable file may appear in the report of a good one.
    QVERIFY2(!holdsAny(run.text, rejectionWords), qPrintable(run.text));
    const qsizetype p = run.text.indexOf(u"Duration:"_s);
    QVERIFY(p >= 0);
    // "Duration:" and the blank after it take 10 characters, and the next 8 are the time. The
    // pattern is anchored, so all 8 must match it.
    QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(duration)).match(run.text.mid(p + 10, 8)).hasMatch(),
             qPrintable(run.text));
    const qsizetype q = run.text.indexOf(u"Resolution:"_s);
    // A source without a film picture has no Resolution line at all, rather than one with zeros.
    if (resolution.isEmpty()) {
        QCOMPARE(q, -1);
    } else {
        QVERIFY(q >= 0);
        // "Resolution:" has 11 characters; the 10 after it are a blank and the nine padded ones.
        QCOMPARE(run.text.mid(q + 11, 10), u" "_s + resolution);
    }
}

void TestVidmillRun::workedExample()
{
    const QString out = m_dir.path() + u"/worked.mp4"_s;
    QFile::remove(out); // each row writes anew: vidmill never replaces a file
    // The borders are added to the scaled size: 180 + 30 + 30 gives an output 240 high. The 90 s
    // asked for exceed the 2 s of the source, so the conversion has to end with the source.
    const Run run = vidmillLine(conversion(m_geometry,
        u" -ss  00:00:00  -t  00:01:30  -vcodec  mpeg4  -b 1200k  -acodec  libfaac  -ac  2  -ar  44100 -ab 128k  -qscale 6 -threads 3  -padtop 30  -padbottom 30  -s 320*180   -vol  100"_s,
        out));
    QCOMPARE(run.exitCode, 0);

    // Progress lines: whole seconds that never go back, in the shape the app cuts out.
    static const QRegularExpression progress(u"time=([0-9]+)\\.[0-9]{2} bitrate="_s);
    // Starts below zero so that a first line with time=0 passes the comparison.
    int last = -1;
    int progressLines = 0;
    for (const QString &line : run.lines()) {
        const QRegularExpressionMatch m = progress.match(line);
        if (!m.hasMatch())
            continue;
        ++progressLines;
        // Equal seconds may repeat, since several lines can fall into one second.
        QVERIFY(m.captured(1).toInt() >= last);
        last = m.captured(1).toInt();
    }
    QVERIFY(progressLines >= 1);
    QVERIFY(last >= 1 && last <= 2); // the whole source: 2 s
    // The word marks a finished conversion: it must appear once, on the last line, and
    // failureSaysErrorAndLeavesNoFile() requires that failed runs never print it.
    QCOMPARE(run.text.count(u"global"_s), 1);
    QVERIFY(run.lines().constLast().contains(u"global"));
    QVERIFY2(!holdsAny(run.text, errorWords), qPrintable(run.text));

    const Picture picture = grayPicture(out, 1.0);
    QCOMPARE(QSize(picture.width, picture.height), QSize(320, 240));
    // Tests 28 of the 30 border lines, because lossy coding blurs the edge towards the picture.
    // The bottom strip starts at 212 instead of 210 for the same reason.
    QVERIFY2(picture.mean(QRect(0, 0, 320, 28)) < 20, "top border is not black");
    QVERIFY2(picture.mean(QRect(0, 212, 320, 28)) < 20, "bottom border is not black");
    QVERIFY2(picture.mean(QRect(100, 40, 220, 160)) > 225, "the picture is missing between the borders");
    // The temporary files have names starting with a dot, so the listing has to ask for hidden
    // ones.
    QVERIFY(!QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).join(u' ').contains(u".vidmill-"));
}

void TestVidmillRun::pictureSpots_data()
{
    QTest::addColumn<QString>("options");
    QTest::addColumn<QRect>("area"); // in the 320 x 240 output
    QTest::addColumn<bool>("dark");

    // The source is white with a black block in its top-left 160 x 90 pixels.
    QTest::newRow("no crop: the block shows in the top-left corner")
        << u"-s 320*240"_s << QRect(0, 0, 70, 50) << true;
    // Without its left 160 columns the source is white throughout, so the same corner turns
    // bright.
    QTest::newRow("crop left removes the block before scaling")
        << u"-s 320*240 -cropleft 160"_s << QRect(0, 0, 70, 50) << false;
    QTest::newRow("crop top removes the block before scaling")
        << u"-s 320*240 -croptop 90"_s << QRect(0, 0, 70, 50) << false;
    // 240 + 40 + 40 gives the 320 columns of the output. The border takes columns 0 to 39, and 36
    // of them are measured.
    QTest::newRow("left border") << u"-s 240*240 -padleft 40 -padright 40"_s << QRect(0, 100, 36, 140) << true;
    // The right border begins at 40 + 240 = 280; measuring from 284 leaves four columns for blur.
    QTest::newRow("right border") << u"-s 240*240 -padleft 40 -padright 40"_s << QRect(284, 0, 36, 240) << true;
    QTest::newRow("picture between the side borders")
        << u"-s 240*240 -padleft 40 -padright 40"_s << QRect(120, 100, 150, 130) << false;
}

void TestVidmillRun::pictureSpots()
{
    QFETCH(QString, options);
    QFETCH(QRect, area);
    QFETCH(bool, dark);

    const QString out = m_dir.path() + u"/spot.mp4"_s;
    QFile::remove(out); // each row writes anew: vidmill never replaces a file
    const Run run = vidmillLine(
        conversion(m_geometry, u"-ss 00:00:00 -t 00:00:01 -vcodec mpeg4 -b 800k "_s + options, out));
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    // Half a second is the middle of the one second converted, well away from both ends.
    const Picture picture = grayPicture(out, 0.5);
    QCOMPARE(QSize(picture.width, picture.height), QSize(320, 240));
    const double level = picture.mean(area);
    // Levels from 30 to 225 fail either way, so a gray mixture counts neither as black nor as
    // white.
    QVERIFY2(dark ? level < 30 : level > 225, qPrintable(QString::number(level)));
}

void TestVidmillRun::volume_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<double>("gainDb"); // against -vol 100; below -60 means silence
    // Matches what meanVolume() returns for silence; volume() checks this row against a fixed
    // limit instead of a difference.
    QTest::newRow("silence") << 0 << -1000.0;
    // 20 * log10(0.5) = -6.02 dB, and doubling gives the same amount upward.
    QTest::newRow("half") << 50 << -6.02;
    QTest::newRow("double") << 200 << 6.02;
}

void TestVidmillRun::volume()
{
    QFETCH(int, percent);
    QFETCH(double, gainDb);
    // The reference and the changed file use the same selection and codec, so the volume is their
    // one difference.
    const QString options = u"-ss 00:00:01 -t 00:00:03 -vcodec mpeg4 -s 160*120 -acodec libfaac -ab 128k -vol %1"_s;
    const QString plain = m_dir.path() + u"/vol100.m4v"_s;
    // The reference is made by whichever row runs first and reused by the others, so a row also
    // works when it is run alone.
    if (!QFile::exists(plain))
        QCOMPARE(vidmillLine(conversion(m_ramp, options.arg(100), plain)).exitCode, 0);
    const QString out = m_dir.path() + u"/vol.m4v"_s;
    QFile::remove(out); // each row writes anew: vidmill never replaces a file
    QCOMPARE(vidmillLine(conversion(m_ramp, options.arg(percent), out)).exitCode, 0);
    const double base = meanVolume(plain);
    const double level = meanVolume(out);
    // Makes sure that the reference is a real reading and not the -1000 of a failed one. It must
    // also lie below -3 dB, about the average of a sine at full scale.
    QVERIFY(base > -40 && base < -3);
    // A difference from the reference says nothing for silence, so the level itself has to be very
    // low.
    if (gainDb < -60)
        QVERIFY2(level < -80, qPrintable(QString::number(level)));
    else
        QVERIFY2(qAbs(level - base - gainDb) < 0.7, qPrintable(u"%1 vs %2"_s.arg(level).arg(base)));
}

void TestVidmillRun::trimStartsAtTheRightPicture()
{
    const QString out = m_dir.path() + u"/trim.mp4"_s;
    QFile::remove(out); // each row writes anew: vidmill never replaces a file
    const Run run = vidmillLine(conversion(m_ramp,
        u"-ss  00:00:05  -t  00:00:03  -vcodec  mpeg4  -b 768k  -acodec  libfaac  -ac  2 -ab 96k  -qscale 6 -threads 3"_s,
        out));
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    // ffprobe writes the duration as a JSON string, so it goes through text to a number.
    const double duration = probeJson(out)[u"format"_s][u"duration"_s].toString().toDouble();
    QVERIFY2(qAbs(duration - 3.0) < 0.1, qPrintable(QString::number(duration)));

    // The brightness of the ramp tells the time of a picture (about 23 levels a second).
    const double first = grayPicture(out, 0).mean();
    const double atFive = grayPicture(m_ramp, 5.0).mean();
    const double atFourEight = grayPicture(m_ramp, 4.8).mean();
    // Proves that the ramp can tell times 0.2 s apart before the next check relies on it: 0.2 s is
    // between 4 and 5 levels.
    QVERIFY(atFive - atFourEight > 3);
    // 2.5 levels are about a tenth of a second, fewer than three pictures at 25 a second.
    QVERIFY2(qAbs(first - atFive) < 2.5, qPrintable(u"%1 vs %2"_s.arg(first).arg(atFive)));
    // Progress counts from the start of the selection, not of the source.
    QVERIFY(run.text.contains(u"time=3."));
    // Counted from the start of the source, the times would run from 5 to 8.
    QVERIFY(!run.text.contains(u"time=5."));
}

void TestVidmillRun::devicePlayable_data()
{
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("profile");
    // The names are those ffprobe gives to the profiles, so they are compared as text.
    QTest::newRow("MPEG-4") << u"mpeg4"_s << u"Simple Profile"_s;
    QTest::newRow("H.264") << u"h264"_s << u"Constrained Baseline"_s;
}

void TestVidmillRun::devicePlayable()
{
    QFETCH(QString, codec);
    QFETCH(QString, profile);
    const QString out = m_dir.path() + u"/device.mp4"_s;
    QFile::remove(out); // each row writes anew: vidmill never replaces a file
    // The app writes "h264" as " -vcodec libx264  -y".
    const QString video = codec == u"h264" ? u" -vcodec libx264  -y"_s : u"  -vcodec  "_s + codec;
    // The source is 640x360; -s and the two borders of 30 make the 320x240 checked below.
    const Run run = vidmillLine(conversion(m_clip,
        u"  -ss  00:00:00  -t  00:00:02"_s + video
            + u"  -b 768k  -acodec  libfaac  -ac  2  -ar  44100 -ab 128k  -qscale 6 -threads 3  -padtop 30  -padbottom 30  -s 320*180   -vol  100"_s,
        out));
    QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    const QJsonArray streams = probeJson(out)[u"streams"_s].toArray();
    // Exactly one video and one audio stream, in that order; the two lines below rely on it.
    QCOMPARE(streams.size(), 2);
    const QJsonObject v = streams[0].toObject();
    const QJsonObject a = streams[1].toObject();
    QCOMPARE(v[u"profile"_s].toString(), profile);
    QCOMPARE(v[u"pix_fmt"_s].toString(), u"yuv420p"_s);
    QCOMPARE(v[u"width"_s].toInt(), 320);
    QCOMPARE(v[u"height"_s].toInt(), 240);
    // ffprobe gives H.264 levels times ten, so 30 is level 3.0.
    if (codec == u"h264")
        QVERIFY(v[u"level"_s].toInt() <= 30);
    QCOMPARE(a[u"codec_name"_s].toString(), u"aac"_s);
    QCOMPARE(a[u"profile"_s].toString(), u"LC"_s);
    const QStringList boxes = mp4Boxes(out);
    // With the index (moov) before the data (mdat) a player can start before it has read the whole
    // file. The test for >= 0 is needed because indexOf() gives -1 for a box that is not there,
    // and -1 would pass as "before".
    QVERIFY2(boxes.indexOf(u"moov"_s) >= 0 && boxes.indexOf(u"moov"_s) < boxes.indexOf(u"mdat"_s),
             qPrintable(boxes.join(u' ')));
}

void TestVidmillRun::qualityLevelsGiveDifferentSizes()
{
    qint64 previous = 0;
    // -qscale 6 stays the same in all three calls, so the sizes can differ through -b alone.
    for (const QString &rate : {u"200"_s, u"600"_s, u"1500"_s}) { // Low, Normal, High
        const QString out = m_dir.path() + u"/level-%1.mp4"_s.arg(rate);
        QFile::remove(out); // each row writes anew: vidmill never replaces a file
        const Run run = vidmillLine(conversion(m_clip,
            u"-ss 00:00:00 -t 00:00:05 -vcodec mpeg4 -b %1k -acodec libfaac -ac 2 -ab 96k -qscale 6 -threads 3 -s 320*240"_s.arg(rate),
            out));
        QVERIFY2(run.exitCode == 0, qPrintable(run.text));
        const qint64 size = QFileInfo(out).size();
        // Each file must be over 1.3 times the one before: after 100,000 bytes more than 130,000.
        // The first is compared with 0 and just has to hold something.
        QVERIFY2(size > previous * 1.3, qPrintable(u"%1k gives %2 bytes after %3"_s.arg(rate).arg(size).arg(previous)));
        previous = size;
    }
}

void TestVidmillRun::failureSaysErrorAndLeavesNoFile_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("environment");
    // Ties each failure to its own reason, so that a run failing for another cause does not pass.
    QTest::addColumn<QString>("mention"); // a word the error line must hold

    const QString good = u"-ss 00:00:00 -t 00:00:02 -vcodec mpeg4 -acodec libfaac"_s;
    // The source is readable here and the failure comes from ffmpeg itself, so the error line must
    // name it.
    QTest::newRow("codec the container cannot hold") << u"clip.flv"_s
        << u"-ss 00:00:00 -t 00:00:02 -vcodec wmv2 -acodec libfaac"_s << u"bad.mp4"_s << QStringList{} << u"ffmpeg"_s;
    // The clip is 10 s long, so a selection from 30 s on holds no picture.
    QTest::newRow("selection past the end") << u"clip.flv"_s << u"-ss 00:00:30 -t 00:00:02 -vcodec mpeg4"_s
                                            << u"bad.mp4"_s << QStringList{} << u"nothing"_s;
    QTest::newRow("missing source") << u"gone.flv"_s << good << u"bad.mp4"_s << QStringList{} << u"no such file"_s;
    QTest::newRow("not a video") << u"text.flv"_s << good << u"bad.mp4"_s << QStringList{} << u"Unknown"_s;
    QTest::newRow("output folder missing") << u"clip.flv"_s << good << u"nowhere/bad.mp4"_s << QStringList{}
                                           << u"folder"_s;
    // The variable points vidmill to a program that does not exist, for this run alone.
    QTest::newRow("ffmpeg missing") << u"clip.flv"_s << good << u"bad.mp4"_s
                                    << QStringList{u"VIDMILL_FFMPEG=/nonexistent/ffmpeg"_s} << u"ffmpeg"_s;
}

void TestVidmillRun::failureSaysErrorAndLeavesNoFile()
{
    QFETCH(QString, source);
    QFETCH(QString, options);
    QFETCH(QString, output);
    QFETCH(QStringList, environment);
    QFETCH(QString, mention);

    const QString out = m_dir.path() + u'/' + output;
    QFile::remove(out); // each row writes anew: vidmill never replaces a file
    // Goes through vidmill() and not vidmillLine(), which takes no environment; the line is
    // therefore split and the marker put in front here.
    const Run run = vidmill(QStringList{QString::fromLatin1(QEROMUX_TOOL_MARKER)}
                                + qeromux::platform::splitCommandLine(
                                    conversion(m_dir.path() + u'/' + source, options, out)),
                            environment);
    QCOMPARE(run.exitCode, 1);
    const QStringList errors = run.lines().filter(QRegularExpression(u"^Error"_s));
    // One failure gives one error line, even when ffmpeg stopped as well.
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.constFirst().contains(mention), qPrintable(errors.constFirst()));
    QVERIFY(!run.text.contains(u"global"));
    QVERIFY(!QFile::exists(out));
    // A failed run must also clear the hidden file it wrote to.
    QVERIFY(!QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).join(u' ').contains(u".vidmill-"));
}

// A destination whose rename refuses the no-replace flag and that has no hard links: the
// finished file takes a free name by a plain rename, and when it cannot be moved at all
// it stays complete under the name it was written at, which the error line gives.
void TestVidmillRun::placedWithoutNoReplaceRename_data()
{
    QTest::addColumn<bool>("taken"); // a file holds the name already
    QTest::addColumn<bool>("renameFails");
    QTest::newRow("name free: a plain rename") << false << false;
    QTest::newRow("name taken: the next name") << true << false;
    QTest::newRow("no rename at all: the complete file is kept") << false << true;
}

void TestVidmillRun::placedWithoutNoReplaceRename()
{
    QFETCH(bool, taken);
    QFETCH(bool, renameFails);
    // Each row gets a folder of its own, so the hidden files counted below come from this row
    // alone.
    QTemporaryDir dir(m_dir.filePath(u"placing-XXXXXX"_s));
    const QString out = dir.filePath(u"placed.mp4"_s);
    // Puts a foreign file of known content under the wanted name, so that replacing it would be
    // noticed.
    if (taken) {
        QFile theirs(out);
        QVERIFY(theirs.open(QIODevice::WriteOnly) && theirs.write("theirs") == 6);
    }
    const QString options = u"-ss 00:00:00 -t 00:00:02 -vcodec mpeg4 -acodec libfaac"_s;
    const auto convert = [&](const QStringList &environment) {
        return vidmill(QStringList{QString::fromLatin1(QEROMUX_TOOL_MARKER)}
                           + qeromux::platform::splitCommandLine(conversion(m_clip, options, out)),
                       environment);
    };
    // Reads the length of the video stream, which shows that a placed or kept file is complete and
    // not cut off.
    const auto seconds = [](const QString &path) {
        return vidmillprocess::videoStream(path, u"duration"_s)[u"duration"_s].toString().toDouble();
    };
    // Lists the folder anew on each call, so it can be asked again after the second conversion.
    const auto hidden = [&dir] { return QDir(dir.path()).entryList({u".vidmill-*"_s}, QDir::Files | QDir::Hidden); };

    const Run run = convert(placementshim::environment(renameFails));
    if (!renameFails) {
        QVERIFY2(run.exitCode == 0, qPrintable(run.text));
        // With "placed.mp4" taken, the next free name is "placed-1.mp4".
        const QString placed = taken ? dir.filePath(u"placed-1.mp4"_s) : out;
        // The output has to state the final name, since it may differ from the one asked for.
        QVERIFY2(run.lines().contains(u"Written to: "_s + placed), qPrintable(run.text));
        QVERIFY2(qAbs(seconds(placed) - 2) < 0.2, qPrintable(placed));
        QCOMPARE(hidden(), QStringList());
        QFile theirs(out);
        // Opened just when a foreign file was put there; its six bytes must be unchanged.
        QVERIFY(!taken || (theirs.open(QIODevice::ReadOnly) && theirs.readAll() == "theirs"));
        return;
    }
    QCOMPARE(run.exitCode, 1);
    // When the move fails, nothing, not even a partial file, may stand under the wanted name.
    QVERIFY(!QFileInfo::exists(out));
    QCOMPARE(hidden().size(), 1);
    const QString kept = dir.filePath(hidden().constFirst());
    const QStringList errors = run.lines().filter(QRegularExpression(u"^Error"_s));
    QCOMPARE(errors.size(), 1);
    // The error line ends with the full path of the kept file, the user's one way to find a hidden
    // name.
    QVERIFY2(errors.constFirst().contains(u"Unable"_s) && errors.constFirst().endsWith(u"Kept at: "_s + kept),
             qPrintable(errors.constFirst()));
    QVERIFY2(qAbs(seconds(kept) - 2) < 0.2, qPrintable(kept));

    // A later conversion to that name, where renames work, leaves the kept file alone.
    const Run again = convert({});
    QVERIFY2(again.exitCode == 0, qPrintable(again.text));
    QVERIFY2(qAbs(seconds(out) - 2) < 0.2, qPrintable(again.text));
    // The kept file has the same kind of name as the leftovers that
    // killedVidmillLeavesNoEncoderAndNoFile() expects to be cleared. The two tests together
    // require that vidmill tells a finished file from an abandoned one.
    QCOMPARE(hidden(), QStringList{QFileInfo(kept).fileName()});
}

void TestVidmillRun::snapshot()
{
    const QString out = m_dir.path() + u"/ramp.mp4-4.bmp"_s;
    {
        // The inner block closes the file before vidmill runs, so the old text is on disk by then.
        QFile old(out);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older file of that name");
    }
    // Taken twice: the second replaces the first without asking.
    for (int i = 0; i < 2; ++i) {
        // A snapshot is a call with -f image2 and a tiny length. Unlike a conversion it takes over
        // an existing name, so no file is removed first.
        const Run run = vidmillLine(u" -i \"%1\"   -f  image2  -t  0.0001 -ss  4   \"%2\""_s.arg(m_ramp, out));
        QVERIFY2(run.exitCode == 0, qPrintable(run.text));
    }
    QFile bmp(out);
    QVERIFY(bmp.open(QIODevice::ReadOnly));
    // A BMP file begins with "BM"; the older text would still begin with "an".
    QCOMPARE(bmp.read(2), QByteArray("BM"));
    bmp.close();
    const Picture picture = grayPicture(out, 0);
    QCOMPARE(QSize(picture.width, picture.height), QSize(320, 240));
    const double level = picture.mean();
    const double atFour = grayPicture(m_ramp, 4.0).mean();
    // 2.5 levels of the ramp are about a tenth of a second around the 4 s asked for.
    QVERIFY2(qAbs(level - atFour) < 2.5, qPrintable(u"%1 vs %2"_s.arg(level).arg(atFour)));
}

void TestVidmillRun::killedVidmillLeavesNoEncoderAndNoFile()
{
    const QString out = m_dir.path() + u"/killed.mp4"_s;
    QFile::remove(out); // each row writes anew: vidmill never replaces a file
    QProcess p;
    // Progress and errors arrive in one stream, so the loop below sees "time=" wherever it is
    // written.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Upscaling with H.264 keeps ffmpeg busy for several seconds.
    p.start(m_vidmill, QStringList{QString::fromLatin1(QEROMUX_TOOL_MARKER)}
                           + qeromux::platform::splitCommandLine(conversion(m_long,
                               u"-ss 00:00:00 -t 00:00:30 -vcodec libx264 -y -b 2500k -s 1280*720"_s, out)));
    QVERIFY(p.waitForStarted());
    QString text;
    QDeadlineTimer deadline(30000);
    // Waits for the first progress line, the sign that ffmpeg is really encoding. Thirty seconds
    // are the limit, and a second without output or the end of vidmill stops the loop too; the
    // check after it then shows the text so far.
    while (!text.contains(u"time=") && !deadline.hasExpired() && p.waitForReadyRead(1000))
        text += QString::fromUtf8(p.readAll());
    QVERIFY2(text.contains(u"time="), qPrintable(text));

    // ffmpeg, and perhaps still the ffprobe that writes the report beside it.
    const QStringList pids = childrenOf(p.processId());
    QStringList names;
    for (const QString &pid : pids) {
        QFile comm(u"/proc/"_s + pid + u"/comm"_s);
        // A child may have ended since the listing, so its file may be gone; the name in it ends
        // with a line break, which is trimmed.
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll().trimmed());
    }
    // Without this the wait below would pass on an empty list and prove nothing.
    QVERIFY2(names.contains(u"ffmpeg"_s), qPrintable(names.join(u' ')));

    ::kill(pid_t(p.processId()), SIGKILL); // as the app's end-by-name does
    // SIGKILL cannot be caught, so vidmill has no chance to stop its children or to delete files
    // itself.
    QVERIFY(p.waitForFinished(5000));
    // The children end a moment after vidmill, so their /proc entries are polled for up to 5 s
    // each.
    for (const QString &pid : pids)
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(u"/proc/"_s + pid), 5000);
    // The wanted name is given just to finished files, so a killed run leaves it free.
    QVERIFY(!QFile::exists(out));

    // The next run to that name clears what the killed one left beside it.
    const Run again = vidmillLine(conversion(m_clip, u"-ss 00:00:00 -t 00:00:01 -vcodec mpeg4"_s, out));
    QCOMPARE(again.exitCode, 0);
    QVERIFY(QFile::exists(out));
    // Checked after a successful run to the same name, since the killed one may have left its
    // hidden file behind.
    QVERIFY(!QDir(m_dir.path()).entryList(QDir::Hidden | QDir::Files).join(u' ').contains(u".vidmill-"));
}

QTEST_GUILESS_MAIN(TestVidmillRun)
#include "tst_vidmillrun.moc"
