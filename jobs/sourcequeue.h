#pragma once

#include "jobs/probe.h"
#include "jobs/sourceadder.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace qeromux {

// Adds chosen files to the job list without stopping the window: the files are
// probed up to probesAtOnce() at once, and their results are taken strictly in the
// order the files were chosen, so rows, messages, the log and rejections come out
// exactly as if the files had been probed one after the other. Files chosen by a
// later add wait behind those of an earlier one. A file is probed once while it
// stays the same: a second row of it, in the same add or a later one, takes the
// reading kept from the first.
class SourceQueue : public QObject
{
    Q_OBJECT
public:
    // Runs a step of an add in the program's general error report.
    using Guard = std::function<void(const std::function<void()> &)>;
    // How many probes may run at once; read whenever a probe could start.
    using Slots = std::function<int()>;

    struct Add
    {
        QStringList files;
        AddContext context;
        AddReports reports;
        std::function<void(int row)> added; // after each new row
        // After the last file; completed is false when an error stopped the add, and
        // the files after the one that failed were left out.
        std::function<void(bool completed)> done;
    };

    SourceQueue(JobListModel &jobs, Guard guard, Slots probesAtOnce, QObject *parent = nullptr);
    ~SourceQueue() override;

    void add(Add add);
    // True while files of an add are still being probed or taken.
    bool isBusy() const { return !m_entries.empty(); }
    // Of the files queued since the queue was last empty: how many are taken, and all.
    int taken() const { return m_taken; }
    int total() const { return m_total; }
    // Probes running now.
    int running() const;

    // Probes put what they read in a folder of their own under readingsFolder (see
    // platform::pendingReadingsVariable); once the queue is empty, keep(pending)
    // moves those readings into the cache together.
    void keepReadings(const QString &readingsFolder, std::function<void(const QString &pending)> keep);

signals:
    // Files were queued or taken: taken of total since the queue was last empty.
    void progress(int taken, int total);
    // The queue is empty; failures are the files it could not take since it was last
    // empty, each once, in their order.
    void idle(const QList<qeromux::AddFailure> &failures);

private:
    struct Batch;
    struct Entry;
    struct Kept
    {
        qint64 size = -1;
        QDateTime modified;
        ProbeRun run;
    };

    void startMore();
    void start(Entry &entry);
    bool startFromKept(Entry &entry);
    bool followsEarlierProbe(const Entry &entry) const;
    void probeEnded(Entry &entry);
    void takeFinished();
    void take(Entry &entry);
    void leaveOut(const std::shared_ptr<Batch> &batch);
    void noteFailure(const AddFailure &failure);
    QProcessEnvironment probeEnvironment();

    JobListModel &m_jobs;
    Guard m_guard;
    Slots m_slots;
    std::deque<std::unique_ptr<Entry>> m_entries; // in the order the files were chosen
    QHash<QString, Kept> m_kept; // readings by absolute path
    QList<AddFailure> m_failures;
    QString m_readingsFolder;
    std::function<void(const QString &)> m_keepReadings;
    QString m_pending; // of the files queued since the queue was last empty
    int m_pendingFolders = 0;
    int m_taken = 0;
    int m_total = 0;
    bool m_taking = false;
};

// The status line while files are read, "Reading 45 of 300 …"; empty once no more
// than a few wait, when the line goes back to telling the list.
QString readingStatusText(int taken, int total);

// The question of START pressed while files are still read; Yes starts with the
// jobs in the list now, No starts once the last file is read.
QString startWhileReadingQuestion(int taken, int total, int jobs);

} // namespace qeromux
