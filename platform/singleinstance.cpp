#include "platform/singleinstance.h"

#include "platform/paths.h"

#include <QDir>
#include <QLocalSocket>

#include <unistd.h>

namespace qeromux::platform {

namespace {
constexpr QByteArrayView restoreRequest = "restore\n";
}

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), m_name(name)
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return QDir(runtimeDir()).filePath(m_name + QStringLiteral(".lock"));
}

QString SingleInstance::serverName() const
{
    return m_name + QLatin1Char('-') + QString::number(getuid());
}

bool SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0); // a lock whose owner died is taken over
    if (!m_lock->tryLock(0)) {
        // Only a live copy of this user holds the lock (the lock of a dead one
        // has been taken over); any other failure (a folder that cannot be
        // written, something else in the lock's place) must not stop the start.
        qint64 pid = 0;
        QString host, application;
        const bool heldByACopy = m_lock->error() == QLockFile::LockFailedError
                                 && m_lock->getLockInfo(&pid, &host, &application) && pid > 0;
        m_lock.reset();
        if (heldByACopy)
            return false;
        qWarning("qeromux: cannot take the single-instance lock %s; starting anyway", qPrintable(lockPath()));
        listen(false);
        return true;
    }
    listen(true);
    return true;
}

void SingleInstance::listen(bool ownsLock)
{
    // A server socket left by a crashed first copy would block listen(); without
    // the lock the socket may still belong to a live copy, so it is left alone.
    if (ownsLock)
        QLocalServer::removeServer(serverName());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(serverName()))
        return;
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().startsWith(restoreRequest.toByteArray().trimmed()))
                    emit restoreRequested();
                socket->disconnectFromServer();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

bool SingleInstance::requestRestore() const
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(restoreRequest.data(), restoreRequest.size());
    const bool sent = socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    return sent;
}

} // namespace qeromux::platform
