#include "tests/common/startedapp.h"
#include "tests/common/shownpicture.h"

#include <QtNetwork>
#include <QtTest>

using namespace shownpicture;

// The real program under X with a window manager, driven through its own handlers
// by the test driver socket: a phone clip stored landscape with a quarter turn and
// a 16:9 DVD clip of non-square pixels, dropped and converted with the profile shown
// at start, come out as they are shown.
class TestRealSources : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    StartedApp m_app{m_root.path()};

private slots:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "run under scripts/with-display.sh");
    }

    void phoneAndDvdClipsComeOutAsShown()
    {
        const QString phone = m_root.filePath(QStringLiteral("phone.mp4"));
        const QString dvd = m_root.filePath(QStringLiteral("film.mpg"));
        QVERIFY(makeTurned(phone, m_root.filePath(QStringLiteral("stored.mp4")), 90));
        QVERIFY(ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, bandedPicture(720, 576) + u",setsar=64/45"_s, u"-c:v"_s,
                        u"mpeg2video"_s, u"-q:v"_s, u"3"_s, u"-f"_s, u"vob"_s, dvd}));

        QVERIFY(m_app.start());
        QTRY_VERIFY_WITH_TIMEOUT(m_app.state().value(QStringLiteral("visible")).toBool(), 20000);

        QCOMPARE(m_app.send("choose afterDoneBox 0"), QByteArray("ok"));
        QCOMPARE(m_app.send("drop " + phone.toUtf8()), QByteArray("ok"));
        QCOMPARE(m_app.send("drop " + dvd.toUtf8()), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.statuses(), (QStringList{QStringLiteral("ready"), QStringLiteral("ready")}), 60000);
        // The probe reports the pictures as they are shown.
        const QString log = m_app.state().value(QStringLiteral("log")).toString();
        QVERIFY2(log.contains(QStringLiteral("Resolution:  180x 320")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral("Resolution: 1024x 576")), qPrintable(log));

        QCOMPARE(m_app.send("click startButton"), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(m_app.statuses(), (QStringList{QStringLiteral("100%"), QStringLiteral("100%")}), 180000);

        const QString outputs = m_app.outputs();
        const struct
        {
            QString file;
            QSize picture; // about, inside the 320x240 frame
        } expected[] = {{outputs + QStringLiteral("phone.mp4"), QSize(135, 240)}, {outputs + QStringLiteral("film.mp4"), QSize(320, 180)}};
        for (const auto &e : expected) {
            const Written out = examine(e.file);
            const QString about = e.file + u'\n' + describe(out);
            QCOMPARE(out.frame, QSize(320, 240));
            QVERIFY2(out.sampleAspect == u"1:1"_s && !out.turnedOnPlay, qPrintable(about));
            const double shape = double(out.picture.width()) / out.picture.height();
            QVERIFY2(qAbs(shape / (double(e.picture.width()) / e.picture.height()) - 1) < 0.05, qPrintable(about));
            QVERIFY2(bandOnTop(out), qPrintable(about));
            QVERIFY2(qAbs(out.seconds - 3.0) < 0.15, qPrintable(about));
        }

        QCOMPARE(m_app.send("click closeBtn"), QByteArray("ok"));
        QVERIFY(m_app.process().waitForFinished(20000));
    }
};

QTEST_GUILESS_MAIN(TestRealSources)
#include "tst_realsources.moc"
