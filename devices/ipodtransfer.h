#pragma once

#include "devices/ipodlibrary.h"

#include <QObject>
#include <QString>

#include <functional>

namespace qeromux {

class ConversionRun;
class JobListModel;

// What a run gives the iPod.
struct IpodTransferServices
{
    JobListModel *jobs = nullptr;
    QString appDir;     // vidmill reads the converted files
    std::function<QString()> scratchDir; // for the probe's scratch file and the thumbnail
    std::function<QString()> chosenIpod;  // its folder; empty when none is chosen
    std::function<IpodVideoKind()> kind; // read at each add; Movie when not given
};

// Adds each file a run converts to the iPod chosen at that moment, as the job
// ends, so a stopped run keeps what was done. A file the iPod does not take leaves
// its row converted but marked as not added, and the run goes on.
class IpodTransfer : public QObject
{
    Q_OBJECT
public:
    IpodTransfer(ConversionRun &run, IpodTransferServices services, FreeSpaceCheck freeSpace = freeBytesAt,
                 QObject *parent = nullptr);

    // What the last run did with the iPod.
    int added() const { return m_added; }
    int notAdded() const { return m_notAdded; }
    QString usedIpodName() const { return m_usedName; }
    QString usedIpodFolder() const { return m_usedFolder; }

signals:
    // A converted file was not added; message names the iPod, the file and why.
    void notAddedBecause(int row, const QString &message);

private:
    void runStarted();
    void jobEnded(int row, bool failed);

    IpodTransferServices m_services;
    IpodLibrary m_library;
    int m_added = 0;
    int m_notAdded = 0;
    QString m_usedName;
    QString m_usedFolder;
};

} // namespace qeromux
