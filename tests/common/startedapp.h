#pragma once

// The built qeromux as an end-to-end test starts it: from the test's own copy of
// the program folder, as the user ann with her home, runtime, temporary, cache and
// config folders inside the test's root, on the test's X display, and with its
// test driver listening on a socket in the root.

#include "tests/common/driverline.h"
#include "tests/common/programfolder.h"
#include "tests/common/userenvironment.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

class StartedApp
{
public:
    explicit StartedApp(QString root) : m_root(std::move(root)) { m_app.setProcessChannelMode(QProcess::ForwardedChannels); }
    ~StartedApp() { stop(); }
    StartedApp(const StartedApp &) = delete;
    StartedApp &operator=(const StartedApp &) = delete;

    QString root() const { return m_root; }
    QString home() const { return m_root + QStringLiteral("/users/ann"); }
    QString outputs() const { return home() + QStringLiteral("/QERO/"); }

    // The test's own copy of the program folder, and the program in it.
    static QString programFolder() { return programfolder::own(); }
    static QString program() { return programFolder() + QStringLiteral("/qeromux"); }

    // The environment of a start in this home folder, without the test driver:
    // a later copy started with it meets the running one.
    QProcessEnvironment environment() const { return userEnvironment(m_root, home()); }

    // Its channels are forwarded to the test's unless the test sets them otherwise.
    QProcess &process() { return m_app; }
    qint64 pid() const { return m_app.processId(); }

    // Starts the program with these arguments, in env (environment() when empty)
    // with a test driver of its own, and waits until the driver answers.
    bool start(const QStringList &arguments = {}, QProcessEnvironment env = {})
    {
        if (programFolder().isEmpty() || !QDir().mkpath(home()))
            return false;
        if (env.isEmpty())
            env = environment();
        const QString socket = m_root + QStringLiteral("/driver-%1").arg(++s_starts);
        env.insert(QStringLiteral("QEROMUX_TEST_DRIVER"), socket);
        m_driver.abort();
        m_app.setProcessEnvironment(env);
        m_app.start(program(), arguments);
        if (!m_app.waitForStarted())
            return false;
        const QDeadlineTimer deadline(20000);
        do {
            m_driver.connectToServer(socket);
            if (m_driver.waitForConnected(200))
                return true;
            QTest::qWait(100);
        } while (!deadline.hasExpired() && m_app.state() == QProcess::Running);
        return false;
    }

    // Ends the program as its close button does, with its exit steps (they end the
    // players and encoders of this copy only); killed when that does not end it.
    void stop()
    {
        if (m_app.state() == QProcess::Running && m_driver.state() == QLocalSocket::ConnectedState) {
            send("click closeBtn");
            m_app.waitForFinished(20000);
        }
        m_driver.abort();
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    QByteArray send(const QByteArray &command) { return driverLine(m_driver, command); }

    QJsonObject state() { return QJsonDocument::fromJson(send("state")).object(); }

    // One column of the job list: "source", "destination" or "status".
    QStringList column(const char *name)
    {
        QStringList list;
        for (const QJsonValue &row : state().value(QStringLiteral("rows")).toArray())
            list << row.toObject().value(QLatin1String(name)).toString();
        return list;
    }

    QStringList statuses() { return column("status"); }

    // Waits until the list holds rows rows, each with that status.
    bool waitForStatuses(int rows, const QString &status, int timeoutMs)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (statuses() != QStringList(rows, status)) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    // Drops the files on the list and waits until the probe has given each row a status.
    bool addAndWait(const QStringList &files)
    {
        for (const QString &file : files) {
            if (send("drop " + file.toUtf8()) != "ok")
                return false;
        }
        const QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            const QStringList shown = statuses();
            if (shown.size() == files.size() && !shown.contains(QString()))
                return true;
            QTest::qWait(100);
        }
        return false;
    }

private:
    static inline int s_starts = 0;
    QString m_root;
    QProcess m_app;
    QLocalSocket m_driver;
};
