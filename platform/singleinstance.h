#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

namespace qeromux::platform {

// One running copy per user: a lock file in the runtime folder, and a local
// socket on which the first copy hears a later copy's restore request and the
// files that copy was started with.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // name: "Qeromux" in the program; tests pass their own.
    explicit SingleInstance(const QString &name, QObject *parent = nullptr);
    ~SingleInstance() override;

    // False only when a live copy of this user holds the lock; true otherwise
    // (this copy then listens for requests). A lock that cannot be taken for any
    // other reason gives true and a warning on standard error.
    bool claim();

    // Sent by a later copy. False when no first copy listens.
    bool requestRestore() const;
    // The restore request with files for the first copy to add (absolute paths).
    // A first copy that is still starting gets a few seconds to listen, so the
    // files are not lost. False when none listens.
    bool requestOpen(const QStringList &files) const;

    QString lockPath() const;
    QString serverName() const;

signals:
    void restoreRequested();
    // After restoreRequested, when the later copy named files.
    void filesOpened(const QStringList &files);

private:
    void listen(bool ownsLock);
    void takeRequest(const QByteArray &request);
    bool send(const QByteArray &request, int attempts) const;

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace qeromux::platform
