#pragma once

#include "devices/ipodlibrary.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace qeromux {

// The "After  Done :" box lists its five actions, then one "Add to <name>" per iPod.
constexpr int kFirstIpodAction = 5;
QString addToIpodText(const IpodInfo &ipod);
// The box's index once the iPods have changed: an action stays, a chosen iPod that
// is still there stays chosen (wherever it moved), one that went gives "No Action".
int afterDoneIndex(int currentIndex, const QString &chosenFolder, const QList<IpodInfo> &ipods);

// Watches for iPods plugged in or out. The mount table is looked at every few
// seconds (inotify does not see it change); an iPod's database is read only when
// the folders holding one have changed.
class IpodWatch : public QObject
{
    Q_OBJECT
public:
    struct Services
    {
        std::function<QStringList()> candidates; // folders holding an iPod database now
        std::function<bool(const QString &, IpodInfo *)> read;
    };
    // The mount table and QEROMUX_IPOD_MOUNTS, read through libgpod.
    static Services systemServices();

    explicit IpodWatch(Services services, int intervalMs = 3000, QObject *parent = nullptr);

    const QList<IpodInfo> &ipods() const { return m_ipods; }
    // Looks now; changed() comes when the iPods differ from before.
    void check();

signals:
    void changed(const QList<IpodInfo> &ipods);

private:
    Services m_services;
    QTimer m_timer;
    QStringList m_folders;
    QList<IpodInfo> m_ipods;
};

} // namespace qeromux
