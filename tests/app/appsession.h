#pragma once

// The built qeromux started in a home folder of its own on the test's X server, its
// controls found through the test driver and pressed with the real pointer and
// keyboard (xdotool), as a user presses them.

#include "tests/app/driverline.h"
#include "tests/app/userenvironment.h"
#include "tests/common/testclips.h"

#include <QtNetwork>
#include <QtTest>

namespace appsession {

inline QString run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAll()).trimmed();
}

inline QString xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args);
}

// Whether the window tree under window holds one titled title: the player
// adopted into a panel of the main window is a descendant of it.
inline bool holdsWindow(const QString &window, const QString &title)
{
    return run(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"), window})
        .contains(QLatin1Char('"') + title + QLatin1Char('"'));
}

inline double durationOf(const QString &file)
{
    return run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                           QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .toDouble();
}

// A Flash Video source made in clips on first use and shared by the suite's later tests.
inline QString madeClip(const QTemporaryDir &clips, const QString &name, int seconds = 2,
                        const QString &size = QStringLiteral("320x240"))
{
    const QString path = clips.filePath(name);
    if (!QFileInfo::exists(path) && !testclips::make(path, testclips::Kind::FlashVideo, seconds, size))
        return {};
    return path;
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

    static QString program() { return qEnvironmentVariable("QEROMUX_APP_DIR") + QStringLiteral("/qeromux"); }

    // The environment of a start in this home folder, without the test driver:
    // a later copy started with it meets the running one.
    QProcessEnvironment environment() const { return userEnvironment(m_root, home()); }

    // Starts the program with the given command-line arguments and waits for
    // its window and its test driver.
    bool start(const QStringList &arguments = {})
    {
        QDir().mkpath(home());
        const QString socket = m_root + QStringLiteral("/driver-%1").arg(++s_starts);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("QEROMUX_TEST_DRIVER"), socket);
        m_app.setProcessEnvironment(env);
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(program(), arguments);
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
    // Waits until the list holds rows rows, each with that status.
    bool waitForStatuses(int rows, const QString &status, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (column("status") != QStringList(rows, status)) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(200);
        }
        return true;
    }

    qint64 pid() const { return m_app.processId(); }

    // The shown top-level windows of the program (the main window, boxes, dialogs).
    QStringList shownWindows() const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(m_app.processId()), QStringLiteral("--name"), QStringLiteral(".*")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The programs named name that the program started and that still run.
    QStringList children(const QString &name) const
    {
        return run(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(m_app.processId()), QStringLiteral("-x"), name})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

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
inline bool convertAll(AppSession &app, int rows)
{
    if (app.send("choose afterDoneBox 0") != "ok" || !app.press("Form1 startButton"))
        return false;
    return app.waitForStatuses(rows, QStringLiteral("100%"), 180000);
}

} // namespace appsession
