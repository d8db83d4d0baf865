// The sized-to-fit profiles for today's phones, tablets and TVs, at High, through the app's
// own command line and the real vidmill: a wide 1080p clip at 60 pictures a second, a 4:3
// SD one, an upright phone one, and two HDR ones (PQ with its mastering display and content
// light, and HLG). Each file has the codec, profile, level and tag the players need, a frame
// inside the profile's box with the source's shape and no borders, never larger than the
// source, no more pictures a second than the ceiling, a video rate within the profile's cap,
// and colours the players show as the source had them: BT.709 tags on HD, and HDR kept as
// it is only by the HDR profile.

#include "jobs/sourceadder.h"
#include "profiles/profileaccess.h"
#include "tests/common/jobconversion.h"
#include "tests/common/programfolder.h"
#include "tests/common/shownpicture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace qeromux;

namespace {

struct Source
{
    QString name;
    QSize size;
    int framesPerSecond;
    QString transfer; // an HDR source's (HEVC Main 10 in BT.2020); empty for SDR
};

const QList<Source> sources{
    {u"wide-1080p60"_s, QSize(1920, 1080), 60, {}},
    {u"sd-4x3"_s, QSize(640, 480), 25, {}},
    {u"phone-upright"_s, QSize(1080, 1920), 30, {}},
    {u"hdr10-pq"_s, QSize(1280, 720), 30, u"smpte2084"_s},
    {u"hlg"_s, QSize(1280, 720), 30, u"arib-std-b67"_s},
};

// The screen a PQ source was graded on and its brightest parts, as x265 takes them.
const QString masteredOn = u"master-display=G(13250,34500)B(7500,3000)R(34000,16000)WP(15635,16450)L(10000000,50):max-cll=1000,400"_s;
const QStringList hdrSideData{u"Mastering display metadata"_s, u"Content light level metadata"_s};

} // namespace

class TestFitProfiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitsThePlayers_data();
    void fitsThePlayers();

private:
    QTemporaryDir m_dir;
    QString m_appDir;
    ProfileFiles m_files;
};

