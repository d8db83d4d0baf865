// End to end: what the built qeromux tells about a run and what it did, on a
// private X server with a window manager, pressed with the real pointer and
// keyboard (xdotool). The test driver says what the window shows.

#include "tests/common/appsession.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

using namespace appsession;

class TestRunFeedback : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;

    QString clip(const QString &name, int seconds, const QString &size = QStringLiteral("320x240"))
    {
        return madeClip(m_clips, name, seconds, size);
    }

    // A session bus of the test's own with the accessibility bridge on, and
    // Debian's Python with its pyatspi bindings to read it.
    struct AccessibilityBus
    {
        QProcess bus;
        QString address;
        QString python;

        bool start()
        {
            python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
            if (python.isEmpty())
                python = QStandardPaths::findExecutable(QStringLiteral("python3"));
            QProcess check;
            check.start(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
            if (python.isEmpty() || !check.waitForFinished(30000) || check.exitCode() != 0)
                return false;
            bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
            if (!bus.waitForStarted() || !bus.waitForReadyRead(10000))
                return false;
            address = QString::fromUtf8(bus.readLine()).trimmed();
            return !address.isEmpty();
        }
        QProcessEnvironment environment(const AppSession &app) const
        {
            QProcessEnvironment env = app.environment();
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
            env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
            env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("0"));
            return env;
        }
        static QString script(const char *name)
        {
            return qEnvironmentVariable("QEROMUX_SOURCE_DIR") + QStringLiteral("/tests/app/") + QLatin1String(name);
        }
        ~AccessibilityBus()
        {
            bus.kill();
            bus.waitForFinished();
        }
    };

    static bool writeRunSettings(AppSession &app, int encoders)
    {
        const QString profile = app.home() + QStringLiteral("/Documents/QERO/Qeromux/profile");
        QFile settings(profile + QStringLiteral("/run.ini"));
        if (!QDir().mkpath(profile) || !settings.open(QIODevice::WriteOnly))
            return false;
        return settings.write(QStringLiteral("[Run]\r\nEncoders=%1\r\n").arg(encoders).toLatin1()) > 0;
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
    }

    // Three clips converted one after another: each row, while converting,
    // shows its time left after its percentage, and the progress line which job
    // converts and the list's time left; the status line tells the list before
    // and the tally after.
    void timeLeftWhileConverting()
    {
        QTemporaryDir root;
        const QStringList sources{clip(QStringLiteral("left 1.flv"), 40, QStringLiteral("640x360")),
                                  clip(QStringLiteral("left 2.flv"), 40, QStringLiteral("640x360")),
                                  clip(QStringLiteral("left 3.flv"), 40, QStringLiteral("640x360"))};
        QVERIFY(!sources.contains(QString()));
        AppSession app(root.path());
        QVERIFY(writeRunSettings(app, 1));
        QVERIFY(app.start());
        QVERIFY(app.addAndWait(sources));
        QTRY_COMPARE(app.send("text Form1 progressEdit"), QByteArray("3 jobs, 3 ready"));
        QCOMPARE(app.send("choose afterDoneBox 0"), QByteArray("ok"));
        QVERIFY(app.press("Form1 startButton"));

        static const QRegularExpression rowWithTime(QStringLiteral("^\\d{1,2}% \\d+:\\d\\d$"));
        static const QRegularExpression lineWithTime(
            QStringLiteral("^Converting: [0-2] of 3 done, 1 at work   \\d+%   \\d+:\\d\\d left$"));
        QList<bool> rowShowedTime(3, false);
        QStringList lines;
        bool lineShowedTime = false;
        const QDeadlineTimer deadline(240000);
        QJsonObject state;
        while (!deadline.hasExpired()) {
            state = app.state();
            const QJsonArray rows = state.value(QStringLiteral("rows")).toArray();
            for (int i = 0; i < rows.size(); ++i) {
                const QString shown = rows.at(i).toObject().value(QStringLiteral("shown")).toString();
                if (rowWithTime.match(shown).hasMatch())
                    rowShowedTime[i] = true;
            }
            const QString line = state.value(QStringLiteral("progress")).toString();
            if (!line.isEmpty() && (lines.isEmpty() || lines.last() != line))
                lines << line;
            lineShowedTime = lineShowedTime || lineWithTime.match(line).hasMatch();
            if (app.statuses() == QStringList(3, QStringLiteral("100%")))
                break;
            QTest::qWait(50);
        }
        QCOMPARE(app.statuses(), QStringList(3, QStringLiteral("100%")));
        QCOMPARE(rowShowedTime, QList<bool>(3, true));
        QVERIFY2(lineShowedTime, qPrintable(lines.join(QLatin1Char('|'))));
        // The end line names the folder, the home folder as "~".
        QString outputs = QDir::cleanPath(app.outputs());
        outputs.replace(0, app.home().size(), QStringLiteral("~"));
        QTRY_COMPARE(QString::fromUtf8(app.send("text Form1 progressEdit")), QStringLiteral("3 converted into ") + outputs);
        QVERIFY2(!lines.join(QLatin1Char('|')).contains(QStringLiteral("0:00 left")), qPrintable(lines.join(QLatin1Char('|'))));

        // The log: each job's command line and every line of its encoder begin
        // with its source's name.
        const QStringList log = app.state().value(QStringLiteral("log")).toString().split(QLatin1Char('\n'));
        for (int i = 1; i <= 3; ++i) {
            const QString name = QStringLiteral("[left %1.flv] ").arg(i);
            QVERIFY2(std::any_of(log.begin(), log.end(), [&](const QString &line) { return line.startsWith(name + QStringLiteral("vidmill ")); }),
                     qPrintable(name));
        }
        static const QRegularExpression named(QStringLiteral("^\\[left [1-3]\\.flv\\] "));
        int progressLines = 0;
        for (const QString &line : log) {
            if (!line.contains(QStringLiteral("time=")))
                continue;
            ++progressLines;
            QVERIFY2(named.match(line).hasMatch(), qPrintable(line));
        }
        QVERIFY(progressLines >= 3);
        QVERIFY(app.close());
    }

    // With three rows and none selected, a new folder typed into the box and
    // Enter: the box asks to create it, naming it, then whether to move the
    // three jobs there; the run writes them there.
    void destinationQuestionMovesJobs()
    {
        QTemporaryDir root;
        const QStringList sources{clip(QStringLiteral("d1.flv"), 2), clip(QStringLiteral("d2.flv"), 2), clip(QStringLiteral("d3.flv"), 2)};
        QVERIFY(!sources.contains(QString()));
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait(sources));
        const QString folder = root.filePath(QStringLiteral("moved here"));
        QVERIFY(app.press("Form1 pathdir"));
        app.keys({QStringLiteral("ctrl+a")});
        app.type(folder);
        QCOMPARE(app.send("text Form1 pathdir"), folder.toUtf8());
        app.keys({QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(),
                                  QStringLiteral("Create a new folder? ") + folder, 5000);
        app.keysToMessage({QStringLiteral("alt+y")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(),
                                  QStringLiteral("Move the 3 jobs in the list to %1?").arg(folder), 5000);
        app.keysToMessage({QStringLiteral("alt+y")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(), QString(), 5000);
        QVERIFY(convertAll(app, 3));
        for (const char *name : {"d1.mp4", "d2.mp4", "d3.mp4"})
            QVERIFY2(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).size() > 0, name);
        QVERIFY(app.close());
    }

    // A screen reader meets every picture button shown by its name, with its
    // hint as the description: the accessibility tree read with pyatspi on a
    // session bus of the test's own.
    void accessibilityTreeNamesButtons()
    {
        AccessibilityBus a11y;
        QVERIFY2(a11y.start(), "python3-pyatspi or dbus-daemon is missing (scripts/setup-deps.sh)");
        const QString &python = a11y.python;
        QTemporaryDir root;
        AppSession app(root.path());
        const QProcessEnvironment env = a11y.environment(app);
        QVERIFY(app.StartedApp::start({}, env));

        // Picture buttons shown at start with the names and hints they must carry.
        const QList<std::tuple<const char *, QString, QString>> expected{
            {"addButton", QStringLiteral("Add"), QStringLiteral("add movies")},
            {"trimBtn", QStringLiteral("Trim"), QStringLiteral("select start time and end time")},
            {"CropBtn", QStringLiteral("Crop"), QStringLiteral("set the region")},
            {"effectBtn", QStringLiteral("Effect"), QString()},
            {"mUpBtn", QStringLiteral("Move Up"), QString()},
            {"settingBtn", QStringLiteral("Settings"), QStringLiteral("Advanced Profile Settings")},
            {"browseBtn", QStringLiteral("Browse"), QString()},
            {"startButton", QStringLiteral("Start converting"), QStringLiteral("encoder")},
            {"previewBtn", QStringLiteral("Play"), QStringLiteral("Play")},
            {"snapshotBtn", QStringLiteral("Snapshot"), QStringLiteral("Snapshot")},
            {"shotDirButton", QStringLiteral("Open Snapshot Folder"), QStringLiteral("Open Snapshot Folder")},
            {"helpBtn", QStringLiteral("Help"), QStringLiteral("what can I help you?")},
            {"closeBtn", QStringLiteral("Close"), QString()},
        };
        QStringList tree;
        const QString script = AccessibilityBus::script("a11ytree.py");
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            QProcess reader;
            reader.setProcessEnvironment(env);
            reader.start(python, {script, QStringLiteral("qeromux")});
            QVERIFY(reader.waitForFinished(60000));
            tree = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            if (tree.size() >= expected.size())
                break;
            QTest::qWait(500);
        }
        for (const auto &[objectName, name, hint] : expected) {
            QVERIFY2(!app.send("where Form1 " + QByteArray(objectName)).startsWith("error"), objectName);
            QVERIFY2(tree.contains(name + QLatin1Char('\t') + hint), qPrintable(name + QStringLiteral(" in ") + tree.join(QLatin1Char('|'))));
        }
        app.stop();
    }

    // A run as a screen reader meets it, listening on the accessibility bus:
    // the progress bar tells the line it shows, START is named for what it
    // does now, and the end of the run is an alert, which is spoken at once.
    void runIsSpokenToScreenReaders()
    {
        AccessibilityBus a11y;
        QVERIFY2(a11y.start(), "python3-pyatspi or dbus-daemon is missing (scripts/setup-deps.sh)");
        const QStringList sources{clip(QStringLiteral("said 1.flv"), 8), clip(QStringLiteral("said 2.flv"), 8)};
        QVERIFY(!sources.contains(QString()));
        QTemporaryDir root;
        AppSession app(root.path());
        QVERIFY(writeRunSettings(app, 1));
        const QProcessEnvironment env = a11y.environment(app);
        QVERIFY(app.start({}, env));
        QVERIFY(app.addAndWait(sources));
        QCOMPARE(app.send("choose afterDoneBox 0"), QByteArray("ok"));

        QProcess listener;
        listener.setProcessEnvironment(env);
        listener.start(a11y.python, {AccessibilityBus::script("a11yevents.py"), QStringLiteral("qeromux"),
                                     QStringLiteral("converted"), QStringLiteral("converting"), QStringLiteral("180")});
        QStringList heard;
        const auto hear = [&] {
            while (listener.canReadLine())
                heard << QString::fromUtf8(listener.readLine()).trimmed();
        };
        QVERIFY(QTest::qWaitFor([&] { hear(); return heard.contains(QStringLiteral("ready")) || listener.state() == QProcess::NotRunning; }, 30000));
        QVERIFY2(heard.contains(QStringLiteral("ready")), qPrintable(QString::fromUtf8(listener.readAllStandardError())));
        QVERIFY(app.press("Form1 startButton"));
        QVERIFY(listener.waitForFinished(200000));
        hear();
        const QString all = heard.join(QLatin1Char('|'));

        const auto said = [&](const QString &kind, const QString &part) {
            return std::any_of(heard.begin(), heard.end(), [&](const QString &line) {
                return line.startsWith(kind + QLatin1Char('\t')) && line.contains(part);
            });
        };
        QVERIFY2(said(QStringLiteral("progress"), QStringLiteral(" of 2 done")), qPrintable(all));
        QVERIFY2(said(QStringLiteral("button"), QStringLiteral("Stop converting")), qPrintable(all));
        QString outputs = QDir::cleanPath(app.outputs());
        outputs.replace(0, app.home().size(), QStringLiteral("~"));
        QVERIFY2(heard.contains(QStringLiteral("alert\t2 converted into ") + outputs), qPrintable(all));
        QCOMPARE(app.statuses(), QStringList(2, QStringLiteral("100%")));
        QVERIFY(app.close());
    }

    // A snapshot of the paused preview says in the status line which file it wrote.
    void snapshotNoticeNamesTheFile()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("shot clip.flv"), 10);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({source}));
        QVERIFY(app.pressCell(0, 0)); // shows the job, and its folder takes the snapshots
        QVERIFY(app.press("Form1 previewBtn"));
        QTRY_COMPARE_WITH_TIMEOUT(app.pretime(), QStringLiteral("00:00:02 / 00:00:10"), 20000);
        QVERIFY(app.press("Form1 pauseBtn"));
        const int second = app.pretime().mid(6, 2).toInt();
        QVERIFY(app.press("Form1 snapshotBtn"));
        const QString name = QStringLiteral("shot clip.flv-%1.bmp").arg(second);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(app.outputs() + name).size() > 0, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(app.send("text Form1 progressEdit")).contains(QStringLiteral("Snapshot saved: ")), 10000);
        QVERIFY2(QString::fromUtf8(app.send("text Form1 progressEdit")).contains(name), app.send("text Form1 progressEdit").constData());
        QVERIFY(app.press("Form1 stopBtn"));
        QVERIFY(app.close());
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestRunFeedback, QCoreApplication>(true, argc, argv);
}

#include "tst_runfeedback.moc"
