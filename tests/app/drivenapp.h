#pragma once

#include "tests/app/driverline.h"
#include "tests/app/userenvironment.h"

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
        QProcessEnvironment env = userEnvironment(m_root, home());
        env.insert(QStringLiteral("QEROMUX_TEST_DRIVER"), m_root + QStringLiteral("/driver"));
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
