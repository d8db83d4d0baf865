/*
 * Sends notices to the desktop's notification service and passes on the user's choice of an
 * action. The first notify that finds a session bus also subscribes to the service's two signals.
 * Each answer brings the id of its notice, which is kept in m_shown until the service reports it
 * closed; that set decides which action signals are ours.
 */
#include "platform/notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

namespace qeromux::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");

// Without an address the bus library may try to launch a bus of its own, which
// waits; a desktop session always names its bus one of these two ways.
bool sessionBusNamed()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The usual socket of a user's session bus, which the bus library tries when no address is
    // set.
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

FreedesktopNotifier::FreedesktopNotifier(QObject *parent)
    : Notifier(parent)
{
}

// Runs before each notice, so a bus that was missing earlier is tried again. After one success it
// returns early, since connecting the signals twice would run each slot twice per signal.
bool FreedesktopNotifier::connectBus()
{
    if (m_connected)
        return true;
    if (!sessionBusNamed())
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // QtDBus offers signal connections by slot name only.
    bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint,QString)));
    bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this, SLOT(onClosed(uint,uint)));
    m_connected = true;
    return true;
}

void FreedesktopNotifier::notify(const QString &summary, const QString &body, const QStringList &actions)
{
    if (!connectBus())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("qeromux")}};
    // The order and integer types follow the Notify signature: 0 replaces no earlier notice, and
    // -1 leaves the display time to the service.
    call << QStringLiteral("Qeromux") << uint(0) << QStringLiteral("qeromux") << summary << body << actions << hints
         << qint32(-1);
    // The notifier owns the watcher, so an answer still outstanding when it is destroyed is
    // dropped with it.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *finished) {
        const QDBusPendingReply<uint> reply = *finished;
        finished->deleteLater();
        // An error answer leaves no id behind, so a failed notice passes silently.
        if (reply.isValid())
            m_shown.insert(reply.value());
    });
}

void FreedesktopNotifier::onActionInvoked(uint id, const QString &key)
{
    // The service may broadcast its signals to every client, so ids of other programs' notices
    // arrive here too.
    if (m_shown.contains(id))
        emit actionInvoked(key);
}

void FreedesktopNotifier::onClosed(uint id, uint)
{
    // Removing an id that was never ours does nothing.
    m_shown.remove(id);
}

std::unique_ptr<Notifier> makeDesktopNotifier(QObject *parent)
{
    return std::make_unique<FreedesktopNotifier>(parent);
}

} // namespace qeromux::platform
