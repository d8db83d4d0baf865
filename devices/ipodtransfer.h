#pragma once

#include "devices/ipodlibrary.h"

#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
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
// The adds run one after another on a thread of their own, so the window answers
// while a file is copied; libgpod's database is never used by two at once.
class IpodTransfer : public QObject
{
    Q_OBJECT
public:
    IpodTransfer(ConversionRun &run, IpodTransferServices services, FreeSpaceCheck freeSpace = freeBytesAt,
                 QObject *parent = nullptr);
    // Waits for the add in progress, so the database is whole; adds not yet begun are dropped.
    ~IpodTransfer() override;

    // What the last run did with the iPod.
    int added() const { return m_added; }
    int notAdded() const { return m_notAdded; }
    QString usedIpodName() const { return m_usedName; }
    QString usedIpodFolder() const { return m_usedFolder; }

signals:
    // A converted file was not added; message names the iPod, the file and why.
    void notAddedBecause(int row, const QString &message);
    // The run has ended and every file it gave the iPod has been added or refused.
    void finished(bool completed);

private:
    struct Add
    {
        int row = -1;
        QString folder;
        QString path;
        QString title;
        IpodVideoKind kind = IpodVideoKind::Movie;
        QString scratchDir;
    };

    void runStarted();
    void jobEnded(int row, bool failed);
    void runEnded(bool completed);
    void addOnWorker(const Add &add);
    void addDone(int row, const QString &folder, const IpodAddResult &result);
    void finishWhenIdle();

    IpodTransferServices m_services;
    IpodLibrary m_library; // used on m_worker only
    QThread m_worker;
    QObject m_onWorker; // the context of what runs on m_worker
    std::atomic_bool m_closing = false;
    int m_pending = 0; // adds handed to the worker and not yet answered
    bool m_runOver = false;
    bool m_completed = false;
    int m_added = 0;
    int m_notAdded = 0;
    QString m_usedName;
    QString m_usedFolder;
};

} // namespace qeromux
