// Desktop notices against a stand-in notice service on a private bus of the
// test's own: the session bus address points there before anything connects,
// so nothing here reaches the desktop of whoever runs the tests.

#include "platform/notifications.h"

#include <QtDBus>
#include <QtTest>

using namespace qeromux;

namespace {
const QString noticeService = QStringLiteral("org.freedesktop.Notifications");
const QString noticePath = QStringLiteral("/org/freedesktop/Notifications");
const QString noticeInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

// Answers Notify like a notice server and records what it was asked.
class FakeNoticeServer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        QString appName;
        QString summary;
        QString body;
        QStringList actions;
    };
    QList<Call> calls;
    uint lastId = 0;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &icon, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(replacesId);
        Q_UNUSED(icon);
        Q_UNUSED(hints);
        Q_UNUSED(timeout);
        calls.append({appName, summary, body, actions});
        return ++lastId;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
};

class TestNotifications : public QObject
{
    Q_OBJECT
    QProcess m_daemon;
    FakeNoticeServer m_server;
    bool m_ready = false;

    QDBusConnection serverBus() const { return QDBusConnection(QStringLiteral("fake-notices")); }

    void sendSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(noticePath, noticeInterface, name);
        message.setArguments(arguments);
        QVERIFY(serverBus().send(message));
    }
    // The match rules of the program's side are in place once a round trip is done.
    static void roundTrip()
    {
        QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping")));
    }

private slots:
    void initTestCase()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            QSKIP("no dbus-daemon to run a private bus");
        const QByteArray address = m_daemon.readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("fake-notices")).isConnected());
        m_ready = true;
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notices"));
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    // No notice service on the bus: the notice is dropped and nothing waits for
    // an answer that never comes.
    void withoutAService()
    {
        QVERIFY(m_ready);
        platform::FreedesktopNotifier notifier;
        QSignalSpy actions(&notifier, &platform::Notifier::actionInvoked);
        notifier.notify(QStringLiteral("Conversion finished"), QStringLiteral("1 file converted, 0 failed."), {});
        QTest::qWait(200);
        QVERIFY(actions.isEmpty());
        QVERIFY(m_server.calls.isEmpty());
    }

    // The notice reaches the service with its texts and actions; only the
    // actions of our own notices come back, and only while they are up.
    void noticeAndItsAction()
    {
        QVERIFY(m_ready);
        QVERIFY(serverBus().registerService(noticeService));
        QVERIFY(serverBus().registerObject(noticePath, &m_server, QDBusConnection::ExportAllSlots));
        platform::FreedesktopNotifier notifier;
        QSignalSpy actions(&notifier, &platform::Notifier::actionInvoked);
        const QStringList offered{QStringLiteral("open-folder"), QStringLiteral("Open Folder")};
        notifier.notify(QStringLiteral("Conversion finished"), QStringLiteral("2 files converted, 1 failed."), offered);
        QTRY_COMPARE(m_server.calls.size(), 1);
        const FakeNoticeServer::Call call = m_server.calls.first();
        QCOMPARE(call.appName, QStringLiteral("Qeromux"));
        QCOMPARE(call.summary, QStringLiteral("Conversion finished"));
        QCOMPARE(call.body, QStringLiteral("2 files converted, 1 failed."));
        QCOMPARE(call.actions, offered);
        const uint ours = m_server.lastId;
        QTest::qWait(100); // the answer with the notice's number arrives
        roundTrip();

        sendSignal(QStringLiteral("ActionInvoked"), {ours + 100, QStringLiteral("someone else's")});
        sendSignal(QStringLiteral("ActionInvoked"), {ours, QStringLiteral("open-folder")});
        QTRY_COMPARE(actions.size(), 1);
        QCOMPARE(actions.first().first().toString(), QStringLiteral("open-folder"));

        // Once closed, the notice's number means nothing any more.
        sendSignal(QStringLiteral("NotificationClosed"), {ours, uint(2)});
        sendSignal(QStringLiteral("ActionInvoked"), {ours, QStringLiteral("late")});
        QTest::qWait(200);
        QCOMPARE(actions.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
