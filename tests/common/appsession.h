#pragma once

// The built qeromux started in a home folder of its own on the test's X server, its
// controls found through the test driver and pressed with the real pointer and
// keyboard (xdotool), as a user presses them.

#include "tests/common/startedapp.h"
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

// One start of the program in a home folder of its own, with its main window as
// the X server sees it.
class AppSession : public StartedApp
{
public:
    using StartedApp::StartedApp;

    // Starts the program with the given command-line arguments (and
    // environment, when one is given) and waits for its window and its test driver.
    bool start(const QStringList &arguments = {}, const QProcessEnvironment &env = {})
    {
        m_mainWindow.clear();
        if (!StartedApp::start(arguments, env))
            return false;
        for (int i = 0; i < 100 && m_mainWindow.isEmpty(); ++i) {
            m_mainWindow = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(pid()), QStringLiteral("--name"), QStringLiteral("^Qeromux$")})
                               .section(QLatin1Char('\n'), 0, 0);
            if (m_mainWindow.isEmpty())
                QTest::qWait(200);
        }
        // The window manager has settled the window once it has made it the active one.
        if (!m_mainWindow.isEmpty())
            (void)QTest::qWaitFor([this] { return xdotool({QStringLiteral("getactivewindow")}) == m_mainWindow; }, 5000);
        return !m_mainWindow.isEmpty();
    }

    QString mainWindow() const { return m_mainWindow; }

    // The shown top-level windows of the program (the main window, boxes, dialogs).
    QStringList shownWindows() const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                        QString::number(pid()), QStringLiteral("--name"), QStringLiteral(".*")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The programs named name that the program started and that still run.
    QStringList children(const QString &name) const
    {
        return run(QStringLiteral("pgrep"), {QStringLiteral("-P"), QString::number(pid()), QStringLiteral("-x"), name})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    QStringList profiles()
    {
        QStringList list;
        for (const QJsonValue &name : state().value(QStringLiteral("profiles")).toArray())
            list << name.toString();
        return list;
    }

    QString pretime() { return state().value(QStringLiteral("pretime")).toString(); }

    // The presses and key strokes the program has finished handling; -1 once it has ended.
    qint64 handled()
    {
        bool number = false;
        const qint64 count = send("handled").toLongLong(&number);
        return number ? count : -1;
    }

    // Waits until the program has handled count more presses or key strokes than
    // it had at before, or has ended (its close button, say).
    bool waitHandled(qint64 before, qint64 count = 1)
    {
        return QTest::qWaitFor([&] {
            const qint64 now = handled();
            return now < 0 || now >= before + count;
        }, 10000);
    }

    // A left click of the real pointer at a point the driver named, once the
    // program has handled it.
    bool clickAt(const QByteArray &where)
    {
        const QList<QByteArray> xy = where.split(' ');
        if (xy.size() != 2 || where.startsWith("error"))
            return false;
        const qint64 before = handled();
        const QString x = QString::fromLatin1(xy[0]);
        const QString y = QString::fromLatin1(xy[1]);
        xdotool({QStringLiteral("mousemove"), x, y});
        // The server has the pointer there before the click (its events stay in order).
        (void)QTest::qWaitFor([&] {
            const QString at = xdotool({QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
            return at.contains(QStringLiteral("X=") + x + QLatin1Char('\n')) && at.contains(QStringLiteral("Y=") + y + QLatin1Char('\n'));
        }, 5000);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
        return waitHandled(before);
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

    // Key strokes, each handled by the program before the next.
    void keys(const QStringList &names)
    {
        for (const QString &name : names) {
            const qint64 before = handled();
            xdotool({QStringLiteral("key"), name});
            waitHandled(before);
        }
    }

    // Key strokes for the message shown, once the window manager has given it the
    // keyboard: keys sent before reach the main window, whose buttons take them too.
    void keysToMessage(const QStringList &names)
    {
        (void)QTest::qWaitFor([this] {
            const QString active = xdotool({QStringLiteral("getactivewindow")});
            return !active.isEmpty() && active != m_mainWindow;
        }, 10000);
        keys(names);
    }

    // Typed text (one key stroke a character), handled by the program.
    void type(const QString &text)
    {
        const qint64 before = handled();
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        waitHandled(before, text.size());
    }

    // Closes the program with its close button: true when it ended cleanly.
    bool close()
    {
        if (!press("Form1 closeBtn"))
            return false;
        // The press waits in the event loop, where the end may already have been seen.
        QProcess &app = process();
        if (app.state() != QProcess::NotRunning && !app.waitForFinished(20000))
            return false;
        return app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0;
    }

private:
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
