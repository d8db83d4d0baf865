/*
 * Hands converted files to a worker thread that puts them on the chosen iPod, and reports once the
 * run and its adds are both over. The run's signals queue work on m_onWorker, and each add answers
 * through addDone on this object's own thread. The counters and m_pending are touched on that
 * thread alone and need no lock. m_closing is atomic because the destructor sets it while the
 * worker may read it.
 */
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
    connect(&run, &ConversionRun::finished, this, &IpodTransfer::runEnded);
    m_onWorker.moveToThread(&m_worker);
    m_worker.start();
}

IpodTransfer::~IpodTransfer()
{
    // Set before quit, so an add still queued returns at once; wait then lasts until the add in
    // progress is through.
    m_closing = true;
    m_worker.quit();
    m_worker.wait();
}

void IpodTransfer::runStarted()
{
    QMetaObject::invokeMethod(&m_onWorker, [this] { m_library.startRun(); }, Qt::QueuedConnection);
    // Adds of the run before that are still copying belong to no notice yet: the
    // notice of this run then counts them too, so none goes untold.
    if (!(m_runOver && m_pending > 0)) {
        // If run one ends with two adds pending and run two starts, the counts stay and finished
        // comes once, after run two.
        m_added = m_notAdded = 0;
        m_usedName.clear();
        m_usedFolder.clear();
    }
    m_runOver = false;
}

void IpodTransfer::jobEnded(int row, bool failed)
{
    const QString folder = m_services.chosenIpod ? m_services.chosenIpod() : QString();
    // A job ended by a stop reads "ready" again: nothing of it is added.
    if (failed || folder.isEmpty() || row < 0 || !m_services.jobs->row(row).status.isDone())
        return;
    const TStartRecord &record = m_services.jobs->record(row);
    const QString tagged = m_services.jobs->row(row).tracks.title;
    // The worker gets copies, so it never reads the job model, and a later change of row or chosen
    // iPod leaves a queued add alone.
    const Add add{.row = row,
                  .folder = folder,
                  .path = record.destPath,
                  .title = tagged.isEmpty() ? QFileInfo(record.sourcePath).completeBaseName() : tagged,
                  .kind = m_services.kind ? m_services.kind() : IpodVideoKind::Movie,
                  .scratchDir = m_services.scratchDir()};
    ++m_pending;
    QMetaObject::invokeMethod(&m_onWorker, [this, add] { addOnWorker(add); }, Qt::QueuedConnection);
}

void IpodTransfer::addOnWorker(const Add &add)
{
    // The window is closing: what has not begun stays off the iPod.
    if (m_closing)
        return;
    const IpodVideo video = describeIpodVideo(add.path, add.title, add.kind, m_services.appDir, add.scratchDir);
    const IpodAddResult result = m_library.addVideo(add.folder, video);
    QMetaObject::invokeMethod(this, [this, row = add.row, folder = add.folder, result] { addDone(row, folder, result); },
                              Qt::QueuedConnection);
}

void IpodTransfer::addDone(int row, const QString &folder, const IpodAddResult &result)
{
    --m_pending;
    m_usedFolder = folder;
    m_usedName = result.ipodName;
    if (result.added) {
        ++m_added;
    } else {
        ++m_notAdded;
        m_services.jobs->setStatus(row, JobStatus::doneNotAdded());
        emit notAddedBecause(row, result.error);
    }
    finishWhenIdle();
}

void IpodTransfer::runEnded(bool completed)
{
    m_runOver = true;
    m_completed = completed;
    finishWhenIdle();
}

void IpodTransfer::finishWhenIdle()
{
    // Whichever comes last, the run's end or the last answer, gets past this test.
    if (!m_runOver || m_pending > 0)
        return;
    // Cleared before the signal, so one run end gives one finished.
    m_runOver = false;
    emit finished(m_completed);
}

} // namespace qeromux
