#include "platform/power.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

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
            m_lock = QDBusUnixFileDescriptor(); // closing the descriptor lets go of the lock
            return;
        }
        if (m_lock.isValid() || m_pending)
            return;
        QDBusConnection bus = QDBusConnection::systemBus();
        if (!bus.isConnected())
            return;
        QDBusMessage call = QDBusMessage::createMethodCall(service, path, manager, QStringLiteral("Inhibit"));
        call << QStringLiteral("shutdown:sleep") << QStringLiteral("Qeromux") << reason << QStringLiteral("block");
        // Asked without waiting, so the window never stalls on the bus.
        m_pending = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
        connect(m_pending, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *watcher) {
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
            watcher->deleteLater();
            m_pending = nullptr;
            if (m_wanted && reply.isValid())
                m_lock = reply.value();
        });
    }

    bool isInhibited() const override { return m_lock.isValid(); }

private slots:
    void prepareFor(bool starting)
    {
        if (starting)
            emit shutdownOrSleepAhead();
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

    QDBusUnixFileDescriptor m_lock;
    QDBusPendingCallWatcher *m_pending = nullptr;
    bool m_wanted = false;
};

} // namespace

std::unique_ptr<PowerBackend> makeLogindPower(QObject *parent)
{
    return std::make_unique<LogindPower>(parent);
}

} // namespace qeromux::platform

#include "power.moc"
