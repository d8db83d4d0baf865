// End to end: the built qeromux on a private X server with a window manager,
// pressed with the real pointer and keyboard (xdotool) as a user would press.
// The program's test driver only says where its controls are and what the
// window shows; every press goes through X like a user's.

#include "tests/common/appsession.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

#include <cmath>

using namespace appsession;

class TestUserFlows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;

    QString clip(const QString &name, int seconds) { return madeClip(m_clips, name, seconds); }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty(), "xwininfo is missing (scripts/setup-deps.sh)");
    }

    // Play shows the source in the window's panel, Pause holds the counter, a
    // snapshot of the paused second lands in the destination folder, Stop ends it.
    void previewAndSnapshot()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("play clip.flv"), 10);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({source}));

        QVERIFY(app.pressCell(0, 0)); // shows the job, and its folder takes the snapshots
        QVERIFY(app.press("Form1 previewBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(holdsWindow(app.mainWindow(), QStringLiteral("Preview")), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(app.pretime(), QStringLiteral("00:00:02 / 00:00:10"), 20000);

        QVERIFY(app.press("Form1 pauseBtn"));
        const QString paused = app.pretime();
        QTest::qWait(1500);
        QCOMPARE(app.pretime(), paused);
        const int second = paused.mid(6, 2).toInt();
        QVERIFY2(second >= 2 && second < 10, qPrintable(paused));

        QVERIFY(app.press("Form1 snapshotBtn"));
        const QString shot = app.outputs() + QStringLiteral("play clip.flv-%1.bmp").arg(second);
        QTRY_VERIFY2_WITH_TIMEOUT(!QImage(shot).isNull(), qPrintable(shot + QLatin1Char(' ') + QDir(app.outputs()).entryList().join(QLatin1Char(',')) + app.state().value(QStringLiteral("log")).toString().right(500)), 20000);
        QCOMPARE(QImage(shot).size(), QSize(320, 240));

        QVERIFY(app.press("Form1 stopBtn"));
        QTRY_VERIFY_WITH_TIMEOUT(!holdsWindow(app.mainWindow(), QStringLiteral("Preview")), 10000);
        QCOMPARE(app.pretime(), QStringLiteral("00:00:00 / 00:00:10"));
        QVERIFY(app.close());
    }

    // Three jobs: the second moved up, the first renamed in its cell, the last
    // removed; the run converts the two left under their names.
    void listWorkThenConvert()
    {
        QTemporaryDir root;
        const QStringList sources{clip(QStringLiteral("p.flv"), 2), clip(QStringLiteral("q.flv"), 2), clip(QStringLiteral("r.flv"), 2)};
        QVERIFY(!sources.contains(QString()));
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait(sources));

        QVERIFY(app.pressCell(1, 0));
        QVERIFY(app.press("Form1 mUpBtn"));
        QTRY_COMPARE_WITH_TIMEOUT(app.column("source"), (QStringList{QStringLiteral("q.flv"), QStringLiteral("p.flv"), QStringLiteral("r.flv")}), 5000);

        QVERIFY(app.pressCell(0, 3)); // the Destination cell opens its editor
        app.keys({QStringLiteral("ctrl+a")});
        app.type(QStringLiteral("renamed"));
        app.keys({QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(app.column("destination"), (QStringList{QStringLiteral("renamed.mp4"), QStringLiteral("p.mp4"), QStringLiteral("r.mp4")}), 5000);

        QVERIFY(app.pressCell(2, 0));
        QVERIFY(app.press("Form1 delBtn"));
        QTRY_COMPARE_WITH_TIMEOUT(app.column("source"), (QStringList{QStringLiteral("q.flv"), QStringLiteral("p.flv")}), 5000);

        QVERIFY(convertAll(app, 2));
        QVERIFY(QFileInfo(app.outputs() + QStringLiteral("renamed.mp4")).size() > 0);
        QVERIFY(QFileInfo(app.outputs() + QStringLiteral("p.mp4")).size() > 0);
        QVERIFY(!QFileInfo::exists(app.outputs() + QStringLiteral("q.mp4")));
        QVERIFY(!QFileInfo::exists(app.outputs() + QStringLiteral("r.mp4")));
        QVERIFY(app.close());
    }

    // The start time typed over in the trim dialog cuts the converted file.
    void trimThenConvert()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("long clip.flv"), 10);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({source}));

        QVERIFY(app.press("Form1 trimBtn")); // the only row is the current job
        QVERIFY(app.press("trimFrm edit1"));
        // One digit is selected at the caret; Right moves it on by one.
        app.keys({QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
                          QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right")});
        app.type(QStringLiteral("4"));
        QVERIFY(app.press("trimFrm BitBtn3")); // OK
        QTRY_VERIFY_WITH_TIMEOUT(app.send("where trimFrm BitBtn3").startsWith("error"), 5000);

        QVERIFY(convertAll(app, 1));
        const double length = durationOf(app.outputs() + QStringLiteral("long clip.mp4"));
        QVERIFY2(std::abs(length - 6.0) < 0.5, qPrintable(QString::number(length)));
        QVERIFY(app.close());
    }

    // A profile saved from the settings dialog is listed after a restart and
    // converts a job.
    void savedProfileAfterRestart()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("pocket.flv"), 2);
        QVERIFY(!source.isEmpty());
        const QString saved = QStringLiteral("Pocket (*.mp4)");
        int builtIns = 0;
        {
            AppSession app(root.path());
            QVERIFY(app.start());
            QVERIFY(app.addAndWait({source}));
            builtIns = int(app.profiles().size());
            QVERIFY(app.press("Form1 settingBtn"));
            QVERIFY(app.press("SettingFrm saveasBtn"));
            QVERIFY(app.press("saveasFrm profileEdit1"));
            app.keys({QStringLiteral("ctrl+a")});
            app.type(QStringLiteral("Pocket"));
            QVERIFY(app.press("saveasFrm okBtn"));
            QVERIFY(app.press("SettingFrm BitBtn3")); // Cancel still keeps the saved profile
            QTRY_COMPARE_WITH_TIMEOUT(app.profiles().value(builtIns), saved, 5000);
            QVERIFY(app.close());
        }
        AppSession again(root.path());
        QVERIFY(again.start());
        const QStringList listed = again.profiles();
        QCOMPARE(listed.size(), builtIns + 1);
        QCOMPARE(listed.last(), saved);
        // A file added while the saved profile is chosen is converted with it.
        QCOMPARE(again.send("choose profileBox " + QByteArray::number(builtIns)), QByteArray("ok"));
        QVERIFY(again.addAndWait({source}));
        QVERIFY(convertAll(again, 1));
        QVERIFY(QFileInfo(again.outputs() + QStringLiteral("pocket.mp4")).size() > 0);
        QVERIFY(again.close());
    }

    // The profile list holds the seventeen MPEG-4 profiles as before, then the H.264 ones
    // for the first players, then the sized-to-fit ones for today's. A file converted with
    // one of those has the profile's codec; the sized-to-fit ones never enlarge it.
    void profileFromTheList_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected"); // codec, profile, tag, width, height, level (ffprobe's order)
        QTest::newRow("H.264 Baseline for the iPod") << 17 << QStringLiteral("h264,Constrained Baseline,avc1,320,240,13");
        QTest::newRow("H.264 High 720p, at the source's size") << 21 << QStringLiteral("h264,High,avc1,320,240,31");
        QTest::newRow("HEVC tagged for Apple's players, at the source's size") << 23 << QStringLiteral("hevc,Main,hvc1,320,240,");
        QTest::newRow("the HDR one writes an SDR source as the HEVC one does") << 24 << QStringLiteral("hevc,Main,hvc1,320,240,");
    }
    void profileFromTheList()
    {
        QFETCH(int, position);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("ride.flv"), 2);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        const QStringList listed = app.profiles();
        QCOMPARE(listed.size(), 25);
        QCOMPARE(listed.first(), QStringLiteral("iPod MPEG-4 320x240 (*.mp4)"));
        QCOMPARE(listed.at(16), QStringLiteral("Custom iPhone Video (*.mp4)"));
        QCOMPARE(listed.mid(17), (QStringList{QStringLiteral("iPod H.264 320x240 (*.mp4)"), QStringLiteral("iPod H.264 640x480 (*.mp4)"),
                                              QStringLiteral("iPhone H.264 480x320 (*.mp4)"),
                                              QStringLiteral("iPhone H.264 Wide Screen (*.mp4)"),
                                              QStringLiteral("iPhone/iPad H.264 720p (*.mp4)"),
                                              QStringLiteral("iPhone/iPad H.264 1080p (*.mp4)"),
                                              QStringLiteral("iPhone/iPad HEVC 1080p (*.mp4)"),
                                              QStringLiteral("iPhone/iPad HEVC 1080p HDR (*.mp4)")}));
        QCOMPARE(app.send("choose profileBox " + QByteArray::number(position)), QByteArray("ok"));
        QVERIFY(app.addAndWait({source}));
        QVERIFY(convertAll(app, 1));
        const QString video = run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                                             QStringLiteral("v"), QStringLiteral("-show_entries"),
                                                             QStringLiteral("stream=codec_name,codec_tag_string,profile,level,width,height"),
                                                             QStringLiteral("-of"), QStringLiteral("csv=p=0"), app.outputs() + QStringLiteral("ride.mp4")});
        QVERIFY2(video.startsWith(expected), qPrintable(video));
        QVERIFY(app.close());
    }

    // Three files added, so no row is selected, then a profile chosen: the box asks
    // whether the whole list takes it. Yes: the run converts all three with it; No:
    // none changes, and the box keeps the choice for the files added next.
    void profileForTheWholeList_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QString>("video"); // codec, width, height
        QTest::newRow("Yes") << true << QStringLiteral("h264,640,480");
        QTest::newRow("No") << false << QStringLiteral("mpeg4,320,240");
    }
    void profileForTheWholeList()
    {
        QFETCH(bool, yes);
        QFETCH(QString, video);
        QTemporaryDir root;
        const QStringList sources{clip(QStringLiteral("w1.flv"), 2), clip(QStringLiteral("w2.flv"), 2), clip(QStringLiteral("w3.flv"), 2)};
        QVERIFY(!sources.contains(QString()));
        AppSession app(root.path());
        QVERIFY(app.start());
        const QString chosen = QStringLiteral("iPod H.264 640x480 (*.mp4)");
        const int position = int(app.profiles().indexOf(chosen));
        QVERIFY(position > 0);
        QVERIFY(app.addAndWait(sources));
        QCOMPARE(app.send("choose profileBox " + QByteArray::number(position)), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(),
                                  QStringLiteral("Give the 3 jobs in the list %1?").arg(chosen), 5000);
        app.keysToMessage({yes ? QStringLiteral("alt+y") : QStringLiteral("alt+n")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), QString(), 5000);
        QCOMPARE(app.state().value(QStringLiteral("profile")).toString(), chosen);
        QVERIFY(convertAll(app, 3));
        for (const char *name : {"w1.mp4", "w2.mp4", "w3.mp4"}) {
            const QString out = app.outputs() + QLatin1String(name);
            const QString got = run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                                                QStringLiteral("v"), QStringLiteral("-show_entries"),
                                                                QStringLiteral("stream=codec_name,width,height"), QStringLiteral("-of"),
                                                                QStringLiteral("csv=p=0"), out});
            QVERIFY2(got == video, qPrintable(out + QStringLiteral(": ") + got));
        }
        QVERIFY(app.close());
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestUserFlows, QCoreApplication>(true, argc, argv);
}

#include "tst_userflows.moc"
