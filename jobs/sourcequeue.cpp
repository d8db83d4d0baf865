#include "jobs/sourcequeue.h"

#include "jobs/probe.h"
#include "platform/paths.h"
#include "tools/processrunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace qeromux {

namespace {

// Readings kept for later rows of the same files; beyond this many they start afresh.
constexpr qsizetype keptReadings = 5000;

// While no more than this many files wait, the status line goes on telling the list.
constexpr int fewFiles = 3;

} // namespace

QString readingStatusText(int taken, int total)
{
    if (total - taken <= fewFiles)
        return {};
    return QStringLiteral("Reading %1 of %2 \u2026").arg(taken).arg(total);
}

QString startWhileReadingQuestion(int taken, int total, int jobs)
{
    return QStringLiteral("Files are still being read (%1 of %2). Start with the %3 already in the list?")
        .arg(taken)
        .arg(total)
        .arg(jobs == 1 ? QStringLiteral("1 job") : QStringLiteral("%1 jobs").arg(jobs));
}

struct SourceQueue::Batch
{
    Add add;
    int left = 0; // files not yet taken
};

struct SourceQueue::Entry
{
    QString file;
    QString sourceFull;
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

SourceQueue::SourceQueue(JobListModel &jobs, Guard guard, Slots probesAtOnce, QObject *parent)
    : QObject(parent), m_jobs(jobs), m_guard(std::move(guard)), m_slots(std::move(probesAtOnce))
{
}

SourceQueue::~SourceQueue()
{
    for (const auto &entry : m_entries)
        entry->stop();
    // What was read before the window closed is kept all the same.
    if (!m_pending.isEmpty())
        m_keepReadings(m_pending);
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
        entry->sourceFull = QFileInfo(file).absoluteFilePath();
        entry->batch = batch;
        m_entries.push_back(std::move(entry));
    }
    m_total += int(files.size());
    emit progress(m_taken, m_total);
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
    int free = std::max(1, m_slots ? m_slots() : 1) - running();
    for (const auto &entry : m_entries) {
        if (free <= 0)
            break;
        // A second row of a file waits for the probe already under way.
        if (entry->started || followsEarlierProbe(*entry))
            continue;
        start(*entry);
        if (!entry->finished)
            --free;
    }
}

bool SourceQueue::followsEarlierProbe(const Entry &entry) const
{
    for (const auto &earlier : m_entries) {
        if (earlier.get() == &entry)
            return false;
        if (earlier->started && !earlier->finished && earlier->sourceFull == entry.sourceFull)
            return true;
    }
    return false;
}

bool SourceQueue::startFromKept(Entry &entry)
{
    const auto kept = m_kept.constFind(entry.sourceFull);
    if (kept == m_kept.cend())
        return false;
    const QFileInfo now(entry.sourceFull);
    if (now.size() != kept->size || now.lastModified() != kept->modified)
        return false;
    entry.run = kept->run;
    return true;
}

void SourceQueue::start(Entry &entry)
{
    entry.started = true;
    const AddContext &context = entry.batch->add.context;
    const QString &sourceFull = entry.sourceFull;
    if (!needsProbe(sourceFull) || startFromKept(entry)) {
        entry.finished = true;
        return;
    }
    entry.prober = std::make_unique<ToolProcess>();
    // Started without waiting: the window goes on while the system starts the prober.
    entry.run.started = launchTool(probeCommandLine(sourceFull, context.scratchPath), StartDescription::Probe,
                                   *entry.prober, context.appDir, probeEnvironment());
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
    // A reading is kept only when the prober ran to its end; the file is taken as it
    // was once the probe ended.
    if (entry.run.started && !entry.run.timedOut) {
        if (m_kept.size() >= keptReadings)
            m_kept.clear();
        const QFileInfo file(entry.sourceFull);
        m_kept.insert(entry.sourceFull, Kept{file.size(), file.lastModified(), entry.run});
    }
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
    bool tookAny = false;
    while (!m_entries.empty() && m_entries.front()->finished) {
        std::unique_ptr<Entry> entry = std::move(m_entries.front());
        m_entries.pop_front();
        ++m_taken;
        tookAny = true;
        take(*entry);
    }
    m_taking = false;
    if (m_entries.empty()) {
        const QList<AddFailure> failures = std::exchange(m_failures, {});
        m_taken = m_total = 0;
        if (!m_pending.isEmpty())
            m_keepReadings(std::exchange(m_pending, {}));
        emit progress(0, 0);
        emit idle(failures);
    } else if (tookAny) {
        emit progress(m_taken, m_total);
    }
}

void SourceQueue::keepReadings(const QString &readingsFolder, std::function<void(const QString &)> keep)
{
    m_readingsFolder = readingsFolder;
    m_keepReadings = std::move(keep);
}

QProcessEnvironment SourceQueue::probeEnvironment()
{
    if (m_readingsFolder.isEmpty() || !m_keepReadings)
        return {};
    if (m_pending.isEmpty())
        m_pending = QStringLiteral("%1/pending-%2-%3")
                        .arg(m_readingsFolder)
                        .arg(QCoreApplication::applicationPid())
                        .arg(++m_pendingFolders);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1StringView(platform::pendingReadingsVariable), m_pending);
    return environment;
}

void SourceQueue::noteFailure(const AddFailure &failure)
{
    if (!m_failures.contains(failure))
        m_failures.append(failure);
}

void SourceQueue::take(Entry &entry)
{
    const std::shared_ptr<Batch> batch = entry.batch;
    const Add &add = batch->add;
    bool taken = false;
    const AddReports reports{[this, &add](const AddFailure &failure) {
                                 noteFailure(failure);
                                 add.reports.failed(failure);
                             },
                             add.reports.log};
    m_guard([&] {
        const int row = takeProbeRun(entry.file, entry.run, add.context, m_jobs, reports);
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
            ++m_taken; // counted as read: nothing more comes of it
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
    startMore();
}

} // namespace qeromux
