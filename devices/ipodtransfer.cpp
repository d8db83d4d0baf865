#include "devices/ipodtransfer.h"

#include "convert/conversionrun.h"
#include "devices/ipodvideo.h"
#include "jobs/joblistmodel.h"

#include <QFileInfo>

namespace qeromux {

IpodTransfer::IpodTransfer(ConversionRun &run, IpodTransferServices services, FreeSpaceCheck freeSpace, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_library(std::move(freeSpace))
{
    connect(&run, &ConversionRun::started, this, &IpodTransfer::runStarted);
    connect(&run, &ConversionRun::jobEnded, this, &IpodTransfer::jobEnded);
}

void IpodTransfer::runStarted()
{
    m_library.startRun();
    m_added = m_notAdded = 0;
    m_usedName.clear();
    m_usedFolder.clear();
}

void IpodTransfer::jobEnded(int row, bool failed)
{
    const QString folder = m_services.chosenIpod ? m_services.chosenIpod() : QString();
    // A job ended by a stop reads "ready" again: nothing of it is added.
    if (failed || folder.isEmpty() || row < 0 || !m_services.jobs->row(row).status.isDone())
        return;
    const TStartRecord &record = m_services.jobs->record(row);
    const IpodVideo video = describeIpodVideo(record.destPath, QFileInfo(record.sourcePath).completeBaseName(),
                                              m_services.kind ? m_services.kind() : IpodVideoKind::Movie, m_services.appDir, m_services.scratchDir());
    const IpodAddResult result = m_library.addVideo(folder, video);
    m_usedFolder = folder;
    m_usedName = result.ipodName;
    if (result.added) {
        ++m_added;
        return;
    }
    ++m_notAdded;
    m_services.jobs->setStatus(row, JobStatus::doneNotAdded());
    emit notAddedBecause(row, result.error);
}

} // namespace qeromux
