#include "platform/singleinstance.h"

#include "platform/paths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

#include <unistd.h>

namespace qeromux::platform {

namespace {
// A request is "restore", then one "open <file URL>" line per file, then an
// empty line. File URLs keep any byte of a name on one line. The first copy
// answers "taken" or "refused", one line; after "taken" the later copy says
// "thanks" and the first copy acts on the request only then: a later copy that
// gave up waiting has told its user the files were not added, so they must not
// be added behind its back.
constexpr QByteArrayView restoreLine = "restore";
constexpr QByteArrayView openPrefix = "open ";
constexpr QByteArrayView requestEnd = "\n\n";
constexpr QByteArrayView takenAnswer = "taken\n";
constexpr QByteArrayView refusedAnswer = "refused\n";
constexpr QByteArrayView thanksLine = "thanks\n";
constexpr qsizetype requestLimit = 4 * 1024 * 1024;
// How long a later copy waits for a first copy that is still starting to listen.
constexpr int listenWaitMs = 5000;
// How long it waits for the answer of one that listens: a long add or a box
// keeps the first copy from answering at once, and an answer that comes later
// is still better than a retry that adds the files twice.
constexpr int answerWaitMs = 60000;

// The files of a whole request (the bytes before its closing empty line), or
// nothing when any line is not in the expected form: a request is taken whole
// or not at all.
std::optional<QStringList> filesOfRequest(QByteArrayView request)
{
    const QList<QByteArray> lines = request.toByteArray().split('\n');
    if (lines.isEmpty() || lines.first() != restoreLine)
        return std::nullopt;
    QStringList files;
    for (const QByteArray &line : lines.mid(1)) {
        if (!line.startsWith(openPrefix))
            return std::nullopt;
        const QUrl url = QUrl::fromEncoded(line.mid(openPrefix.size()), QUrl::StrictMode);
        const QString file = url.toLocalFile();
        if (!url.isValid() || !url.isLocalFile() || !url.host().isEmpty() || !QDir::isAbsolutePath(file))
            return std::nullopt;
        // A NUL would name another file than the one sent, and no desktop hands over
        // a name with a control character: such a request is not one of ours.
        if (std::any_of(file.cbegin(), file.cend(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; }))
            return std::nullopt;
        files << file;
    }
    return files;
}

// A sender that has gone hears nothing.
void answer(QLocalSocket *socket, QByteArrayView text)
{
    if (socket->state() != QLocalSocket::ConnectedState)
        return;
    socket->write(text.toByteArray());
    socket->disconnectFromServer();
}

struct PendingRequest
{
    enum class Stage { Reading, Answered, Done };
    QByteArray data;
    Stage stage = Stage::Reading;
    QStringList files;
};
} // namespace

SingleInstance::SingleInstance(const QString &name, QObject *parent)
    : QObject(parent), m_name(name), m_folder(runtimeDir())
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::lockPath() const
{
    return QDir(m_folder).filePath(m_name + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath() const
{
    return QDir(m_folder).filePath(m_name + QLatin1Char('-') + QString::number(getuid()));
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
    // A socket left by a crashed first copy would block listen(); without the
    // lock the socket may still belong to a live copy, so it is left alone.
    if (ownsLock)
        QLocalServer::removeServer(socketPath());
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(socketPath())) {
        qWarning("qeromux: cannot listen on %s (%s); a later start cannot hand its files to this copy",
                 qPrintable(socketPath()), qPrintable(m_server.errorString()));
        return;
    }
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            hear(socket);
    });
}

void SingleInstance::hear(QLocalSocket *socket)
{
    auto pending = std::make_shared<PendingRequest>();
    using Stage = PendingRequest::Stage;
    // Answered once the closing empty line is there, and carried out once the
    // sender has thanked for the answer. A sender gone before either, a line
    // out of form or a request beyond the limit is refused whole.
    const auto take = [this, socket, pending](bool senderGone) {
        if (pending->stage == Stage::Done)
            return;
        pending->data += socket->readAll();
        if (pending->stage == Stage::Answered) {
            if (pending->data.size() < thanksLine.size() && !senderGone)
                return;
            pending->stage = Stage::Done;
            if (pending->data != thanksLine) {
                emit requestRefused(); // the sender gave up: it heard no answer in time
                socket->disconnectFromServer();
                return;
            }
            emit restoreRequested();
            if (!pending->files.isEmpty())
                emit filesOpened(pending->files);
            socket->disconnectFromServer();
            return;
        }
        const qsizetype end = pending->data.indexOf(requestEnd);
        if (end < 0 && !senderGone && pending->data.size() <= requestLimit)
            return;
        std::optional<QStringList> files;
        if (!senderGone && end >= 0 && end + requestEnd.size() == pending->data.size() && pending->data.size() <= requestLimit)
            files = filesOfRequest(QByteArrayView(pending->data).first(end));
        if (!files) {
            pending->stage = Stage::Done;
            answer(socket, refusedAnswer);
            emit requestRefused();
            return;
        }
        pending->stage = Stage::Answered;
        pending->files = *files;
        pending->data.clear();
        socket->write(takenAnswer.toByteArray());
    };
    connect(socket, &QLocalSocket::readyRead, socket, [take] { take(false); });
    connect(socket, &QLocalSocket::disconnected, socket, [take] { take(true); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
}

HandOver SingleInstance::requestRestore() const
{
    return send(restoreLine.toByteArray() + requestEnd.toByteArray(), false);
}

HandOver SingleInstance::requestOpen(const QStringList &files) const
{
    QByteArray request = restoreLine.toByteArray();
    for (const QString &file : files)
        request += '\n' + openPrefix.toByteArray() + QUrl::fromLocalFile(file).toEncoded();
    return send(request + requestEnd.toByteArray(), true);
}

HandOver SingleInstance::send(const QByteArray &request, bool waitForListener) const
{
    const QDeadlineTimer listening(listenWaitMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(listening.remainingTime())))
            break;
        if (!waitForListener || listening.hasExpired())
            return HandOver::NoListener;
        QThread::msleep(100); // the first copy may hold the lock and not listen yet
    }
    // A first copy that dies hangs up, which ends the wait at once.
    const QDeadlineTimer deadline(answerWaitMs);
    socket.write(request);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return HandOver::NoAnswer;
    }
    QByteArray heard;
    // A wait may end early without news (a signal, a spurious wake-up): only the
    // deadline or a hang-up ends the waiting.
    while (!heard.contains('\n') && heard.size() < refusedAnswer.size() && !deadline.hasExpired()
           && socket.state() == QLocalSocket::ConnectedState) {
        if (socket.waitForReadyRead(int(deadline.remainingTime())))
            heard += socket.readAll();
    }
    // A hang-up may come with the answer; what arrived before it still counts.
    heard += socket.readAll();
    if (heard == refusedAnswer)
        return HandOver::Refused;
    if (heard != takenAnswer)
        return deadline.hasExpired() && socket.state() == QLocalSocket::ConnectedState ? HandOver::Busy : HandOver::NoAnswer;
    // The request counts from the thanks on: a first copy gone before it has it not.
    socket.write(thanksLine.toByteArray());
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(listenWaitMs))
            return HandOver::NoAnswer;
    }
    return HandOver::Taken;
}

} // namespace qeromux::platform
