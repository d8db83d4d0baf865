// End to end: the built qeromux on a private X server with a window manager,
// pressed with the real pointer and keyboard (xdotool) as a user would press.
// The program's test driver only says where its controls are and what the
// window shows; every press goes through X like a user's.

#include "tests/app/driverline.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

#include <cmath>

namespace {

QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAll()).trimmed();
}

QString xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args);
}

// Whether the window tree under window holds one titled title: the player
// adopted into a panel of the main window is a descendant of it.
bool holdsWindow(const QString &window, const QString &title)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), window})
        .contains(QLatin1Char('"') + title + QLatin1Char('"'));
}

double durationOf(const QString &file)
{
    return run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                           QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .toDouble();
}

// One start of the program in a home folder of its own.
class AppSession
{
public:
    explicit AppSession(const QString &root) : m_root(root) {}
    ~AppSession()
    {
        if (m_app.state() == QProcess::NotRunning)
            return;
        // The exit steps end the players and encoders it started.
        send("click closeBtn");
        if (!m_app.waitForFinished(20000)) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    QString home() const { return m_root + QStringLiteral("/users/ann"); }
    QString outputs() const { return home() + QStringLiteral("/QERO/"); }

    bool start()
    {
        QDir().mkpath(home());
        const QString socket = m_root + QStringLiteral("/driver-%1").arg(++s_starts);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("USER"), QStringLiteral("ann"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root);
        env.insert(QStringLiteral("TMPDIR"), m_root);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
        env.insert(QStringLiteral("QEROMUX_TEST_DRIVER"), socket);
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(qEnvironmentVariable("QEROMUX_APP_DIR") + QStringLiteral("/qeromux"));
        if (!m_app.waitForStarted())
            return false;
        for (int i = 0; i < 100; ++i) {
            m_driver.connectToServer(socket);
            if (m_driver.waitForConnected(200))
                break;
            QTest::qWait(200);
        }
        for (int i = 0; i < 100 && m_mainWindow.isEmpty(); ++i) {
            m_mainWindow = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(m_app.processId()), QStringLiteral("--name"), QStringLiteral("^Qeromux$")})
                               .section(QLatin1Char('\n'), 0, 0);
            if (m_mainWindow.isEmpty())
                QTest::qWait(200);
        }
        QTest::qWait(500); // the window manager settles the window
        return m_driver.state() == QLocalSocket::ConnectedState && !m_mainWindow.isEmpty();
    }

    QString mainWindow() const { return m_mainWindow; }

    QByteArray send(const QByteArray &command) { return driverLine(m_driver, command); }

    QJsonObject state() { return QJsonDocument::fromJson(send("state")).object(); }

    QStringList column(const char *name)
    {
        QStringList list;
        for (const QJsonValue &row : state().value(QStringLiteral("rows")).toArray())
            list << row.toObject().value(QLatin1String(name)).toString();
        return list;
    }

    QStringList profiles()
    {
        QStringList list;
        for (const QJsonValue &name : state().value(QStringLiteral("profiles")).toArray())
            list << name.toString();
        return list;
    }

    QString pretime() { return state().value(QStringLiteral("pretime")).toString(); }

    // A left click of the real pointer at a point the driver named.
    bool clickAt(const QByteArray &where)
    {
        const QList<QByteArray> xy = where.split(' ');
        if (xy.size() != 2 || where.startsWith("error"))
            return false;
        xdotool({QStringLiteral("mousemove"), QString::fromLatin1(xy[0]), QString::fromLatin1(xy[1])});
        QTest::qWait(100);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        QTest::qWait(300);
        return true;
    }

    // "Form1 previewBtn": a control of a shown window, waiting for it to show.
    bool press(const QByteArray &control)
    {
        QByteArray where;
        for (int i = 0; i < 50; ++i) {
            where = send("where " + control);
            if (!where.startsWith("error"))
                break;
            QTest::qWait(200);
        }
        return clickAt(where);
    }

    bool pressCell(int row, int column) { return clickAt(send("cell " + QByteArray::number(row) + ' ' + QByteArray::number(column))); }

    static void keys(const QStringList &names)
    {
        for (const QString &name : names)
            xdotool({QStringLiteral("key"), name});
        QTest::qWait(200);
    }

    static void type(const QString &text)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        QTest::qWait(200);
    }

    bool addAndWait(const QStringList &files)
    {
        for (const QString &file : files) {
            if (send("drop " + file.toUtf8()) != "ok")
                return false;
        }
        for (int i = 0; i < 300; ++i) {
            const QStringList statuses = column("status");
            if (statuses.size() == files.size() && !statuses.contains(QString()))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

    // Closes the program with its close button: true when it ended cleanly.
    bool close()
    {
        if (!press("Form1 closeBtn"))
            return false;
        // The press waits in the event loop, where the end may already have been seen.
        if (m_app.state() != QProcess::NotRunning && !m_app.waitForFinished(20000))
            return false;
        return m_app.exitStatus() == QProcess::NormalExit && m_app.exitCode() == 0;
    }

private:
    static inline int s_starts = 0;
    QString m_root;
    QProcess m_app;
    QLocalSocket m_driver;
    QString m_mainWindow;
};

// Waits for every row's status to become "100%" after Start, with "No Action".
bool convertAll(AppSession &app, int rows)
{
    if (app.send("choose afterDoneBox 0") != "ok" || !app.press("Form1 startButton"))
        return false;
    for (int i = 0; i < 900; ++i) {
        if (app.column("status") == QStringList(rows, QStringLiteral("100%")))
            return true;
        QTest::qWait(200);
    }
    return false;
}

} // namespace

