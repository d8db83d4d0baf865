#include "convert/batchrun.h"

#include "ui/imagebutton.h"
#include "ui/prompts.h"
#include "convert/encodercommand.h"
#include "convert/powerguard.h"
#include "convert/rounding.h"
#include "destination/destinationfolder.h"
#include "dialogs/logwindow.h"
#include "jobs/joblistmodel.h"
#include "platform/processes.h"
#include "tools/converterror.h"
#include "tools/encoderwords.h"
#include "tools/timecode.h"

#include <QComboBox>
#include <QEventLoopLocker>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextBlock>

namespace qeromux {

namespace {

// A word longer than this never gets split so far apart; the cap keeps a read's
// search proportional to its new text even when the encoder prints no line breaks.
constexpr qsizetype carryLimit = 4096;

// How long a stopped encoder may take to tidy up before it is killed.
constexpr int stopGraceMs = 3000;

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

} // namespace

QString unfinishedLine(const QString &text)
{
    qsizetype at = text.size();
    while (at > 0 && text.at(at - 1) != QLatin1Char('\n') && text.at(at - 1) != QLatin1Char('\r'))
        --at;
    return text.mid(qMax(at, text.size() - carryLimit));
}

bool containsErrorWord(const QString &text)
{
    return encoderwords::containsAny(text, encoderwords::errorWords);
}

// One job being converted: its row, its encoder and what was read of it.
struct BatchRun::Job
{
    QPersistentModelIndex row;
    ToolProcess encoder;
    QString carry; // the unfinished last line of the output so far
    QString output;
    qint64 pid = 0;
    int lengthSecs = 0;
    int doneSecs = 0;
    bool stopping = false;
};

BatchRun::BatchRun(const BatchRunControls &controls, const BatchRunServices &services, QObject *parent)
    : QObject(parent), m_controls(controls), m_services(services)
{
    m_guard = std::make_unique<PowerGuard>(
        PowerGuardParts{m_controls.window, [this] { return converting(); },
                        [stopBtn = m_controls.stopBtn] { emit stopBtn->clicked(false); }, m_services.bringToFront});
}

BatchRun::~BatchRun()
{
    while (!m_running.empty())
        forget(m_running.back().get());
}

QList<qint64> BatchRun::encoderPids() const
{
    QList<qint64> pids;
    for (const auto &job : m_running)
        pids << job->pid;
    return pids;
}

void BatchRun::setRunningLook(bool running)
{
    // The button reads "CONVERTING" and stays pressable: pressing it offers to stop.
    // A picture that cannot be loaded leaves the button drawing its normal look.
    ButtonLooks looks = m_controls.startButton->looks();
    if (running) {
        m_idleLooks = looks;
        const QPixmap busy(m_services.appDir + QStringLiteral("/skin/start-e.bmp"));
        if (!busy.isNull())
            looks.normal = looks.hover = looks.pressed = busy;
        looks.disabled = busy;
    } else {
        if (!m_idleLooks.normal.isNull())
            looks = m_idleLooks;
        looks.disabled = QPixmap(m_services.appDir + QStringLiteral("/skin/start-a.bmp"));
    }
    m_controls.startButton->setLooks(looks);
}

void BatchRun::startButtonClick()
{
    if (m_converting) {
        if (!m_stopping
            && m_services.prompts->askYesNo(m_controls.window,
                                            QStringLiteral("Stop converting? The jobs not finished go back to ready.")))
            stop();
        return;
    }
    if (m_closing)
        return;
    JobListModel &jobs = *m_services.jobs;
    m_tally = {};
    m_waiting.clear();
    m_listSeconds = 0;
    m_endedSeconds = 0;
    // Rows added while the run goes on are left for the next run.
    for (int i = 0; i < jobs.count(); ++i) {
        if (jobs.row(i).status.isDone())
            continue;
        m_waiting << QPersistentModelIndex(jobs.index(i, 0));
        m_listSeconds += jobSeconds(jobs.record(i));
    }
    if (m_waiting.isEmpty() && jobs.count() > 0)
        m_services.prompts->notice(m_controls.window, QStringLiteral("All jobs are converted. Remove them or add new files."));
    m_limit = m_services.encoderLimit ? qMax(1, m_services.encoderLimit()) : 1;

    m_converting = true;
    m_controls.ProgressBar1->setTextVisible(true);
    for (ImageButton *button : std::as_const(m_controls.listButtons))
        button->setEnabled(false);
    m_controls.progressEdit->setVisible(false);
    if (!m_waiting.isEmpty()) {
        setRunningLook(true);
        m_controls.ProgressBar1->setVisible(true);
        m_controls.ProgressBar1->setRange(0, int(qBound(qint64(1), m_listSeconds, qint64(INT_MAX))));
        m_controls.ProgressBar1->setValue(0);
    }
    m_guard->updateLock();
    emit started();
    startJobs();
}

void BatchRun::startJobs()
{
    bool changed = false;
    while (!m_stopping && !m_closing && int(m_running.size()) < m_limit && !m_waiting.isEmpty()) {
        const QPersistentModelIndex row = m_waiting.takeFirst();
        if (!row.isValid())
            continue; // removed meanwhile
        if (startJob(row)) {
            changed = true;
            continue;
        }
        // Nothing runs for this row; its status stays as it was.
        ++m_tally.failed;
        m_endedSeconds += jobSeconds(m_services.jobs->record(row.row()));
    }
    if (changed)
        emit encodersChanged(encoderPids());
    if (m_running.empty())
        endRun();
}

bool BatchRun::startJob(const QPersistentModelIndex &row)
{
    JobListModel &jobs = *m_services.jobs;
    const EncoderCommand command = buildEncoderCommand(jobs, row.row());
    if (command.commandLine.isEmpty())
        return false;
    auto job = std::make_unique<Job>();
    if (!startTool(command.commandLine, StartDescription::Encoder, job->encoder, m_services.appDir))
        return false;
    Job *raw = job.get();
    QProcess *process = job->encoder.process();
    connect(process, &QProcess::readyReadStandardOutput, this, [this, raw] { readOutput(raw); });
    connect(process, &QProcess::finished, this, [this, raw] { encoderExited(raw); });
    job->row = row;
    job->pid = job->encoder.pid();
    job->output = jobs.record(row.row()).destPath.text();
    job->lengthSecs = jobSeconds(jobs.record(row.row()));
    m_running.push_back(std::move(job));
    jobs.setStatus(row.row(), JobStatus::converting(0));
    m_controls.logBtn->setVisible(true);
    emit jobProgress(row.row(), 0);
    return true;
}

bool BatchRun::readOutput(Job *job)
{
    const QString text = takeBufferedText(job->encoder);
    if (text.isEmpty())
        return false;
    feedLog(text);
    if (job->stopping)
        return false; // its words no longer decide anything
    // The unfinished line of the last read joins this one, so a word split
    // between two reads is still found.
    const QString seen = job->carry + text;
    showProgress(*job, seen);
    const bool failed = containsErrorWord(seen);
    if (failed || seen.contains(encoderwords::endWord)) {
        endJob(job, failed);
        return true;
    }
    job->carry = unfinishedLine(seen);
    return false;
}

void BatchRun::encoderExited(Job *job)
{
    if (job->stopping) {
        takeBufferedText(job->encoder);
        // A stopped vidmill removes its unfinished output itself; one that had to
        // be killed leaves it behind.
        if (!job->output.isEmpty())
            QFile::remove(encoderwords::unfinishedOutputName(job->output, job->pid));
        forget(job);
        emit encodersChanged(encoderPids());
        if (m_running.empty())
            endRun();
        return;
    }
    // Whatever came with the end is read first: its words decide the job.
    if (readOutput(job))
        return;
    endJob(job, true); // an encoder that ended without either word has failed
}

void BatchRun::endJob(Job *job, bool failed)
{
    const int row = job->row.isValid() ? job->row.row() : -1;
    if (row >= 0)
        m_services.jobs->setStatus(row, failed ? JobStatus::failed() : JobStatus::done());
    ++(failed ? m_tally.failed : m_tally.converted);
    m_endedSeconds += job->lengthSecs;
    // A failed encoder may go on running; its output is no longer read by anyone.
    forget(job);
    emit jobEnded(row, failed);
    emit encodersChanged(encoderPids());
    showListProgress();
    startJobs();
}

void BatchRun::forget(Job *job)
{
    if (QProcess *process = job->encoder.process())
        process->disconnect(this);
    job->encoder.close();
    std::erase_if(m_running, [job](const std::unique_ptr<Job> &j) { return j.get() == job; });
}

void BatchRun::endRun()
{
    if (!m_converting)
        return;
    m_converting = false;
    const bool stopped = m_stopping;
    m_stopping = false;
    m_waiting.clear();
    setRunningLook(false);
    for (ImageButton *button : std::as_const(m_controls.listButtons))
        button->setEnabled(true);
    m_controls.progressEdit->setVisible(true);
    m_controls.ProgressBar1->setTextVisible(false);
    m_controls.ProgressBar1->setValue(0);
    m_guard->updateLock();
    // A stopped run and a closing window do nothing more.
    if (!stopped && !m_closing)
        runCompletionAction();
    emit finished();
}

void BatchRun::stop()
{
    if (!m_converting || m_stopping)
        return;
    m_stopping = true;
    m_waiting.clear();
    if (m_running.empty()) {
        endRun();
        return;
    }
    for (const auto &job : m_running) {
        job->stopping = true;
        if (job->row.isValid())
            m_services.jobs->setStatus(job->row.row(), JobStatus::ready());
        QProcess *process = job->encoder.process();
        process->terminate();
        QTimer::singleShot(stopGraceMs, process, [process] { process->kill(); });
    }
}

void BatchRun::windowClosed()
{
    m_closing = true;
    m_waiting.clear();
    // The program ends: every encoder goes now, with the chance to tidy up.
    while (!m_running.empty()) {
        Job *job = m_running.back().get();
        if (QProcess *process = job->encoder.process()) {
            process->disconnect(this);
            process->terminate();
            if (!process->waitForFinished(1500))
                process->kill();
        }
        forget(job);
    }
    endRun();
}

void BatchRun::feedLog(const QString &text)
{
    TlogFrm *log = m_controls.log;
    // Each read's text begins on a line of its own.
    if (!log->memo()->document()->lastBlock().text().isEmpty())
        log->append(QLatin1Char('\n') + text);
    else
        log->append(text);
}

void BatchRun::showProgress(Job &job, const QString &text)
{
    const qsizetype p = text.indexOf(QLatin1StringView("time="));
    if (p < 0)
        return;
    // "time=" S "." CC " bitrate": the whole seconds end four characters before "bitrate".
    const qsizetype count = text.indexOf(QLatin1StringView("bitrate")) - p - 9;
    if (count <= 0)
        return;
    int seconds = 0;
    try {
        seconds = strToInt(text.mid(p + 5, count));
    } catch (const ConvertError &) {
        return;
    }
    if (job.lengthSecs <= 0 || !job.row.isValid())
        return;
    job.doneSecs = qBound(0, seconds, job.lengthSecs);
    const JobStatus status = JobStatus::converting(int(roundHalfEven(qint64(job.doneSecs) * 100, job.lengthSecs)));
    m_services.jobs->setStatus(job.row.row(), status);
    emit jobProgress(job.row.row(), status.percent());
    showListProgress();
}

void BatchRun::showListProgress()
{
    qint64 done = m_endedSeconds;
    for (const auto &job : m_running)
        done += job->doneSecs;
    m_controls.ProgressBar1->setValue(int(qMin(done, qint64(m_controls.ProgressBar1->maximum()))));
}

void BatchRun::runCompletionAction()
{
    // The program ends after a power action; the message of a failed one is
    // shown first, so the application must not quit while it is up.
    const QEventLoopLocker keepRunning;
    const int action = m_controls.afterDoneBox->currentIndex();
    if (action >= 2 && action <= 4)
        m_guard->updateLock(); // our own lock must not stand in the way of our own request
    switch (action) {
    case 1:
        m_services.openOutput(); // the output folder, as the Open button shows it
        break;
    case 2:
        m_controls.window->close();
        platform::enablePrivilege(QStringLiteral("SeShutdownPrivilege"), true);
        m_guard->power().powerOff();
        break;
    case 3:
    case 4: {
        platform::enablePrivilege(QStringLiteral("SeShutdownPrivilege"), true);
        m_controls.window->close();
        const bool hibernate = action == 3;
        if (!(hibernate ? m_guard->power().hibernate() : m_guard->power().suspend()))
            m_services.prompts->notice(m_controls.window,
                                       hibernate ? QStringLiteral("Can't  Hiberate !") : QStringLiteral("Can't  StandBy !"));
        break;
    }
    default:
        break;
    }
    if (wantsRunNotice(action, m_tally))
        sendRunNotice();
}

platform::Notifier &BatchRun::notifier()
{
    if (!m_notifier)
        setNotifier(platform::makeDesktopNotifier());
    return *m_notifier;
}

void BatchRun::setNotifier(std::unique_ptr<platform::Notifier> notifier)
{
    m_notifier = std::move(notifier);
    connect(m_notifier.get(), &platform::Notifier::actionInvoked, this, [this](const QString &) {
        // Any action of the notice opens the folder the run wrote into.
        if (isExistingFolder(m_noticeFolder))
            m_services.openUrl(QUrl::fromLocalFile(m_noticeFolder));
    });
}

void BatchRun::sendRunNotice()
{
    m_noticeFolder = m_controls.pathdir->text();
    notifier().notify(runNoticeSummary(), runNoticeBody(m_tally), runNoticeActions());
}

} // namespace qeromux
