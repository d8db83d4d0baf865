/*
 * Turns a mount point into UDisks2 calls on the system bus. ejectDisk first checks that the
 * service is there, then searches the block devices for the one mounted at the given path,
 * unmounts its file system and last ejects the drive behind it. The order matters: the block
 * device is found by its mount point, which is gone after the unmount. Each call waits for its
 * answer, so the calling thread stands still meanwhile.
 */
#include "platform/diskeject.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QVariantMap>

namespace qeromux::platform {

namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");

// Reads one D-Bus property through the standard Properties interface. Get wraps its value in a
// variant, which is unwrapped here; an invalid QVariant stands for any failure, such as an object
// that lacks the interface.
QVariant property(const QString &path, const QString &interface, const QString &name)
{
    QDBusInterface properties(service, path, QStringLiteral("org.freedesktop.DBus.Properties"), QDBusConnection::systemBus());
    const QDBusReply<QDBusVariant> reply = properties.call(QStringLiteral("Get"), interface, name);
    return reply.isValid() ? reply.value().variant() : QVariant();
}

// The block device whose file system is mounted at mountPoint.
QString blockAt(const QString &mountPoint)
{
    QDBusInterface manager(service, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                           QStringLiteral("org.freedesktop.UDisks2.Manager"), QDBusConnection::systemBus());
    const QDBusReply<QList<QDBusObjectPath>> blocks = manager.call(QStringLiteral("GetBlockDevices"), QVariantMap());
    if (!blocks.isValid())
        return {};
    // Mount points come as NUL-terminated byte strings.
    const QByteArray wanted = QFile::encodeName(QDir::cleanPath(mountPoint)) + '\0';
    for (const QDBusObjectPath &block : blocks.value()) {
        // Block devices without a mountable file system, such as swap or a partitioned whole disk,
        // have no MountPoints property and are passed over.
        const QVariant points = property(block.path(), filesystemInterface, QStringLiteral("MountPoints"));
        if (!points.isValid())
            continue;
        // An array of byte arrays arrives as a raw QDBusArgument and has to be demarshalled before
        // it can be searched.
        const QByteArrayList list = qdbus_cast<QByteArrayList>(points.value<QDBusArgument>());
        // Whole entries are compared: "/media/usb/" is cleaned to "/media/usb" and matches that
        // entry with its NUL, but not "/media/usb2".
        if (list.contains(wanted))
            return block.path();
    }
    return {};
}

} // namespace

bool canEjectDisks()
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    // interface() is null without a connection, so isConnected() has to be tested first.
    return bus.isConnected() && bus.interface()->isServiceRegistered(service).value();
}

bool ejectDisk(const QString &mountPoint, QString *error)
{
    // Lets every failing step report and return in one statement; error may be null when the
    // caller wants no message.
    const auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    if (!canEjectDisks())
        return fail(QStringLiteral("the disk service is not running"));
    const QString block = blockAt(mountPoint);
    if (block.isEmpty())
        return fail(QStringLiteral("no disk is mounted there"));
    QDBusInterface filesystem(service, block, filesystemInterface, QDBusConnection::systemBus());
    const QDBusMessage unmounted = filesystem.call(QStringLiteral("Unmount"), QVariantMap());
    if (unmounted.type() == QDBusMessage::ErrorMessage)
        return fail(unmounted.errorMessage());
    // A property that could not be read converts to an empty object path, which the next test
    // treats like a missing drive.
    const QString drive = property(block, QStringLiteral("org.freedesktop.UDisks2.Block"), QStringLiteral("Drive"))
                              .value<QDBusObjectPath>()
                              .path();
    // UDisks2 gives "/" as the drive of a block device that has none, a loop device for instance.
    if (drive.isEmpty() || drive == QLatin1String("/"))
        return true; // unmounted is enough to unplug it
    QDBusInterface driveObject(service, drive, QStringLiteral("org.freedesktop.UDisks2.Drive"), QDBusConnection::systemBus());
    const QDBusMessage ejected = driveObject.call(QStringLiteral("Eject"), QVariantMap());
    // The file system stays unmounted even when the eject fails and false is returned.
    if (ejected.type() == QDBusMessage::ErrorMessage)
        return fail(ejected.errorMessage());
    return true;
}

} // namespace qeromux::platform