class TestUserFlows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;

    QString clip(const QString &name, int seconds)
    {
        const QString path = m_clips.filePath(name);
        if (!QFileInfo::exists(path) && !testclips::make(path, testclips::Kind::FlashVideo, seconds))
            return {};
        return path;
    }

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
        QVERIFY(second >= 2 && second < 10);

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
        AppSession::keys({QStringLiteral("ctrl+a")});
        AppSession::type(QStringLiteral("renamed"));
        AppSession::keys({QStringLiteral("Return")});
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
        AppSession::keys({QStringLiteral("Home"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"),
                          QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right"), QStringLiteral("Right")});
        AppSession::type(QStringLiteral("4"));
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
            AppSession::keys({QStringLiteral("ctrl+a")});
            AppSession::type(QStringLiteral("Pocket"));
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

    // The profile list holds the seventeen MPEG-4 profiles as before, then the H.264 ones;
    // a file converted with one of those is H.264 Baseline.
    void h264ProfileFromTheList()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("ride.flv"), 2);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        const QStringList listed = app.profiles();
        QCOMPARE(listed.size(), 21);
        QCOMPARE(listed.first(), QStringLiteral("iPod MPEG-4 320x240 (*.mp4)"));
        QCOMPARE(listed.at(16), QStringLiteral("Custom iPhone Video (*.mp4)"));
        QCOMPARE(listed.mid(17), (QStringList{QStringLiteral("iPod H.264 320x240 (*.mp4)"), QStringLiteral("iPod H.264 640x480 (*.mp4)"),
                                              QStringLiteral("iPhone H.264 480x320 (*.mp4)"),
                                              QStringLiteral("iPhone H.264 Wide Screen (*.mp4)")}));
        QCOMPARE(app.send("choose profileBox 17"), QByteArray("ok"));
        QVERIFY(app.addAndWait({source}));
        QVERIFY(convertAll(app, 1));
        const QString video = run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                                             QStringLiteral("v"), QStringLiteral("-show_entries"),
                                                             QStringLiteral("stream=codec_name,profile,level,width,height"),
                                                             QStringLiteral("-of"), QStringLiteral("csv=p=0"), app.outputs() + QStringLiteral("ride.mp4")});
        QCOMPARE(video, QStringLiteral("h264,Constrained Baseline,320,240,13"));
        QVERIFY(app.close());
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestUserFlows, QCoreApplication>(true, argc, argv);
}

#include "tst_userflows.moc"
