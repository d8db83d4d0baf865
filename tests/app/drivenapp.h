#pragma once

#include "tests/app/driverline.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QProcess>
#include <QTest>

// The built qeromux in a home folder of its own under a test's root folder, with its
// test driver listening on a socket there; a test steers it through its own handlers.
class DrivenApp
{
public:
    explicit DrivenApp(QString root) : m_root(std::move(root)) {}
    ~DrivenApp()
    {
        if (m_app.state() != QProcess::NotRunning) {
            m_app.kill();
            m_app.waitForFinished();
        }
    }

    QString home() const { return m_root + QStringLiteral("/users/ann"); }
    QString outputs() const { return home() + QStringLiteral("/QERO/"); }
    QProcess &process() { return m_app; }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home());
        env.insert(QStringLiteral("USER"), QStringLiteral("ann"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root);
        env.insert(QStringLiteral("TMPDIR"), m_root);
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_root + QStringLiteral("/config"));
        env.insert(QStringLiteral("QEROMUX_TEST_DRIVER"), m_root + QStringLiteral("/driver"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        return env;
    }

    // Starts the program and waits until its driver answers.
    bool start()
    {
        QDir().mkpath(home());
        m_app.setProcessEnvironment(environment());
        m_app.setProcessChannelMode(QProcess::ForwardedChannels);
        m_app.start(qEnvironmentVariable("QEROMUX_APP_DIR") + QStringLiteral("/qeromux"));
        if (!m_app.waitForStarted())
            return false;
        for (int i = 0; i < 100; ++i) {
            m_driver.connectToServer(m_root + QStringLiteral("/driver"));
            if (m_driver.waitForConnected(200))
                return true;
            QTest::qWait(200);
        }
        return false;
    }

    QByteArray send(const QByteArray &command) { return driverLine(m_driver, command); }

    QJsonObject state() { return QJsonDocument::fromJson(send("state")).object(); }

    QStringList statuses()
    {
        QStringList list;
        for (const QJsonValue &row : state().value(QStringLiteral("rows")).toArray())
            list << row.toObject().value(QStringLiteral("status")).toString();
        return list;
    }

private:
    QString m_root;
    QProcess m_app;
    QLocalSocket m_driver;
};
