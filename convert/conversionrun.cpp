#include "convert/conversionrun.h"

#include "convert/encodercommand.h"
#include "convert/rounding.h"
#include "jobs/joblistmodel.h"
#include "tools/converterror.h"
#include "tools/encoderwords.h"
#include "tools/processrunner.h"
#include "tools/timecode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

namespace qeromux {

namespace {

// The longest line read whole: an output's path of the longest length the system
// takes, every byte percent-encoded. The cap keeps a read's search proportional to
// its new text even when the encoder prints no line breaks.
constexpr qsizetype carryLimit = 3 * (maxPathBytes + 1) + 256;

// An encoder that said it failed but goes on running is ended after this long,
// so that it does not keep its slot.
constexpr int failedEncoderGraceMs = 3000;

// The length of a job in whole seconds. A length the probe could not find
// ("--:--:--") counts as 0: its row then stays at "0%" until the job ends.
int jobSeconds(const TStartRecord &record)
{
    try {
        return qMax(0, timeTextToSeconds(record.selLength));
    } catch (const ConvertError &) {
        return 0;
    }
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

} // namespace

QString unfinishedLine(const QString &text)
{
    qsizetype at = text.size();
    while (at > 0 && !isLineBreak(text.at(at - 1)))
        --at;
    return text.mid(qMax(at, text.size() - carryLimit));
}

bool containsErrorWord(const QString &text)
{
    return encoderwords::containsAny(text, encoderwords::errorWords);
}

int progressSeconds(const QString &line)
{
    const qsizetype p = line.indexOf(QLatin1StringView("time="));
    if (p < 0)
        return -1;
    // "time=" S "." CC " bitrate": the whole seconds end four characters before "bitrate".
    const qsizetype count = line.indexOf(QLatin1StringView("bitrate")) - p - 9;
    if (count <= 0)
        return -1;
    try {
        return strToInt(line.mid(p + 5, count));
    } catch (const ConvertError &) {
        return -1;
    }
}

// One job being converted: its row, its encoder and what was read of it.
struct ConversionRun::Job
{
    QPersistentModelIndex row;
    ToolProcess encoder;
    QString carry;  // the unfinished last line of the output so far
    QString output; // the output's path, as the encoder last named it
    QString sourceName;
    qint64 pid = 0;
    int id = 0; // the run's count of started jobs, for its time left
    int lengthSecs = 0;
    int doneSecs = 0;
    QElapsedTimer clock; // since its encoder started
    TimeLeftEstimate timeLeft;
    bool endWordSeen = false;
    bool errorSeen = false;
    bool stopping = false;
    bool outputKept = false; // its complete output could not take its name and stays where written
};

ConversionRun::ConversionRun(ConversionRunServices services, QObject *parent)
    : QObject(parent), m_services(std::move(services))
{
}

ConversionRun::~ConversionRun()
{
    while (!m_running.empty())
        forget(m_running.back().get());
}

QList<qint64> ConversionRun::encoderPids() const
{
    QList<qint64> pids;
    for (const auto &job : m_running)
        pids << job->pid;
    return pids;
}

RunCounts ConversionRun::counts() const
{
    return {.queued = m_queued, .done = m_tally.converted + m_tally.failed, .working = int(m_running.size())};
}

qint64 ConversionRun::doneSeconds() const
{
    qint64 done = m_endedSeconds;
    for (const auto &job : m_running)
        done += job->doneSecs;
    return qMin(done, m_listSeconds);
}

bool ConversionRun::start()
{
    if (m_state != State::Idle)
        return false;
    JobListModel &jobs = *m_services.jobs;
    m_tally = {};
    m_outputFolders.clear();
    m_waiting.clear();
    m_listSeconds = 0;
    m_endedSeconds = 0;
    m_listTimeLeft = {};
    m_startedJobs = 0;
    m_clock.start();
    // Rows added while the run goes on are left for the next run.
    for (int i = 0; i < jobs.count(); ++i) {
        if (jobs.row(i).status.isDone())
            continue;
        m_waiting << QPersistentModelIndex(jobs.index(i, 0));
        m_listSeconds += jobSeconds(jobs.record(i));
    }
    m_queued = int(m_waiting.size());
    m_limit = m_services.encoderLimit ? qMax(1, m_services.encoderLimit()) : 1;
    m_state = State::Converting;
    emit started();
    startJobs();
    return true;
}

void ConversionRun::startJobs()
{
    bool changed = false;
    while (m_state == State::Converting && int(m_running.size()) < m_limit && !m_waiting.isEmpty()) {
        const QPersistentModelIndex row = m_waiting.takeFirst();
        if (!row.isValid())
            continue; // removed meanwhile
        if (startJob(row)) {
            changed = true;
            continue;
        }
        // Nothing runs for this row: it has failed.
        m_services.jobs->setStatus(row.row(), JobStatus::failed());
        ++m_tally.failed;
        m_endedSeconds += jobSeconds(m_services.jobs->record(row.row()));
        emit jobEnded(row.row(), true);
    }
    if (changed)
        emit encodersChanged(encoderPids());
    if (m_running.empty())
        finish();
}

bool ConversionRun::nameTaken(const QString &path, int row) const
{
    const QString clean = QDir::cleanPath(path);
    for (const auto &job : m_running) {
        if (QDir::cleanPath(job->output) == clean)
            return true;
    }
    return m_services.jobs->holdsOutput(clean, row) || QFileInfo::exists(path);
}

bool ConversionRun::startJob(const QPersistentModelIndex &row)
{
    JobListModel &jobs = *m_services.jobs;
    const int i = row.row();
    // The run converts a row as it is now; from here on it is locked.
    const EncoderCommand command = buildEncoderCommand(jobs, i, [this, i](const QString &path) { return nameTaken(path, i); });
    if (command.commandLine.isEmpty())
        return false;
    auto job = std::make_unique<Job>();
    if (!startTool(command.commandLine, StartDescription::Encoder, job->encoder, m_services.appDir))
        return false;
    Job *raw = job.get();
    QProcess *process = job->encoder.process();
    connect(process, &QProcess::readyReadStandardOutput, this, [this, raw] { readOutput(raw); });
    connect(process, &QProcess::finished, this, [this, raw](int exitCode, QProcess::ExitStatus status) {
        encoderExited(raw, status == QProcess::NormalExit, exitCode);
    });
    job->row = row;
    job->pid = job->encoder.pid();
    job->output = jobs.record(i).destPath;
    job->lengthSecs = jobSeconds(jobs.record(i));
    job->sourceName = jobs.row(i).caption;
    job->clock.start();
    job->id = ++m_startedJobs;
    m_listTimeLeft.jobStarted(job->id, runSeconds(), job->lengthSecs);
    m_running.push_back(std::move(job));
    jobs.setLocked(i, true);
    jobs.forgetWrittenOutput(i);
    jobs.setStatus(i, JobStatus::converting(0));
    emit jobStarted(i, command.commandLine);
    emit jobProgress(i, 0);
    return true;
}

void ConversionRun::readOutput(Job *job)
{
    const QString text = takeBufferedText(job->encoder);
    if (text.isEmpty())
        return;
    emit encoderText(job->row.isValid() ? job->row.row() : -1, text);
    // The unfinished line of the last read joins this one, so a word split
    // between two reads is still found.
    const QString seen = job->carry + text;
    QStringList lines;
    qsizetype from = 0;
    for (qsizetype at = 0; at < seen.size(); ++at) {
        if (!isLineBreak(seen.at(at)))
            continue;
        if (at > from) {
            lines << seen.mid(from, at - from);
            takeLine(*job, lines.last());
        }
        from = at + 1;
    }
    job->carry = unfinishedLine(seen);
    logLines(*job, lines);
}

void ConversionRun::logLines(const Job &job, const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QStringList shown;
    for (const QString &line : lines)
        shown << jobLogLine(job.sourceName, line);
    emit jobLog(shown.join(QLatin1Char('\n')));
}

QString jobLogLine(const QString &sourceName, const QString &line)
{
    return QLatin1Char('[') + sourceName + QStringLiteral("] ") + line;
}

void ConversionRun::takeLine(Job &job, const QString &line)
{
    if (line.startsWith(encoderwords::writtenWord)) {
        // The output stands under this name; the row shows it.
        job.output = encoderwords::writtenPathOf(line);
        if (job.row.isValid())
            m_services.jobs->setOutputPath(job.row.row(), job.output);
        return;
    }
    if (line.contains(encoderwords::keptWord))
        job.outputKept = true;
    if (containsErrorWord(line)) {
        if (!job.errorSeen && !job.stopping) {
            QProcess *process = job.encoder.process();
            QTimer::singleShot(failedEncoderGraceMs, process, [process] { process->terminate(); });
        }
        job.errorSeen = true;
    }
    if (line.contains(encoderwords::endWord))
        job.endWordSeen = true;
    const int seconds = progressSeconds(line);
    if (seconds < 0 || job.stopping || job.lengthSecs <= 0 || !job.row.isValid())
        return;
    job.doneSecs = qBound(0, seconds, job.lengthSecs);
    const JobStatus status = JobStatus::converting(int(roundHalfEven(qint64(job.doneSecs) * 100, job.lengthSecs)));
    m_listTimeLeft.progress(job.id, runSeconds(), job.doneSecs);
    const qint64 left = workingTimeLeft(job.timeLeft.update(job.clock.elapsed() / 1000.0, job.doneSecs, job.lengthSecs));
    m_services.jobs->setStatus(job.row.row(), status, left);
    emit jobProgress(job.row.row(), status.percent());
    emit jobTimeLeft(job.row.row(), left);
    emit listProgress(doneSeconds(), m_listSeconds);
    estimateListTimeLeft();
}

double ConversionRun::runSeconds() const
{
    return m_clock.elapsed() / 1000.0;
}

void ConversionRun::estimateListTimeLeft()
{
    QList<double> waiting;
    for (const QPersistentModelIndex &row : std::as_const(m_waiting)) {
        if (row.isValid())
            waiting << jobSeconds(m_services.jobs->record(row.row()));
    }
    emit listTimeLeft(m_listTimeLeft.secondsLeft(runSeconds(), waiting, m_limit));
}

void ConversionRun::encoderExited(Job *job, bool normalExit, int exitCode)
{
    // Whatever came with the end is read first: its words decide the job.
    readOutput(job);
    if (!job->carry.isEmpty()) {
        takeLine(*job, job->carry);
        logLines(*job, {job->carry});
        job->carry.clear();
    }
    const bool converted = normalExit && exitCode == 0 && job->endWordSeen && !job->errorSeen;
    // A stopped vidmill removes its unfinished output itself; one that had to
    // be killed leaves it behind.
    if (!converted && !job->output.isEmpty() && !job->outputKept)
        QFile::remove(encoderwords::unfinishedOutputName(job->output, job->pid));
    if (job->stopping && !converted) {
        // Back to where it was before the run: converted by the next one.
        if (job->row.isValid())
            m_services.jobs->setStatus(job->row.row(), JobStatus::ready());
        const int row = job->row.isValid() ? job->row.row() : -1;
        forget(job);
        emit jobEnded(row, false);
        emit encodersChanged(encoderPids());
        if (m_running.empty())
            finish();
        return;
    }
    endJob(job, !converted);
}

void ConversionRun::endJob(Job *job, bool failed)
{
    const int row = job->row.isValid() ? job->row.row() : -1;
    if (row >= 0)
        m_services.jobs->setStatus(row, failed ? JobStatus::failed() : JobStatus::done());
    ++(failed ? m_tally.failed : m_tally.converted);
    if (const QString folder = QFileInfo(job->output).absolutePath(); !failed && !m_outputFolders.contains(folder))
        m_outputFolders << folder;
    m_endedSeconds += job->lengthSecs;
    m_listTimeLeft.jobEnded(job->id, runSeconds());
    forget(job);
    emit jobEnded(row, failed);
    emit encodersChanged(encoderPids());
    emit listProgress(doneSeconds(), m_listSeconds);
    estimateListTimeLeft();
    startJobs();
}

void ConversionRun::forget(Job *job)
{
    if (QProcess *process = job->encoder.process())
        process->disconnect(this);
    if (job->row.isValid())
        m_services.jobs->setLocked(job->row.row(), false);
    job->encoder.close();
    std::erase_if(m_running, [job](const std::unique_ptr<Job> &j) { return j.get() == job; });
}

void ConversionRun::finish()
{
    if (m_state == State::Idle)
        return;
    const bool completed = m_state == State::Converting;
    m_state = State::Idle;
    m_waiting.clear();
    emit finished(completed);
}

void ConversionRun::stop()
{
    if (m_state != State::Converting)
        return;
    m_state = State::Stopping;
    m_waiting.clear();
    if (m_running.empty()) {
        finish();
        return;
    }
    for (const auto &job : m_running) {
        job->stopping = true;
        QProcess *process = job->encoder.process();
        process->terminate();
        QTimer::singleShot(stopGraceMs, process, [process] { process->kill(); });
    }
}

void ConversionRun::close()
{
    if (m_state == State::Idle)
        return;
    m_state = State::Closing;
    m_waiting.clear();
    // The program ends: every encoder goes now, with the chance to tidy up.
    while (!m_running.empty()) {
        Job *job = m_running.back().get();
        QProcess *process = job->encoder.process();
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            process->terminate();
            if (!process->waitForFinished(1500)) {
                process->kill();
                process->waitForFinished(1000);
            }
        }
        if (!job->output.isEmpty() && !job->outputKept)
            QFile::remove(encoderwords::unfinishedOutputName(job->output, job->pid));
        if (job->row.isValid())
            m_services.jobs->setStatus(job->row.row(), JobStatus::ready());
        forget(job);
    }
    emit encodersChanged({});
    finish();
}

} // namespace qeromux
