#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalSocket;

namespace qeromux::platform {

// What became of a later copy's request to the running one.
enum class HandOver {
    Taken,      // the running copy answered that it has the whole request
    NoListener, // nobody listens on the socket
    NoAnswer,   // the running copy hung up without answering
    Busy,       // the running copy listens but did not answer within a minute
    Refused,    // the running copy could not take the request
};

// One running copy per user and session: a lock file in the runtime folder, and
// beside it a local socket on which the first copy hears a later copy's restore
// request and the files that copy was started with, and answers once it has them.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: "Qeromux" in the program; tests pass their own. The runtime folder is
    // looked up once, here.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // False only when a live copy of this user holds the lock; true otherwise
    // (this copy then listens for requests). A lock that cannot be taken for any
    // other reason gives true and a warning on standard error.
    bool claim();

    // Sent by a later copy, which waits for the answer as long as the first copy
    // listens, a minute at most. The first copy carries out a request only once
    // the later copy has heard that it was taken, never after it gave up.
    HandOver requestRestore() const;
    // The restore request with files for the first copy to add (absolute paths).
    // A first copy that is still starting gets a few seconds to listen, so the
    // files are not lost.
    HandOver requestOpen(const QStringList &files) const;

    QString lockPath() const;
    // An absolute path in the lock's folder, never in a folder other users share.
    QString socketPath() const;

signals:
    void restoreRequested();
    // After restoreRequested, when the later copy named files.
    void filesOpened(const QStringList &files);
    // A request that was cut short, malformed or too long; nothing of it was taken.
    void requestRefused();

private:
    void listen(bool ownsLock);
    void hear(QLocalSocket *socket);
    HandOver send(const QByteArray &request, bool waitForListener) const;

    QString m_name;
    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace qeromux::platform
