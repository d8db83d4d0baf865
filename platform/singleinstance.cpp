#include "platform/singleinstance.h"

#include "platform/paths.h"

#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <QUrl>

#include <memory>

#include <unistd.h>

namespace qeromux::platform {

namespace {
// A request is "restore", then one "open <file URL>" line per file, then an
// empty line. File URLs keep any byte of a name on one line.
constexpr QByteArrayView restoreRequest = "restore\n";
constexpr QByteArrayView openPrefix = "open ";
constexpr qsizetype requestLimit = 4 * 1024 * 1024;

struct PendingRequest
{
    QByteArray data;
    bool taken = false;
};
} // namespace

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
            auto pending = std::make_shared<PendingRequest>();
            // Taken once the closing empty line is there, or when the sender has gone.
            const auto take = [this, socket, pending](bool senderGone) {
                if (pending->taken)
                    return;
                pending->data += socket->readAll();
                if (pending->data.size() > requestLimit) {
                    pending->taken = true;
                    socket->abort();
                    return;
                }
                if (!senderGone && !pending->data.endsWith("\n\n"))
                    return;
                pending->taken = true;
                takeRequest(pending->data);
                if (!senderGone)
                    socket->disconnectFromServer();
            };
            connect(socket, &QLocalSocket::readyRead, socket, [take] { take(false); });
            connect(socket, &QLocalSocket::disconnected, socket, [take] { take(true); });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

void SingleInstance::takeRequest(const QByteArray &request)
{
    const QList<QByteArray> lines = request.split('\n');
    if (lines.value(0) != restoreRequest.toByteArray().trimmed())
        return;
    QStringList files;
    for (const QByteArray &line : lines.mid(1)) {
        if (!line.startsWith(openPrefix))
            continue;
        const QUrl url = QUrl::fromEncoded(line.mid(openPrefix.size()));
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    emit restoreRequested();
    if (!files.isEmpty())
        emit filesOpened(files);
}

bool SingleInstance::requestRestore() const
{
    return send(restoreRequest.toByteArray() + '\n', 1);
}

bool SingleInstance::requestOpen(const QStringList &files) const
{
    QByteArray request = restoreRequest.toByteArray();
    for (const QString &file : files)
        request += openPrefix.toByteArray() + QUrl::fromLocalFile(file).toEncoded() + '\n';
    return send(request + '\n', 15);
}

bool SingleInstance::send(const QByteArray &request, int attempts) const
{
    QLocalSocket socket;
    for (int attempt = 1;; ++attempt) {
        socket.connectToServer(serverName());
        if (socket.waitForConnected(1000))
            break;
        if (attempt >= attempts)
            return false;
        QThread::msleep(200);
    }
    socket.write(request);
    const bool sent = socket.waitForBytesWritten(1000);
    // The first copy hangs up once it has the whole request.
    if (sent && socket.state() == QLocalSocket::ConnectedState)
        socket.waitForDisconnected(2000);
    socket.disconnectFromServer();
    return sent;
}

} // namespace qeromux::platform
