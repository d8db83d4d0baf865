/*
 * Runs the built program against iPod folders made on disk and checks what ends up in their
 * databases, in the program's rows and in its messages. Each test makes a folder and clips, then
 * calls startWithIpod, which brings the program to the point where every clip is ready and the
 * iPod is chosen; the test itself clicks the start button. Results are read from outside the
 * program: its state through the driver socket, the database through the ipodfolder helpers.
 * Whatever has to be compared later, such as the database bytes, is taken before the program
 * starts. Each test has its own temporary folder, so none sees another's iPod.
 */
#include "tests/common/appsession.h"
#include "tests/common/ipodfolder.h"
#include "tests/common/startedapp.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

using namespace Qt::StringLiterals;

// The real program converting two clips with "Add to <name>" chosen, for an iPod
// folder libgpod itself made: libgpod reads the videos back from its database.
class TestIpodFlow : public QObject
{
    Q_OBJECT

    // Starts the program with the iPod folder listed, chooses "Add to <name>" and
    // adds the clips, waiting until each row is ready.
    static bool startWithIpod(StartedApp &app, const QString &ipod, const QString &name, const QStringList &clips,
                              const QString &answers = {}, int profile = -1, QProcessEnvironment env = {})
    {
        // An empty environment means the caller has no wishes of its own; ejectAfterTheRun passes
        // one that names its bus. All additions have to be made before the start, as a running
        // process no longer sees them.
        if (env.isEmpty())
            env = app.environment();
        env.insert(u"QEROMUX_IPOD_MOUNTS"_s, ipod);
        if (!answers.isEmpty())
            env.insert(u"QEROMUX_TEST_ANSWERS"_s, answers);
        // The order matters, and the chain stops at the first failure: the home folder has to
        // exist before the start, and commands need a running program. The box's text is polled,
        // as it may take a moment to read, for example, "Add to Ann's iPod".
        if (!QDir().mkpath(app.home()) || !app.start({}, env) || app.send("choose afterDoneBox 5") != "ok"
            || !QTest::qWaitFor([&] { return app.send("text Form1 afterDoneBox") == "Add to " + name.toUtf8(); }, 10000))
            return false;
        // The default of -1 leaves the profile as it is. It is chosen before the clips are
        // dropped, so that they are added with it in place.
        if (profile >= 0 && app.send("choose profileBox " + QByteArray::number(profile)) != "ok")
            return false;
        for (const QString &clip : clips) {
            if (app.send("drop " + clip.toUtf8()) != "ok")
                return false;
        }
        return app.waitForStatuses(int(clips.size()), u"ready"_s, 60000);
    }

private slots:
    void convertedClipsReachTheIpod_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("firewireId");
        // The second column goes to ipodfolder::make. A classic is made with a FireWire ID because
        // libgpod needs one to sign the database of such a model.
        QTest::newRow("iPod video") << u"MA002"_s << false;
        QTest::newRow("iPod classic") << u"MB029"_s << true;
    }

    void convertedClipsReachTheIpod()
    {
        QFETCH(QString, model);
        QFETCH(bool, firewireId);
        QTemporaryDir root;
        const QString ipod = root.filePath(u"ANN IPOD"_s);
        const QString song = root.filePath(u"song.mp3"_s);
        // The iPod holds music before the run, so that the comparisons further down have tracks
        // and a playlist that could be damaged.
        QVERIFY(testclips::make(song, testclips::Kind::AudioOnly, 1));
        QVERIFY(ipodfolder::make(ipod, model, u"Ann's iPod"_s, firewireId));
        QVERIFY(ipodfolder::addMusic(ipod, song, {u"First Song"_s, u"Second"_s}, u"Road"_s));
        const ipodfolder::Library before = ipodfolder::read(ipod);
        // Taken after the music is added and before the program starts: these are the bytes the
        // backup has to hold at the end.
        const QByteArray original = ipodfolder::databaseBytes(ipod);
        // One clip is already an .mp4 and the other is not; both names come out with ".mp4", which
        // is how the output is looked up below.
        const QStringList clips{root.filePath(u"Holiday.mp4"_s), root.filePath(u"Birthday party.flv"_s)};
        // The first clip carries a title tag, which the iPod lists; the second is named by its file.
        const QString tagged = u"Sommer am Meer \u2013 100%"_s;
        QVERIFY(testclips::make(clips.at(0), testclips::Kind::Mp4, 2, u"320x240"_s, tagged));
        QVERIFY(testclips::make(clips.at(1), testclips::Kind::FlashVideo));

        StartedApp app(root.path());
        QVERIFY(startWithIpod(app, ipod, u"Ann's iPod"_s, clips));
        QVERIFY2(app.send("text Form1 progressEdit").endsWith("Ann's iPod connected"), app.send("text Form1 progressEdit").constData());
        QCOMPARE(app.send("click startButton"), QByteArray("ok"));
        QVERIFY2(app.waitForStatuses(2, u"100%"_s, 180000), QJsonDocument(app.state()).toJson().constData());
        // The notice after the run names what was added.
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value(u"message"_s).toString().startsWith(u"2 videos were added to Ann's iPod."_s),
                                 30000);

        // Read only once the notice is up, because a row at 100% does not by itself show that the
        // run is over.
        const ipodfolder::Library after = ipodfolder::read(ipod);
        QCOMPARE(after.tracks.size(), before.tracks.size() + 2);
        // New tracks go after the old ones, and the old ones keep every compared field.
        QCOMPARE(after.tracks.mid(0, before.tracks.size()), before.tracks);
        // The first playlist is left out: in a libgpod database that is the master playlist, which
        // lists all tracks and so grows with the new videos.
        QCOMPARE(after.playlists.mid(1), before.playlists.mid(1));
        // Two encoders at once may finish in either order.
        const QList<ipodfolder::Track> addedTracks = after.tracks.mid(before.tracks.size());
        for (const QString &clip : clips) {
            const QString name = QFileInfo(clip).completeBaseName();
            // "Holiday.mp4" is looked up by its tag, and "Birthday party.flv" as "Birthday party",
            // without its ending.
            const QString title = clip == clips.at(0) ? tagged : name;
            // Looked up by title and not by position, as the order of the two is not fixed.
            const auto found = std::find_if(addedTracks.begin(), addedTracks.end(),
                                            [&](const ipodfolder::Track &track) { return track.title == title; });
            QVERIFY2(found != addedTracks.end(), qPrintable(title));
            const ipodfolder::Track &added = *found;
            const QString output = app.home() + u"/QERO/"_s + name + u".mp4"_s;
            QCOMPARE(added.mediatype, quint32(ITDB_MEDIATYPE_MOVIE));
            // durationOf gives seconds and the database milliseconds: for an output of 2.0
            // seconds, 1900 to 2100 passes.
            QVERIFY2(qAbs(added.lengthMs - appsession::durationOf(output) * 1000) <= 100, qPrintable(QString::number(added.lengthMs)));
            QCOMPARE(qint64(added.size), QFileInfo(output).size());
            QCOMPARE(added.fileSize, QFileInfo(output).size());
            QVERIFY(added.thumbnails);
        }
        QFile backup(ipod + u"/iPod_Control/iTunes/iTunesDB.qeromux-backup"_s);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        // The backup has to date from before the first addition. One renewed when the second video
        // was added would already list the first and fail here.
        QCOMPARE(backup.readAll(), original);
    }

    // A database that cannot be read by the time the files are added: each row says
    // it was converted but not added, the run goes on, and the file stays as it was.
    void unreadableDatabaseMarksRows()
    {
        QTemporaryDir root;
        const QString ipod = root.filePath(u"IPOD"_s);
        QVERIFY(ipodfolder::make(ipod, u"MA002"_s, u"Ann's iPod"_s, false));
        const QStringList clips{root.filePath(u"one.mp4"_s), root.filePath(u"two.mp4"_s)};
        for (const QString &clip : clips)
            QVERIFY(testclips::make(clip, testclips::Kind::Mp4));

        StartedApp app(root.path());
        QVERIFY(startWithIpod(app, ipod, u"Ann's iPod"_s, clips));
        // Spoiled only now, since startWithIpod needs a database that can be read to get the iPod
        // listed under its name. Opening with WriteOnly empties the file, and close writes the new
        // bytes out before the run starts.
        QFile database(ipod + u"/iPod_Control/iTunes/iTunesDB"_s);
        QVERIFY(database.open(QIODevice::WriteOnly));
        database.write("not a database");
        database.close();
        QCOMPARE(app.send("click startButton"), QByteArray("ok"));
        QVERIFY2(app.waitForStatuses(2, u"100%, not added"_s, 180000), QJsonDocument(app.state()).toJson().constData());
        // The damaged file may not be replaced by a fresh database, and no copied video may stay
        // behind on the iPod without an entry.
        QCOMPARE(ipodfolder::databaseBytes(ipod), QByteArray("not a database"));
        QVERIFY(ipodfolder::musicFiles(ipod).isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(app.state().value(u"message"_s).toString().startsWith(u"0 videos were added to"_s), 30000);
    }

    // A profile the iPod cannot play: the run asks first, and "No" (choose another
    // profile) starts nothing.
    void modelCheckAsksFirst_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("reason");
        // With -1 the profile stays as the program starts with it: this model is refused for any
        // video, so the choice does not matter.
        QTest::newRow("nano without video") << u"MA350"_s << u"Ann's nano"_s << -1 << u"it plays no video"_s;
        // 720p is 1280x720, above the 640x480 limit in the reason, so here it is the profile and
        // not the model alone that raises the question.
        QTest::newRow("classic, H.264 High 720p") << u"MB029"_s << u"Ann's iPod"_s << 21 << u"larger than 640x480"_s;
    }

    void modelCheckAsksFirst()
    {
        QFETCH(QString, model);
        QFETCH(QString, name);
        QFETCH(int, profile);
        QFETCH(QString, reason);
        QTemporaryDir root;
        const QString ipod = root.filePath(u"IPOD"_s);
        QVERIFY(ipodfolder::make(ipod, model, name, true));
        const QByteArray original = ipodfolder::databaseBytes(ipod);
        const QString clip = root.filePath(u"Holiday.mp4"_s);
        QVERIFY(testclips::make(clip, testclips::Kind::Mp4));

        StartedApp app(root.path());
        QByteArray errors;
        // Standard error has to reach the test by itself, as the question is read from there. The
        // mode is set before the start because it applies to processes started afterwards.
        app.process().setProcessChannelMode(QProcess::SeparateChannels);
        // The text may arrive in pieces and each read empties the channel, so the pieces are
        // gathered and the whole is searched.
        connect(&app.process(), &QProcess::readyReadStandardError, this, [&] { errors += app.process().readAllStandardError(); });
        // The "no" is handed over in the environment, so the question is answered without a key
        // press.
        QVERIFY(startWithIpod(app, ipod, name, {clip}, u"no"_s, profile));
        QCOMPARE(app.send("click startButton"), QByteArray("ok"));
        QTRY_VERIFY2_WITH_TIMEOUT(errors.contains("question: " + name.toUtf8() + " may not play what the profile"), errors.constData(),
                                  20000);
        QVERIFY2(errors.contains(reason.toUtf8()), errors.constData());
        // The row is still "ready", not at some percentage: nothing was started after the "no".
        QCOMPARE(app.statuses(), QStringList{u"ready"_s});
        QCOMPARE(ipodfolder::databaseBytes(ipod), original);
    }

    // After a run that added videos: Eject through the disk service where it runs,
    // else a word to eject before unplugging. The service is a stand-in on a bus of
    // the test's own, which notes what it was asked.
    void ejectAfterTheRun_data()
    {
        QTest::addColumn<QString>("service"); // none, works or busy
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("calls");
        QTest::addColumn<QString>("told");
        const QString added = u"1 video was added to Ann's iPod."_s;
        QTest::newRow("no disk service") << u"none"_s << QStringList{} << added + u" Eject it before unplugging it."_s << QString()
                                         << QString();
        QTest::newRow("ejected") << u"works"_s << QStringList{u"alt+y"_s} << added + u" Eject it now?"_s
                                 << u"Unmount sdz2\nEject Apple_iPod\n"_s << QString();
        QTest::newRow("kept") << u"works"_s << QStringList{u"alt+n"_s} << added + u" Eject it now?"_s << QString() << QString();
        // When the unmount is turned down, the log stays empty and the service's own reason is
        // passed on in the message.
        QTest::newRow("still in use") << u"busy"_s << QStringList{u"alt+y"_s} << added + u" Eject it now?"_s << QString()
                                      << u"Ann's iPod could not be ejected: target is busy."_s;
    }

    void ejectAfterTheRun()
    {
        QFETCH(QString, service);
        QFETCH(QStringList, keys);
        QFETCH(QString, asked);
        QFETCH(QString, calls);
        QFETCH(QString, told);
        QTemporaryDir root;
        const QString ipod = root.filePath(u"IPOD"_s);
        const QString clip = root.filePath(u"Holiday.mp4"_s);
        const QString log = root.filePath(u"udisks.log"_s);
        QVERIFY(ipodfolder::make(ipod, u"MA002"_s, u"Ann's iPod"_s, false));
        QVERIFY(testclips::make(clip, testclips::Kind::Mp4));

        // An AppSession, unlike the other tests here, because keysToMessage is needed to answer
        // the question with real keys.
        appsession::AppSession app(root.path());
        QProcessEnvironment env = app.environment();
        // The program asks the system bus; here that is a bus of the test's own.
        QProcess bus, disks;
        // With --nofork the daemon stays this test's child, so killing it below ends it; its
        // address is printed on standard output and read from there.
        bus.start(u"dbus-daemon"_s, {u"--session"_s, u"--nofork"_s, u"--print-address=1"_s});
        QVERIFY2(bus.waitForStarted() && bus.waitForReadyRead(10000), "dbus-daemon is missing (scripts/setup-deps.sh)");
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        env.insert(u"DBUS_SYSTEM_BUS_ADDRESS"_s, address);
        // For "none" the bus still runs, but with no disk service on it.
        if (service != u"none"_s) {
            // Looked for in /usr/bin alone, so that another python3 earlier on the PATH, which may
            // lack the dbus and gi modules, is not taken.
            const QString python = QStandardPaths::findExecutable(u"python3"_s, {u"/usr/bin"_s});
            QStringList arguments{qEnvironmentVariable("QEROMUX_SOURCE_DIR") + u"/tests/app/udisks_standin.py"_s, address, ipod, log};
            if (service == u"busy"_s)
                arguments << u"busy"_s;
            // Only standard error is passed through; standard output is kept for the "ready" line.
            // Waiting for that line keeps the program from starting before the service can answer.
            disks.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            disks.start(python, arguments);
            QVERIFY2(disks.waitForReadyRead(20000) && disks.readLine().trimmed() == "ready",
                     "python3-dbus or python3-gi is missing (scripts/setup-deps.sh)");
        }
        // The service is ended before the bus it is connected to. In the "none" row it was never
        // started, and both calls then do nothing.
        const auto stopBus = qScopeGuard([&] {
            disks.kill();
            disks.waitForFinished();
            bus.kill();
            bus.waitForFinished();
        });

        QVERIFY(startWithIpod(app, ipod, u"Ann's iPod"_s, {clip}, {}, -1, env));
        QCOMPARE(app.send("click startButton"), QByteArray("ok"));
        QVERIFY2(app.waitForStatuses(1, u"100%"_s, 180000), QJsonDocument(app.state()).toJson().constData());
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(u"message"_s).toString(), asked, 30000);
        if (!keys.isEmpty()) {
            app.keysToMessage(keys);
            // Waits for the question to go, whatever follows it. Without this the checks below
            // could still see the old text.
            QTRY_VERIFY_WITH_TIMEOUT(app.state().value(u"message"_s).toString() != asked, 10000);
        }
        // Three endings: a failure message appears; or, with no key pressed, the notice is still
        // up; or, after an answer, no message is left.
        if (!told.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(app.state().value(u"message"_s).toString(), told, 30000);
        else
            QCOMPARE(app.state().value(u"message"_s).toString(), keys.isEmpty() ? asked : QString());
        QFile calledFor(log);
        // A log that cannot be opened counts as empty, which covers the row where no service ran
        // to write one.
        QCOMPARE(calledFor.open(QIODevice::ReadOnly) ? QString::fromUtf8(calledFor.readAll()) : QString(), calls);
    }
};

int main(int argc, char **argv)
{
    // A QCoreApplication is enough for the test, because the windows belong to the program it
    // starts.
    return execOnPrivateDisplay<TestIpodFlow, QCoreApplication>(true, argc, argv);
}

#include "tst_ipodflow.moc"
