#pragma once

#include "jobs/sourceadder.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

namespace qeromux {

// Adds chosen files to the job list without stopping the window: the files are
// probed up to `parallel` at once, and their results are taken strictly in the
// order the files were chosen, so rows, messages, the log and rejections come out
// exactly as if the files had been probed one after the other. Files chosen by a
// later add wait behind those of an earlier one.
class SourceQueue : public QObject
{
    Q_OBJECT
public:
    // Runs a step of an add in the program's general error report.
    using Guard = std::function<void(const std::function<void()> &)>;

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

    SourceQueue(JobListModel &jobs, Guard guard, int parallel, QObject *parent = nullptr);
    ~SourceQueue() override;

    void add(Add add);
    // True while files of an add are still being probed or taken.
    bool isBusy() const { return !m_entries.empty(); }

signals:
    void idle();

private:
    struct Batch;
    struct Entry;

    void startMore();
    void start(Entry &entry);
    void probeEnded(Entry &entry);
    void takeFinished();
    void take(Entry &entry);
    void leaveOut(const std::shared_ptr<Batch> &batch);
    int running() const;

    JobListModel &m_jobs;
    Guard m_guard;
    int m_parallel;
    std::deque<std::unique_ptr<Entry>> m_entries; // in the order the files were chosen
    bool m_taking = false;
};

} // namespace qeromux
