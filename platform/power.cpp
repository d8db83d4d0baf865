#include "platform/power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QTimer>

namespace qeromux::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.login1");
const QString path = QStringLiteral("/org/freedesktop/login1");
const QString manager = QStringLiteral("org.freedesktop.login1.Manager");

class LogindPower : public PowerBackend
{
    Q_OBJECT
public:
    explicit LogindPower(QObject *parent)
        : PowerBackend(parent)
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return;
        // QtDBus offers signal connections by slot name only.
        bus.connect(service, path, manager, QStringLiteral("PrepareForSleep"), this, SLOT(prepareFor(bool)));
        bus.connect(service, path, manager, QStringLiteral("PrepareForShutdown"), this, SLOT(prepareFor(bool)));
    }

    bool powerOff() override { return request(QStringLiteral("PowerOff")); }
    bool hibernate() override { return request(QStringLiteral("Hibernate")); }
    bool suspend() override { return request(QStringLiteral("Suspend")); }

    void setInhibited(bool inhibited, const QString &reason) override
    {
        m_wanted = inhibited;
        if (!inhibited) {
            // Closing the descriptors lets go of the locks.
            m_block.fd = QDBusUnixFileDescriptor();
            m_delay.fd = QDBusUnixFileDescriptor();
            return;
        }
        m_reason = reason;
        take(m_block);
        take(m_delay);
    }

    bool isInhibited() const override { return m_block.fd.isValid(); }

private slots:
    void prepareFor(bool starting)
    {
        if (!starting) {
            // Awake again: the next sleep gets its warning in time too.
            if (m_wanted)
                take(m_delay);
            return;
        }
        // The system waits for the delay lock; it is let go as soon as the
        // warning is up, which happens from inside the warning's own loop.
        QTimer::singleShot(0, this, [this] { m_delay.fd = QDBusUnixFileDescriptor(); });
        emit shutdownOrSleepAhead();
    }

private:
    struct Lock
    {
        explicit Lock(const char *m) : mode(m) {}
        const char *mode;
        QDBusUnixFileDescriptor fd;
        QDBusPendingCallWatcher *pending = nullptr;
    };

    // Asks for a lock without waiting, so the window never stalls on the bus.
    void take(Lock &lock)
    {
        if (lock.fd.isValid() || lock.pending)
            return;
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
        call << QStringLiteral("shutdown:sleep") << QStringLiteral("Qeromux") << m_reason << QString::fromLatin1(lock.mode);
        lock.pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(lock.pending, &QDBusPendingCallWatcher::finished, this, [this, &lock](QDBusPendingCallWatcher *watcher) {
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
            watcher->deleteLater();
            lock.pending = nullptr;
            if (m_wanted && reply.isValid())
                lock.fd = reply.value();
        });
    }

private:
    static bool request(const QString &method)
    {
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return false;
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, method);
        call << true; // interactive: let polkit ask the user where the policy says so
        const QDBusMessage reply = bus.call(call, QDBus::Block, 30000);
        return reply.type() == QDBusMessage::ReplyMessage;
    }

    Lock m_block{"block"};
    Lock m_delay{"delay"};
    QString m_reason;
    bool m_wanted = false;
};

} // namespace

std::unique_ptr<PowerBackend> makeLogindPower(QObject *parent)
{
    return std::make_unique<LogindPower>(parent);
}

} // namespace qeromux::platform

#include "power.moc"
