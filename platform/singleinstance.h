#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

#include <memory>

namespace qeromux::platform {

// One running copy per user: a lock file in the runtime folder, and a local
// socket on which the first copy hears a later copy's restore request.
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

    QString lockPath() const;
    QString serverName() const;

signals:
    void restoreRequested();

private:
    void listen(bool ownsLock);

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace qeromux::platform
