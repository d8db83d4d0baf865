// The logind power service against a stand-in logind on a private bus of the
// test's own: the system bus address points there before anything connects, so
// nothing here can reach the machine's real power service.

#include "platform/power.h"

#include <QtDBus>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using namespace qeromux;

namespace {
const QString loginService = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");
const QString loginInterface = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

// Answers like logind and records what it was asked; runs in a thread of its own
// because the backend waits for the power requests' replies.
class FakeLogind : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    QStringList takeCalls()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_calls, {});
    }
    void setRefuse(bool refuse)
    {
        QMutexLocker lock(&m_mutex);
        m_refuse = refuse;
    }
    int lockEnd()
    {
        QMutexLocker lock(&m_mutex);
        return m_lockEnd;
    }

public slots:
    void PowerOff(bool interactive) { answer(QStringLiteral("PowerOff %1").arg(interactive)); }
    void Hibernate(bool interactive) { answer(QStringLiteral("Hibernate %1").arg(interactive)); }
    void Suspend(bool interactive) { answer(QStringLiteral("Suspend %1").arg(interactive)); }
    QDBusUnixFileDescriptor Inhibit(const QString &what, const QString &who, const QString &why, const QString &mode)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << QStringList{QStringLiteral("Inhibit"), what, who, why, mode}.join(QLatin1Char('|'));
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        m_lockEnd = ends[0]; // sees the other end hang up when the lock is let go
        QDBusUnixFileDescriptor lockFd(ends[1]);
        ::close(ends[1]);
        return lockFd;
    }

private:
    void answer(const QString &call)
    {
        QMutexLocker lock(&m_mutex);
        m_calls << call;
        if (m_refuse)
            sendErrorReply(QDBusError::AccessDenied, QStringLiteral("refused"));
    }
    QMutex m_mutex;
    QStringList m_calls;
    bool m_refuse = false;
    int m_lockEnd = -1;
};

class TestLogindPower : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000) || !m_daemon.waitForReadyRead(5000))
            QSKIP("no dbus-daemon to run a private bus");
        m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
        QVERIFY(!m_address.isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.toUtf8());

        m_fake = new FakeLogind;
        m_fake->moveToThread(&m_fakeThread);
        m_fakeThread.start();
        QDBusConnection fakeBus = QDBusConnection::connectToBus(m_address, QStringLiteral("fake-logind"));
        QVERIFY(fakeBus.isConnected());
        QVERIFY(fakeBus.registerService(loginService));
        QVERIFY(fakeBus.registerObject(loginPath, m_fake, QDBusConnection::ExportAllSlots));
        m_ready = true;
    }
    void cleanupTestCase()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
        m_fakeThread.quit();
        m_fakeThread.wait();
        delete m_fake;
        m_daemon.kill();
        m_daemon.waitForFinished();
    }

    void powerRequests_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QString>("call");
        QTest::newRow("power off") << QStringLiteral("powerOff") << false << QStringLiteral("PowerOff 1");
        QTest::newRow("hibernate") << QStringLiteral("hibernate") << false << QStringLiteral("Hibernate 1");
        QTest::newRow("hibernate refused") << QStringLiteral("hibernate") << true << QStringLiteral("Hibernate 1");
        QTest::newRow("suspend") << QStringLiteral("suspend") << false << QStringLiteral("Suspend 1");
        QTest::newRow("suspend refused") << QStringLiteral("suspend") << true << QStringLiteral("Suspend 1");
    }
    void powerRequests()
    {
        QFETCH(QString, request);
        QFETCH(bool, refuse);
        QFETCH(QString, call);
        QVERIFY(m_ready);
        m_fake->setRefuse(refuse);
        m_fake->takeCalls();
        const auto power = platform::makeLogindPower();
        const bool granted = request == u"powerOff" ? power->powerOff() : request == u"hibernate" ? power->hibernate() : power->suspend();
        QCOMPARE(granted, !refuse);
        QCOMPARE(m_fake->takeCalls(), QStringList{call});
    }

    // The lock is a descriptor held while inhibited and closed when let go.
    void inhibitorLock()
    {
        QVERIFY(m_ready);
        m_fake->takeCalls();
        const auto power = platform::makeLogindPower();
        power->setInhibited(true, QStringLiteral("A video conversion is running"));
        power->setInhibited(true, QStringLiteral("A video conversion is running"));
        QTRY_VERIFY(power->isInhibited());
        QCOMPARE(m_fake->takeCalls(),
                 QStringList{QStringLiteral("Inhibit|shutdown:sleep|Qeromux|A video conversion is running|block")});
        pollfd lockEnd{m_fake->lockEnd(), POLLIN, 0};
        QCOMPARE(::poll(&lockEnd, 1, 0), 0);
        power->setInhibited(false, {});
        QVERIFY(!power->isInhibited());
        QCOMPARE(::poll(&lockEnd, 1, 1000), 1);
        QVERIFY(lockEnd.revents & POLLHUP);
        ::close(lockEnd.fd);
    }

    // Let go before the answer came: the lock that arrives is dropped at once.
    void inhibitorLetGoWhileAsking()
    {
        QVERIFY(m_ready);
        const auto power = platform::makeLogindPower();
        power->setInhibited(true, QStringLiteral("why"));
        power->setInhibited(false, {});
        QStringList calls; // gathered, since QTRY_VERIFY evaluates its condition more than once
        QTRY_VERIFY((calls += m_fake->takeCalls()).size() == 1);
        pollfd lockEnd{m_fake->lockEnd(), POLLIN, 0};
        QTRY_VERIFY(::poll(&lockEnd, 1, 0) == 1 && (lockEnd.revents & POLLHUP));
        QVERIFY(!power->isInhibited());
        ::close(lockEnd.fd);
    }

    void announcements_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("starting");
        QTest::addColumn<int>("warnings");
        QTest::newRow("going to sleep") << QStringLiteral("PrepareForSleep") << true << 1;
        QTest::newRow("woken up") << QStringLiteral("PrepareForSleep") << false << 0;
        QTest::newRow("shutting down") << QStringLiteral("PrepareForShutdown") << true << 1;
    }
    void announcements()
    {
        QFETCH(QString, signal);
        QFETCH(bool, starting);
        QFETCH(int, warnings);
        QVERIFY(m_ready);
        const auto power = platform::makeLogindPower();
        QSignalSpy ahead(power.get(), &platform::PowerBackend::shutdownOrSleepAhead);
        // The match rule must be in place at the bus before the signal goes out.
        QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping")));
        QDBusMessage message = QDBusMessage::createSignal(loginPath, loginInterface, signal);
        message << starting;
        QVERIFY(QDBusConnection(QStringLiteral("fake-logind")).send(message));
        // A marker signal that always counts, so the end of delivery is known.
        QDBusMessage marker = QDBusMessage::createSignal(loginPath, loginInterface, QStringLiteral("PrepareForSleep"));
        marker << true;
        QVERIFY(QDBusConnection(QStringLiteral("fake-logind")).send(marker));
        QTRY_COMPARE(ahead.count(), warnings + 1);
    }

private:
    QProcess m_daemon;
    QString m_address;
    QThread m_fakeThread;
    FakeLogind *m_fake = nullptr;
    bool m_ready = false;
};

QTEST_GUILESS_MAIN(TestLogindPower)
#include "tst_logindpower.moc"
