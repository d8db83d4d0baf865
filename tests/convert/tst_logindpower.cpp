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
    // The far end of the last lock of that mode ("block" or "delay").
    int lockEnd(const QString &mode)
    {
        QMutexLocker lock(&m_mutex);
        return m_lockEnds.value(mode, -1);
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
        m_lockEnds.insert(mode, ends[0]); // sees the other end hang up when the lock is let go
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
    QMap<QString, int> m_lockEnds;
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

    // The locks are descriptors held while inhibited and closed when let go: one
    // that blocks, and one that delays a sleep that goes ahead anyway.
    void inhibitorLock()
    {
        QVERIFY(m_ready);
        m_fake->takeCalls();
        const auto power = platform::makeLogindPower();
        power->setInhibited(true, QStringLiteral("A video conversion is running"));
        power->setInhibited(true, QStringLiteral("A video conversion is running"));
        QStringList calls;
        QTRY_VERIFY((calls += m_fake->takeCalls()).size() >= 2);
        QCOMPARE(calls, (QStringList{QStringLiteral("Inhibit|shutdown:sleep|Qeromux|A video conversion is running|block"),
                                     QStringLiteral("Inhibit|shutdown:sleep|Qeromux|A video conversion is running|delay")}));
        QTRY_VERIFY(power->isInhibited());
        QTest::qWait(100); // the delay lock's answer, right behind the block lock's
        pollfd ends[2] = {{m_fake->lockEnd(QStringLiteral("block")), POLLIN, 0}, {m_fake->lockEnd(QStringLiteral("delay")), POLLIN, 0}};
        QCOMPARE(::poll(ends, 2, 0), 0);
        power->setInhibited(false, {});
        QVERIFY(!power->isInhibited());
        QTRY_VERIFY(::poll(ends, 2, 0) == 2);
        QVERIFY((ends[0].revents & POLLHUP) && (ends[1].revents & POLLHUP));
        ::close(ends[0].fd);
        ::close(ends[1].fd);
    }

    // Let go before the answers came: the locks that arrive are dropped at once.
    void inhibitorLetGoWhileAsking()
    {
        QVERIFY(m_ready);
        m_fake->takeCalls();
        const auto power = platform::makeLogindPower();
        power->setInhibited(true, QStringLiteral("why"));
        power->setInhibited(false, {});
        QStringList calls; // gathered, since QTRY_VERIFY evaluates its condition more than once
        QTRY_VERIFY((calls += m_fake->takeCalls()).size() == 2);
        pollfd ends[2] = {{m_fake->lockEnd(QStringLiteral("block")), POLLIN, 0}, {m_fake->lockEnd(QStringLiteral("delay")), POLLIN, 0}};
        QTRY_VERIFY(::poll(ends, 2, 0) == 2 && (ends[0].revents & POLLHUP) && (ends[1].revents & POLLHUP));
        QVERIFY(!power->isInhibited());
        ::close(ends[0].fd);
        ::close(ends[1].fd);
    }

    // A sleep that goes ahead anyway waits for the delay lock: it is let go once
    // the warning is up (inside the warning's own loop), and taken again on waking.
    void delayLockLetGoOnceWarned()
    {
        QVERIFY(m_ready);
        m_fake->takeCalls();
        const auto power = platform::makeLogindPower();
        power->setInhibited(true, QStringLiteral("why"));
        QStringList calls;
        QTRY_VERIFY((calls += m_fake->takeCalls()).size() == 2);
        QTRY_VERIFY(power->isInhibited());
        QTest::qWait(100); // the delay lock's answer, right behind the block lock's
        pollfd block{m_fake->lockEnd(QStringLiteral("block")), POLLIN, 0};
        pollfd delay{m_fake->lockEnd(QStringLiteral("delay")), POLLIN, 0};
        QCOMPARE(::poll(&delay, 1, 0), 0);

        bool heldWhenWarned = false;
        bool letGoWhileUp = false;
        QObject::connect(power.get(), &platform::PowerBackend::shutdownOrSleepAhead, power.get(), [&] {
            heldWhenWarned = ::poll(&delay, 1, 0) == 0;
            // The warning's loop runs until the user answers; here until the lock goes.
            QDeadlineTimer deadline(10000);
            while (::poll(&delay, 1, 0) == 0 && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            letGoWhileUp = (delay.revents & POLLHUP) != 0;
        });
        QDBusConnection::systemBus().call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping")));
        QDBusMessage sleep = QDBusMessage::createSignal(loginPath, loginInterface, QStringLiteral("PrepareForSleep"));
        sleep << true;
        QVERIFY(QDBusConnection(QStringLiteral("fake-logind")).send(sleep));
        QTRY_VERIFY(letGoWhileUp);
        QVERIFY(heldWhenWarned);
        QCOMPARE(::poll(&block, 1, 0), 0); // the block lock stays
        QVERIFY(power->isInhibited());

        QDBusMessage awake = QDBusMessage::createSignal(loginPath, loginInterface, QStringLiteral("PrepareForSleep"));
        awake << false;
        QVERIFY(QDBusConnection(QStringLiteral("fake-logind")).send(awake));
        QStringList again;
        QTRY_VERIFY(!(again += m_fake->takeCalls()).isEmpty());
        QCOMPARE(again, QStringList{QStringLiteral("Inhibit|shutdown:sleep|Qeromux|why|delay")});
        ::close(block.fd);
        ::close(delay.fd);
        power->setInhibited(false, {});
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