void TestFitProfiles::initTestCase()
{
    QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
    QVERIFY(m_dir.isValid());
    m_appDir = qEnvironmentVariable("QEROMUX_APP_DIR");
    QVERIFY(QFileInfo(m_appDir + u"/vidmill"_s).isExecutable());
    m_files = {m_appDir, m_appDir + u"/Config/config.ini"_s, m_dir.filePath(u"userprofile.ini"_s)};
    // Moving detail with grain that changes every picture, and a 48 kHz stereo tone.
    for (const Source &s : sources) {
        const QString path = m_dir.filePath(s.name + u".mp4"_s);
        QStringList video{u"-c:v"_s, u"mpeg4"_s, u"-q:v"_s, u"3"_s};
        if (!s.transfer.isEmpty()) {
            const QString pq = s.transfer == u"smpte2084" ? u":"_s + masteredOn : QString();
            video = QStringList{u"-c:v"_s, u"libx265"_s, u"-preset"_s, u"ultrafast"_s, u"-pix_fmt"_s, u"yuv420p10le"_s,
                                u"-color_primaries"_s, u"bt2020"_s, u"-color_trc"_s, s.transfer, u"-colorspace"_s,
                                u"bt2020nc"_s, u"-x265-params"_s, u"log-level=error"_s + pq};
        }
        QVERIFY(shownpicture::ffmpeg(QStringList{u"-f"_s, u"lavfi"_s, u"-i"_s,
                                                 u"testsrc2=s=%1x%2:r=%3:d=2,noise=alls=20:allf=t+u"_s.arg(s.size.width())
                                                     .arg(s.size.height()).arg(s.framesPerSecond),
                                                 u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=440:d=2:sample_rate=48000"_s, u"-ac"_s, u"2"_s}
                                     + video + QStringList{u"-c:a"_s, u"aac"_s, path}));
    }
    // The PQ source carries its metadata in every picture, as HDR10 files do.
    const QJsonObject sideData = jobconversion::pictureSideData(m_dir.filePath(u"hdr10-pq.mp4"_s));
    for (const QString &type : hdrSideData)
        QVERIFY2(sideData.contains(type), qPrintable(type));
}

void TestFitProfiles::fitsThePlayers_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("level"); // H.264 level times ten; 0 for HEVC
    QTest::addColumn<QSize>("box");
    QTest::addColumn<int>("source");
    QTest::addColumn<QString>("pixelFormat");
    QTest::addColumn<QStringList>("colours"); // transfer, primaries, matrix; empty: as the source had them
    struct Expected
    {
        QString name;
        QString codec;
        QString profile;
        int level;
        QSize box;
    };
    const QList<Expected> profiles{
        {u"iPhone/iPad H.264 720p (*.mp4)"_s, u"h264"_s, u"High"_s, 31, QSize(1280, 720)},
        {u"iPhone/iPad H.264 1080p (*.mp4)"_s, u"h264"_s, u"High"_s, 40, QSize(1920, 1080)},
        {u"iPhone/iPad HEVC 1080p (*.mp4)"_s, u"hevc"_s, u"Main"_s, 0, QSize(1920, 1080)},
        {u"iPhone/iPad HEVC 1080p HDR (*.mp4)"_s, u"hevc"_s, u"Main"_s, 0, QSize(1920, 1080)},
    };
    const QStringList bt709(3, u"bt709"_s);
    for (const Expected &p : profiles) {
        const int position = int(builtInProfileNames().indexOf(p.name));
        QVERIFY2(position >= 0, qPrintable(p.name));
        const bool hevc = p.codec == u"hevc";
        const bool keepsHdr = p.name.contains(u"HDR"_s);
        for (int s = 0; s < sources.size(); ++s) {
            const Source &from = sources.at(s);
            const bool hdr = !from.transfer.isEmpty();
            if (hdr && !hevc)
                continue; // tone mapping is the same for every profile
            const bool kept = hdr && keepsHdr;
            // HD and tone-mapped pictures are tagged BT.709; an SD one keeps what it had.
            const QStringList colours = kept ? QStringList{from.transfer, u"bt2020"_s, u"bt2020nc"_s}
                                        : hdr || from.size.height() >= 720 ? bt709
                                                                           : QStringList();
            QTest::addRow("%s from %s", qPrintable(p.name), qPrintable(from.name))
                << position << p.codec << (kept ? u"Main 10"_s : p.profile) << p.level << p.box << s
                << (kept ? u"yuv420p10le"_s : u"yuv420p"_s) << colours;
        }
    }
}

