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
        static const QRegularExpression lineWithTime(QStringLiteral("^Converting [1-3] of 3   \\d+%   \\d+:\\d\\d left$"));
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
        QTRY_COMPARE(app.send("text Form1 progressEdit"), QByteArray("Done: 3 converted, 0 failed"));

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
        app.keys({QStringLiteral("alt+y")});
        QTRY_COMPARE_WITH_TIMEOUT(app.state().value(QStringLiteral("message")).toString(),
                                  QStringLiteral("Move the 3 jobs in the list to %1?").arg(folder), 5000);
        app.keys({QStringLiteral("alt+y")});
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
        // Debian's interpreter: the bindings are its package, not another Python's.
        QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
        if (python.isEmpty())
            python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "python3 is missing");
        QProcess check;
        check.start(python, {QStringLiteral("-c"), QStringLiteral("import pyatspi")});
        QVERIFY2(check.waitForFinished(30000) && check.exitCode() == 0, "python3-pyatspi is missing (scripts/setup-deps.sh)");

        QTemporaryDir root;
        QProcess bus;
        bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QVERIFY(bus.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        QVERIFY(!address.isEmpty());

        AppSession app(root.path());
        QProcessEnvironment env = app.environment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("0"));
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
            {"startButton", QStringLiteral("Start"), QStringLiteral("encoder")},
            {"previewBtn", QStringLiteral("Play"), QStringLiteral("Play")},
            {"snapshotBtn", QStringLiteral("Snapshot"), QStringLiteral("Snapshot")},
            {"shotDirButton", QStringLiteral("Open Snapshot Folder"), QStringLiteral("Open Snapshot Folder")},
            {"helpBtn", QStringLiteral("Help"), QStringLiteral("what can I help you?")},
            {"closeBtn", QStringLiteral("Close"), QString()},
        };
        QStringList tree;
        const QString script = qEnvironmentVariable("QEROMUX_SOURCE_DIR") + QStringLiteral("/tests/app/a11ytree.py");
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
        bus.kill();
        bus.waitForFinished();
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
