/*
 * Polls for folders holding an iPod database and keeps the list of readable iPods, from which the
 * box of actions gets its entries.
 */
#include "devices/ipodwatch.h"

namespace qeromux {

QString addToIpodText(const IpodInfo &ipod)
{
    return QStringLiteral("Add to ") + ipod.name;
}

int afterDoneIndex(int currentIndex, const QString &chosenFolder, const QList<IpodInfo> &ipods)
{
    if (currentIndex < kFirstIpodAction)
        return currentIndex;
    for (int i = 0; i < ipods.size(); ++i) {
        // The folder identifies the iPod, as its position may shift: found second in the list, it
        // gives index 6.
        if (ipods.at(i).mountPoint == chosenFolder)
            return kFirstIpodAction + i;
    }
    return 0;
}

IpodWatch::Services IpodWatch::systemServices()
{
    return {mountedIpodFolders,
            [](const QString &folder, IpodInfo *info) { return IpodLibrary::readIpod(folder, info, nullptr); }};
}

IpodWatch::IpodWatch(Services services, int intervalMs, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &IpodWatch::check);
    m_timer.start();
}

void IpodWatch::check()
{
    const QStringList folders = m_services.candidates();
    // The order counts too. An unchanged list ends here, so a folder whose read failed is tried
    // again only after the list changes.
    if (folders == m_folders)
        return;
    m_folders = folders;
    QList<IpodInfo> ipods;
    for (const QString &folder : folders) {
        IpodInfo info;
        if (m_services.read(folder, &info))
            ipods << info;
    }
    m_ipods = ipods;
    emit changed(m_ipods);
}

} // namespace qeromux
