#include "jobs/sourcequeue.h"

#include "jobs/probe.h"
#include "tools/processrunner.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace qeromux {

struct SourceQueue::Batch
{
    Add add;
    int left = 0; // files not yet taken
};

struct SourceQueue::Entry
{
    QString file;
    std::shared_ptr<Batch> batch;
    std::unique_ptr<ToolProcess> prober;
    std::unique_ptr<QTimer> deadline;
    ProbeRun run;
    bool started = false;  // the probe was tried
    bool finished = false; // its result is known

    void stop()
    {
        deadline.reset();
        if (!prober)
            return;
        QProcess *process = prober->process();
        QObject::disconnect(process, nullptr, nullptr, nullptr);
        if (prober->isRunning())
            process->kill();
        prober.reset();
    }
};

SourceQueue::SourceQueue(JobListModel &jobs, Guard guard, int parallel, QObject *parent)
    : QObject(parent), m_jobs(jobs), m_guard(std::move(guard)), m_parallel(std::max(1, parallel))
{
}

SourceQueue::~SourceQueue()
{
    for (const auto &entry : m_entries)
        entry->stop();
}

void SourceQueue::add(Add add)
{
    auto batch = std::make_shared<Batch>();
    batch->left = int(add.files.size());
    const QStringList files = add.files;
    batch->add = std::move(add);
    if (files.isEmpty()) {
        if (batch->add.done)
            batch->add.done(true);
        return;
    }
    for (const QString &file : files) {
        auto entry = std::make_unique<Entry>();
        entry->file = file;
        entry->batch = batch;
        m_entries.push_back(std::move(entry));
    }
    startMore();
    takeFinished();
}

int SourceQueue::running() const
{
    return int(std::count_if(m_entries.begin(), m_entries.end(),
                             [](const auto &e) { return e->started && !e->finished; }));
}

void SourceQueue::startMore()
{
    int free = m_parallel - running();
    for (const auto &entry : m_entries) {
        if (free <= 0)
            break;
        if (entry->started)
            continue;
        start(*entry);
        if (!entry->finished)
            --free;
    }
}

void SourceQueue::start(Entry &entry)
{
    entry.started = true;
    const AddContext &context = entry.batch->add.context;
    const QString sourceFull = QFileInfo(entry.file).absoluteFilePath();
    if (!needsProbe(sourceFull)) {
        entry.finished = true;
        return;
    }
    entry.prober = std::make_unique<ToolProcess>();
    // Started without waiting: the window goes on while the system starts the prober.
    entry.run.started = launchTool(probeCommandLine(sourceFull, context.scratchPath), StartDescription::Probe,
                                   *entry.prober, context.appDir);
    if (!entry.run.started) {
        entry.prober.reset();
        entry.finished = true;
        return;
    }
    Entry *e = &entry;
    QProcess *process = entry.prober->process();
    if (process->state() == QProcess::NotRunning) { // the system could not even begin it
        entry.run.started = false;
        entry.prober.reset();
        entry.finished = true;
        return;
    }
    connect(process, &QProcess::errorOccurred, this, [this, e](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        e->run.started = false;
        probeEnded(*e);
    });
    connect(process, &QProcess::readyRead, this, [e] {
        if (e->prober)
            e->run.report += readPipeText(*e->prober);
    });
    connect(process, &QProcess::finished, this, [this, e] {
        e->run.report += readPipeText(*e->prober);
        probeEnded(*e);
    });
    // A source that does not answer (a FIFO, a dead mount) is given up.
    entry.deadline = std::make_unique<QTimer>();
    entry.deadline->setSingleShot(true);
    connect(entry.deadline.get(), &QTimer::timeout, this, [e] {
        e->run.timedOut = true;
        e->prober->process()->kill();
    });
    entry.deadline->start(context.probeTimeoutMs);
}

void SourceQueue::probeEnded(Entry &entry)
{
    entry.finished = true;
    entry.deadline.reset();
    entry.prober.release()->deleteLater(); // its process is sending the signal that got here
    startMore();
    takeFinished();
}

void SourceQueue::takeFinished()
{
    // A message box of one file lets further probes end meanwhile: they wait for
    // the loop below, never overtaking the file before them.
    if (m_taking)
        return;
    m_taking = true;
    while (!m_entries.empty() && m_entries.front()->finished) {
        std::unique_ptr<Entry> entry = std::move(m_entries.front());
        m_entries.pop_front();
        take(*entry);
    }
    m_taking = false;
    if (m_entries.empty())
        emit idle();
}

void SourceQueue::take(Entry &entry)
{
    const std::shared_ptr<Batch> batch = entry.batch;
    const Add &add = batch->add;
    bool taken = false;
    m_guard([&] {
        const int row = takeProbeRun(entry.file, entry.run, add.context, m_jobs, add.reports);
        taken = true;
        if (row >= 0 && add.added)
            add.added(row);
    });
    if (!taken) {
        // The error ends this add: its remaining files are not added.
        leaveOut(batch);
        if (add.done)
            add.done(false);
        return;
    }
    if (--batch->left == 0 && add.done)
        add.done(true);
}

void SourceQueue::leaveOut(const std::shared_ptr<Batch> &batch)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if ((*it)->batch == batch) {
            (*it)->stop();
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    startMore();
}

} // namespace qeromux