void TestFitProfiles::fitsThePlayers()
{
    QFETCH(int, position);
    QFETCH(QString, codec);
    QFETCH(QString, profile);
    QFETCH(int, level);
    QFETCH(QSize, box);
    QFETCH(int, source);
    QFETCH(QString, pixelFormat);
    QFETCH(QStringList, colours);
    const Source &from = sources.at(source);
    const QString name = builtInProfileNames().at(position);
    const ProfileSettings settings = readProfileSettings(name, 0, 0, position, m_files);
    QCOMPARE(settings.sizeRule, QString(sizeRuleFit));
    QCOMPARE(settings.videoSize, u"%1*%2"_s.arg(box.width()).arg(box.height()));
    const QString output = m_dir.filePath(u"out-%1-%2.mp4"_s.arg(position).arg(source));
    QFile::remove(output);
    TStartRecord job = newJobRecord(m_dir.filePath(from.name + u".mp4"_s), u"00:00:02"_s, from.size.width(),
                                    from.size.height(), name, settings, output);
    const jobconversion::Result converted = jobconversion::convert(m_appDir, job);
    QVERIFY2(converted.finished(), qPrintable(converted.describe()));

    const QJsonArray streams = jobconversion::streams(output);
    QCOMPARE(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    const QJsonObject audio = streams[1].toObject();

    QCOMPARE(video[u"codec_name"_s].toString(), codec);
    QCOMPARE(video[u"profile"_s].toString(), profile);
    QCOMPARE(video[u"pix_fmt"_s].toString(), pixelFormat);
    if (codec == u"h264")
        QCOMPARE(video[u"level"_s].toInt(), level);
    else
        QCOMPARE(video[u"codec_tag_string"_s].toString(), u"hvc1"_s);
    const QStringList tagged{video[u"color_transfer"_s].toString(), video[u"color_primaries"_s].toString(),
                              video[u"color_space"_s].toString()};
    if (!colours.isEmpty())
        QCOMPARE(tagged, colours);
    else
        QVERIFY2(!tagged.contains(u"bt709"_s) && !tagged.contains(u"bt2020"_s), qPrintable(tagged.join(u' ')));
    // A kept HDR picture carries the source's mastering display and content light; a
    // tone-mapped one carries neither, since it no longer needs the screen they describe.
    const QJsonObject sourceData = jobconversion::pictureSideData(m_dir.filePath(from.name + u".mp4"_s));
    const QJsonObject writtenData = jobconversion::pictureSideData(output);
    for (const QString &type : hdrSideData) {
        if (pixelFormat == u"yuv420p10le")
            QCOMPARE(writtenData.value(type), sourceData.value(type));
        else
            QVERIFY2(!writtenData.contains(type), qPrintable(type));
    }

    // Inside the box and the source, even, the largest such frame of the source's shape.
    const QSize frame(video[u"width"_s].toInt(), video[u"height"_s].toInt());
    const QString shown = u"%1x%2 from %3x%4"_s.arg(frame.width()).arg(frame.height()).arg(from.size.width()).arg(from.size.height());
    QVERIFY2(frame.width() <= box.width() && frame.height() <= box.height(), qPrintable(shown));
    QVERIFY2(frame.width() <= from.size.width() && frame.height() <= from.size.height(), qPrintable(shown));
    QVERIFY2(frame.width() % 2 == 0 && frame.height() % 2 == 0, qPrintable(shown));
    const double shape = double(frame.width()) / frame.height();
    const double sourceShape = double(from.size.width()) / from.size.height();
    QVERIFY2(qAbs(shape / sourceShape - 1) <= 0.02, qPrintable(shown));
    QVERIFY2(frame == from.size || frame.width() >= box.width() - 2 || frame.height() >= box.height() - 2, qPrintable(shown));

    // No borders: the picture fills the frame.
    const shownpicture::Written written = shownpicture::examine(output);
    QVERIFY2(written.picture == QRect(QPoint(0, 0), frame), qPrintable(shownpicture::describe(written)));
    QVERIFY(written.sampleAspect.isEmpty() || written.sampleAspect == u"1:1" || written.sampleAspect == u"N/A");

    // A source at or below the ceiling keeps its rate; a faster one comes down to it.
    const double fps = jobconversion::rate(video[u"avg_frame_rate"_s].toString());
    QVERIFY2(qAbs(fps - std::min(30, from.framesPerSecond)) < 0.05, qPrintable(QString::number(fps)));

    const double videoRate = video[u"bit_rate"_s].toString().toDouble();
    QVERIFY2(videoRate > 0 && videoRate <= bitRateNumber(settings.videoBitRate) * 1000.0,
             qPrintable(u"%1 bit/s at %2"_s.arg(videoRate).arg(settings.videoBitRate)));

    // AAC-LC stereo at the High rate, and the index in front so that playing starts at once.
    QCOMPARE(audio[u"codec_name"_s].toString(), u"aac"_s);
    QCOMPARE(audio[u"profile"_s].toString(), u"LC"_s);
    QCOMPARE(audio[u"channels"_s].toInt(), 2);
    QCOMPARE(settings.audioBitRate, u"160 kbps"_s);
    const double audioRate = audio[u"bit_rate"_s].toString().toDouble();
    QVERIFY2(audioRate > 0 && audioRate <= 160000.0, qPrintable(QString::number(audioRate)));
    QFile file(output);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.read(1 << 20);
    QVERIFY(head.indexOf("moov") >= 0 && (head.indexOf("mdat") < 0 || head.indexOf("moov") < head.indexOf("mdat")));
    file.close();
    QFile::remove(output);
}

QTEST_GUILESS_MAIN(TestFitProfiles)
#include "tst_fitprofiles.moc"
