// The built program converting a list with two encoders at once, on a private X
// server with a window manager: START pressed with the real pointer (xdotool), the
// program's test driver only adding files and saying where controls are and what
// the rows show.

#include "tests/common/startedapp.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The processes of this user running the given program file now.
QList<qint64> processesOf(const QString &programPath)
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == programPath)
            pids << pid;
    }
    return pids;
}

// The length of a file's video stream in seconds; 0 when ffprobe finds none.
double videoSeconds(const QString &path)
{
    return run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                           QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("format=duration"),
                                           QStringLiteral("-of"), QStringLiteral("csv=p=0"), path})
        .toDouble();
}

bool isPercentage(const QString &status)
{
    return status.endsWith(QLatin1Char('%')) && status != QLatin1StringView("100%");
}

} // namespace

class TestParallelRun : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    StartedApp m_app{m_root.path()};
    QByteArray m_errors;
    QString m_mounted;

    QString home() const { return m_app.home(); }
    QString destination() const { return home() + QStringLiteral("/QERO"); }
    // Its own copy: the encoders counted are this test's alone.
    static QString vidmill() { return QFileInfo(StartedApp::programFolder() + QStringLiteral("/vidmill")).canonicalFilePath(); }

    QByteArray send(const QByteArray &command) { return m_app.send(command); }
    QStringList statuses() { return m_app.statuses(); }

    // Starts the program with two encoders at once; questions are answered from answers.
    bool startApp(const QString &answers)
    {
        closeApp(); // a test that failed half way may have left it running
        const QString profile = home() + QStringLiteral("/Documents/QERO/Qeromux/profile");
        QDir().mkpath(profile);
        QFile settings(profile + QStringLiteral("/run.ini"));
        if (!settings.open(QIODevice::WriteOnly))
            return false;
        settings.write("[Run]\r\nEncoders=2\r\n");
        settings.close();
        QFile::remove(profile + QStringLiteral("/joblist.journal")); // each test begins with an empty list
        QProcessEnvironment env = m_app.environment();
        env.insert(QStringLiteral("QEROMUX_TEST_ANSWERS"), answers);
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // no desktop notices from a test
        m_errors.clear();
        return m_app.start({}, env);
    }

    void closeApp() { m_app.stop(); }

    // Drops the files on the list and waits until each is a "ready" row.
    bool addFiles(const QStringList &files)
    {
        for (const QString &file : files) {
            if (send("drop " + file.toUtf8()) != "ok")
                return false;
        }
        return m_app.waitForStatuses(files.size(), QStringLiteral("ready"), 60000);
    }

    // A press of START with the real pointer, where the program says it is.
    bool pressStart() { return pressAt(send("where Form1 startButton")); }

    // A press with the real pointer at "x y" as the driver gave it.
    bool pressAt(const QByteArray &where)
    {
        const QList<QByteArray> xy = where.split(' ');
        if (xy.size() != 2)
            return false;
        run(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::fromLatin1(xy[0]), QString::fromLatin1(xy[1])});
        QTest::qWait(100);
        run(QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("1")});
        return true;
    }

    // Return for the message shown, once the window manager has given it the keyboard:
    // a key sent earlier reaches the main window, whose buttons answer Return too.
    bool answerMessage()
    {
        const bool boxActive = QTest::qWaitFor([] {
            const QString geometry = run(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowgeometry")});
            return !geometry.isEmpty() && !geometry.contains(QStringLiteral("795x562"));
        }, 10000);
        run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
        return boxActive;
    }

    QString shownMessage()
    {
        return QJsonDocument::fromJson(send("state")).object().value(QStringLiteral("message")).toString();
    }

    static QString lockedNotice()
    {
        return QStringLiteral("This job is being converted. It can be changed once it has finished, or after the run has "
                              "been stopped.");
    }

    QStringList makeClips(const QString &prefix, int count, int seconds)
    {
        QStringList clips;
        for (int i = 1; i <= count; ++i) {
            const QString clip = m_root.filePath(QStringLiteral("%1 %2.flv").arg(prefix).arg(i));
            if (testclips::make(clip, testclips::Kind::FlashVideo, seconds, QStringLiteral("640x360")))
                clips << clip;
        }
        return clips;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
        QVERIFY(QDir().mkpath(destination()));
        QProcess &app = m_app.process();
        app.setProcessChannelMode(QProcess::SeparateChannels);
        connect(&app, &QProcess::readyReadStandardError, this, [this, &app] { m_errors += app.readAllStandardError(); });
    }

    // Four real clips convert with two encoders seen running at once; every
    // output is a whole video of its source's length.
    void fourClipsTwoAtOnce()
    {
        const QStringList clips = makeClips(QStringLiteral("four"), 4, 4);
        QCOMPARE(clips.size(), 4);
        QVERIFY(startApp(QString()));
        QCOMPARE(send("choose afterDoneBox 0"), QByteArray("ok"));
        QVERIFY(addFiles(clips));

        const QString vidmill = TestParallelRun::vidmill();
        int mostEncoders = 0;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] { mostEncoders = qMax(mostEncoders, int(processesOf(vidmill).size())); });
        watch.start();
        QVERIFY(pressStart());
        int mostConverting = 0;
        QDeadlineTimer deadline(180000);
        QStringList shown;
        while (!deadline.hasExpired()) {
            shown = statuses();
            mostConverting = qMax(mostConverting, int(std::count_if(shown.begin(), shown.end(), isPercentage)));
            if (shown == QStringList(4, QStringLiteral("100%")))
                break;
            QTest::qWait(20);
        }
        watch.stop();
        QCOMPARE(shown, QStringList(4, QStringLiteral("100%")));
        QVERIFY2(mostEncoders >= 2, "never two encoders at once"); // one that has printed its end may still be tidying up
        QCOMPARE(mostConverting, 2);
        for (int i = 1; i <= 4; ++i) {
            const double seconds = videoSeconds(destination() + QStringLiteral("/four %1.mp4").arg(i));
            QVERIFY2(seconds > 3.5 && seconds < 4.5, qPrintable(QString::number(seconds)));
        }
        QTRY_VERIFY(processesOf(vidmill).isEmpty());
        closeApp();
    }

    // Sources of one name, from two folders or one file twice, converted two at
    // a time: each row writes a file of its own, with its own length.
    void sameNamesTwoAtOnce_data()
    {
        QTest::addColumn<QStringList>("sources"); // in the test's folder
        QTest::addColumn<QList<double>>("seconds");
        QTest::newRow("one name in two folders") << QStringList{QStringLiteral("a/clip.flv"), QStringLiteral("b/clip.flv")}
                                                 << QList<double>{2, 4};
        QTest::newRow("one file twice") << QStringList{QStringLiteral("a/clip.flv"), QStringLiteral("a/clip.flv")}
                                        << QList<double>{2, 2};
    }
    void sameNamesTwoAtOnce()
    {
        QFETCH(QStringList, sources);
        QFETCH(QList<double>, seconds);
        QStringList files;
        for (int i = 0; i < sources.size(); ++i) {
            const QString file = m_root.filePath(sources.at(i));
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
            if (!QFileInfo::exists(file))
                QVERIFY(testclips::make(file, testclips::Kind::FlashVideo, int(seconds.at(i)), QStringLiteral("320x240")));
            files << file;
        }
        QVERIFY(QDir(destination()).removeRecursively() && QDir().mkpath(destination()));
        QVERIFY(startApp(QString()));
        QCOMPARE(send("choose afterDoneBox 0"), QByteArray("ok"));
        QVERIFY(addFiles(files));
        QVERIFY(pressStart());
        QTRY_COMPARE_WITH_TIMEOUT(statuses(), QStringList(2, QStringLiteral("100%")), 120000);
        const QJsonArray rows = QJsonDocument::fromJson(send("state")).object().value(QStringLiteral("rows")).toArray();
        QCOMPARE(rows.size(), 2);
        QStringList names;
        for (int i = 0; i < 2; ++i) {
            const QString name = rows.at(i).toObject().value(QStringLiteral("destination")).toString();
            names << name;
            const double written = videoSeconds(destination() + QLatin1Char('/') + name);
            QVERIFY2(qAbs(written - seconds.at(i)) < 0.3, qPrintable(QStringLiteral("%1: %2 s").arg(name).arg(written)));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("clip.mp4"), QStringLiteral("clip(new).mp4")}));
        QStringList standing = QDir(destination()).entryList(QDir::Files | QDir::Hidden);
        standing.sort();
        names.sort();
        QCOMPARE(standing, names);
        closeApp();
    }

    // START pressed again in the middle of a run and answered Yes: the running
    // encoders end, nothing half-written is left, their rows are "ready" again
    // and a finished row keeps its file and its "100%".
    void stopInTheMiddle()
    {
        const QStringList clips = makeClips(QStringLiteral("long"), 3, 120); // long enough that none ends before Stop
        QCOMPARE(clips.size(), 3);
        const QString done = m_root.filePath(QStringLiteral("short.flv"));
        QVERIFY(testclips::make(done, testclips::Kind::FlashVideo, 1, QStringLiteral("160x120")));
        QVERIFY(startApp(QStringLiteral("yes")));
        QVERIFY(addFiles({done}));
        QVERIFY(pressStart());
        QTRY_COMPARE_WITH_TIMEOUT(statuses(), QStringList{QStringLiteral("100%")}, 60000);
        // Chosen after the first run: Browse Output must not happen after a stopped one
        // (here it would show that no program opens the folder).
        QCOMPARE(send("choose afterDoneBox 1"), QByteArray("ok"));
        const QStringList before = QDir(destination()).entryList(QDir::Files | QDir::Hidden);

        for (const QString &clip : clips)
            QCOMPARE(send("drop " + clip.toUtf8()), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(statuses().size(), 4, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(statuses().mid(1), QStringList(3, QStringLiteral("ready")), 60000);
        QVERIFY(pressStart());
        // Both encoders have written part of their outputs.
        const QString vidmill = TestParallelRun::vidmill();
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            const QStringList shown = statuses();
            return shown.size() == 4 && isPercentage(shown.at(1)) && shown.at(1) != u"0%" && isPercentage(shown.at(2))
                   && shown.at(2) != u"0%";
        }(), 60000);
        QCOMPARE(processesOf(vidmill).size(), 2);
        QVERIFY(QDir(destination()).entryList(QDir::Files | QDir::Hidden).size() > before.size());

        // A converting row takes no rename and no trim: a message says why, and it keeps its output.
        const QString converting = QJsonDocument::fromJson(send("state"))
                                       .object().value(QStringLiteral("rows")).toArray().at(1).toObject()
                                       .value(QStringLiteral("destination")).toString();
        QVERIFY(pressAt(send("cell 1 0")));  // selects the row
        QVERIFY(pressAt(send("cell 1 3")));  // its Destination cell
        QTRY_COMPARE(shownMessage(), lockedNotice());
        QVERIFY(answerMessage());
        QTRY_COMPARE(shownMessage(), QString());
        QCOMPARE(send("click trimBtn"), QByteArray("ok"));
        QTRY_COMPARE(shownMessage(), lockedNotice());
        QVERIFY(answerMessage());
        QTRY_COMPARE(shownMessage(), QString());
        QCOMPARE(QJsonDocument::fromJson(send("state"))
                     .object().value(QStringLiteral("rows")).toArray().at(1).toObject()
                     .value(QStringLiteral("destination")).toString(),
                 converting);

        QVERIFY(pressStart());
        QTRY_VERIFY_WITH_TIMEOUT(processesOf(vidmill).isEmpty(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(statuses(),
                                  (QStringList{QStringLiteral("100%"), QStringLiteral("ready"), QStringLiteral("ready"),
                                               QStringLiteral("ready")}),
                                  10000);
        QTRY_VERIFY2(m_errors.contains("question: Stop converting? The jobs not finished go back to ready."), m_errors.right(600).constData());
        QCOMPARE(QDir(destination()).entryList(QDir::Files | QDir::Hidden), before);
        QVERIFY(videoSeconds(destination() + QLatin1Char('/') + before.value(0)) > 0.5);
        // The window stays; no folder was opened after a stopped run.
        QCOMPARE(m_app.process().state(), QProcess::Running);
        QTest::qWait(1000);
        QCOMPARE(QJsonDocument::fromJson(send("state")).object().value(QStringLiteral("message")).toString(), QString());
        closeApp();
    }

    // A destination on a disk too small for one of the outputs: that job fails,
    // the others finish.
    void fullDisk()
    {
        if (::geteuid() != 0)
            QSKIP("a small filesystem for the destination can only be mounted as root");
        closeApp();
        QVERIFY(QDir(destination()).removeRecursively());
        QVERIFY(QDir().mkpath(destination()));
        if (::mount("tmpfs", QFile::encodeName(destination()).constData(), "tmpfs", 0, "size=3m") != 0)
            QSKIP("mounting a small tmpfs failed");
        m_mounted = destination();
        const QString smallA = m_root.filePath(QStringLiteral("small a.flv"));
        const QString smallB = m_root.filePath(QStringLiteral("small b.flv"));
        const QString big = m_root.filePath(QStringLiteral("big.flv"));
        QVERIFY(testclips::make(smallA, testclips::Kind::FlashVideo, 1, QStringLiteral("640x360")));
        QVERIFY(testclips::make(smallB, testclips::Kind::FlashVideo, 1, QStringLiteral("640x360")));
        QVERIFY(testclips::make(big, testclips::Kind::FlashVideo, 60, QStringLiteral("640x360")));
        QVERIFY(startApp(QString()));
        QCOMPARE(send("choose afterDoneBox 0"), QByteArray("ok"));
        QVERIFY(addFiles({smallA, smallB, big}));
        QVERIFY(pressStart());
        QStringList shown;
        QDeadlineTimer deadline(180000);
        while (!deadline.hasExpired()) {
            shown = statuses();
            if (std::none_of(shown.begin(), shown.end(), [](const QString &s) { return s == u"ready" || isPercentage(s); }))
                break;
            QTest::qWait(100);
        }
        QCOMPARE(shown, (QStringList{QStringLiteral("100%"), QStringLiteral("100%"), QStringLiteral(" -  -  -  ")}));
        QVERIFY(videoSeconds(destination() + QStringLiteral("/small a.mp4")) > 0.5);
        QVERIFY(videoSeconds(destination() + QStringLiteral("/small b.mp4")) > 0.5);
        // The failed job leaves nothing behind.
        QCOMPARE(QDir(destination()).entryList(QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral("small a.mp4"), QStringLiteral("small b.mp4")}));
        closeApp();
    }

    void cleanupTestCase()
    {
        closeApp();
        if (!m_mounted.isEmpty())
            ::umount2(QFile::encodeName(m_mounted).constData(), MNT_DETACH);
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestParallelRun, QCoreApplication>(true, argc, argv);
}

#include "tst_parallelrun.moc"
