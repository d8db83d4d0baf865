// Files made with the built-in profiles play on the players they are meant for: every
// profile for the first players, MPEG-4 and H.264, at its High levels, through the app's own command line and the real vidmill,
// on a clip detailed enough to push the encoder above an average rate.

#include "jobs/sourceadder.h"
#include "profiles/profileaccess.h"
#include "tests/common/jobconversion.h"
#include "tests/common/programfolder.h"
#include "tests/common/shownpicture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace qeromux;

class TestDeviceLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void highLevelsStayWithinThePlayers_data();
    void highLevelsStayWithinThePlayers();

private:
    QTemporaryDir m_dir;
    QString m_appDir;
    QString m_source;
};

void TestDeviceLimits::initTestCase()
{
    QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
    QVERIFY(m_dir.isValid());
    m_appDir = qEnvironmentVariable("QEROMUX_APP_DIR");
    QVERIFY(QFileInfo(m_appDir + u"/vidmill"_s).isExecutable());
    // Moving detail with grain that changes every picture, and a 48 kHz stereo tone.
    m_source = m_dir.filePath(u"detailed.mp4"_s);
    QByteArray errors;
    shownpicture::run(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"testsrc2=s=854x480:r=30:d=5,noise=alls=30:allf=t+u"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                      u"sine=f=440:d=5:sample_rate=48000"_s, u"-ac"_s, u"2"_s, u"-c:v"_s, u"mpeg4"_s,
                      u"-q:v"_s, u"2"_s, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"192k"_s, m_source},
        &errors);
    QVERIFY2(QFileInfo(m_source).size() > 0, errors.constData());
}

void TestDeviceLimits::highLevelsStayWithinThePlayers_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("level"); // H.264 level times ten; 0 for MPEG-4
    QTest::addColumn<int>("maxKbits");
    QTest::addColumn<QSize>("maxFrame");
    struct Limits
    {
        int level;
        int maxKbits;
        QSize maxFrame;
    };
    // H.264 Baseline: level 1.3 up to 768 kbit/s and 320x240, level 3.0 up to 1.5 Mbit/s and 640x480.
    const QMap<QString, Limits> h264{
        {u"iPod H.264 320x240 (*.mp4)"_s, {13, 768, QSize(320, 240)}},
        {u"iPod H.264 640x480 (*.mp4)"_s, {30, 1500, QSize(640, 480)}},
        {u"iPhone H.264 480x320 (*.mp4)"_s, {30, 1500, QSize(640, 480)}},
        {u"iPhone H.264 Wide Screen (*.mp4)"_s, {30, 1500, QSize(640, 480)}},
    };
    const ProfileFiles files{m_appDir, m_appDir + u"/Config/config.ini"_s, m_dir.filePath(u"userprofile.ini"_s)};
    for (int i = 0; i < builtInProfileCount; ++i) {
        const QString name = builtInProfileNames().at(i);
        if (readProfileValue(i, name, profilekey::sizeRule, QString(), files) == sizeRuleFit)
            continue; // sized to fit, for today's players: tst_fitprofiles
        if (const auto found = h264.find(name); found != h264.end())
            QTest::newRow(qPrintable(name)) << i << u"h264"_s << found->level << found->maxKbits << found->maxFrame;
        else // MPEG-4 Simple Profile up to 2.5 Mbit/s and 640x480
            QTest::newRow(qPrintable(name)) << i << u"mpeg4"_s << 0 << 2500 << QSize(640, 480);
    }
}

void TestDeviceLimits::highLevelsStayWithinThePlayers()
{
    QFETCH(int, position);
    QFETCH(QString, codec);
    QFETCH(int, level);
    QFETCH(int, maxKbits);
    QFETCH(QSize, maxFrame);
    const QString name = builtInProfileNames().at(position);
    const ProfileFiles files{m_appDir, m_appDir + u"/Config/config.ini"_s, m_dir.filePath(u"userprofile.ini"_s)};
    const ProfileSettings settings = readProfileSettings(name, 0, 0, position, files);
    const QString output = m_dir.filePath(u"out-%1.mp4"_s.arg(position));
    TStartRecord job = newJobRecord(m_source, u"00:00:05"_s, 854, 480, name, settings, output);
    const jobconversion::Result converted = jobconversion::convert(m_appDir, job);
    QVERIFY2(converted.finished(), qPrintable(converted.describe()));

    const QJsonArray streams = jobconversion::streams(output);
    QCOMPARE(streams.size(), 2);
    const QJsonObject video = streams[0].toObject();
    const QJsonObject audio = streams[1].toObject();

    // The codec's profile and level, the largest frame of that level, and at most 30 pictures a
    // second, at the profile's size and rate.
    QCOMPARE(video[u"codec_name"_s].toString(), codec);
    QCOMPARE(video[u"pix_fmt"_s].toString(), u"yuv420p"_s);
    if (codec == u"h264") {
        const QString profile = video[u"profile"_s].toString();
        QVERIFY2(profile == u"Constrained Baseline" || profile == u"Baseline", qPrintable(profile));
        QCOMPARE(video[u"level"_s].toInt(), level);
    } else {
        QCOMPARE(video[u"profile"_s].toString(), u"Simple Profile"_s);
    }
    const int width = video[u"width"_s].toInt();
    const int height = video[u"height"_s].toInt();
    QVERIFY2(width <= maxFrame.width() && height <= maxFrame.height(), qPrintable(u"%1x%2"_s.arg(width).arg(height)));
    // The borders that keep the source's shape may add a line or two to the profile's height.
    QCOMPARE(QString::number(width), settings.videoSize.section(u'*', 0, 0));
    const double fps = jobconversion::rate(video[u"avg_frame_rate"_s].toString());
    QVERIFY2(fps <= 30.0 && qAbs(fps - settings.frameRate.toDouble()) < 0.05, qPrintable(QString::number(fps)));
    const double videoRate = video[u"bit_rate"_s].toString().toDouble();
    const double chosenVideo = bitRateNumber(settings.videoBitRate) * 1000.0;
    QVERIFY2(videoRate > 0 && videoRate <= chosenVideo && videoRate <= maxKbits * 1000.0,
             qPrintable(u"%1 bit/s at %2"_s.arg(videoRate).arg(settings.videoBitRate)));

    // AAC-LC, at most 48 kHz, 2 channels and 160 kbit/s, at the profile's values.
    QCOMPARE(audio[u"codec_name"_s].toString(), u"aac"_s);
    QCOMPARE(audio[u"profile"_s].toString(), u"LC"_s);
    const int sampleRate = audio[u"sample_rate"_s].toString().toInt();
    QVERIFY(sampleRate <= 48000);
    QCOMPARE(u"%1 Hz"_s.arg(sampleRate), settings.sampleRate);
    QCOMPARE(audio[u"channels"_s].toInt(), 2);
    const double audioRate = audio[u"bit_rate"_s].toString().toDouble();
    const double chosenAudio = bitRateNumber(settings.audioBitRate) * 1000.0;
    QVERIFY2(audioRate > 0 && audioRate <= std::min(chosenAudio, 160000.0),
             qPrintable(u"%1 bit/s at %2"_s.arg(audioRate).arg(settings.audioBitRate)));
    QFile::remove(output);
}

QTEST_GUILESS_MAIN(TestDeviceLimits)
#include "tst_devicelimits.moc"
