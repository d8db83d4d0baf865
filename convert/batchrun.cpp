#include "convert/batchrun.h"

#include "app/mainwindow.h"
#include "convert/encodercommand.h"
#include "convert/powerguard.h"
#include "convert/rounding.h"
#include "destination/destinationfolder.h"
#include "destination/logwindow.h"
#include "jobs/jobjournal.h"
#include "platform/processes.h"
#include "tools/converterror.h"
#include "tools/timecode.h"

#include <QEventLoop>
#include <QEventLoopLocker>
#include <QTextBlock>

namespace qeromux {

namespace {

const QString finished = QStringLiteral("100%");
const QString failedStatus = QStringLiteral(" -  -  -  ");

// A word longer than this never gets split so far apart; the cap keeps a poll's
// search proportional to its new text even when the encoder prints no line breaks.
constexpr qsizetype carryLimit = 4096;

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
    static const QLatin1StringView words[] = {
        QLatin1StringView("Unknown"), QLatin1StringView("Incorrect"), QLatin1StringView("incorrect"),
        QLatin1StringView("no file"), QLatin1StringView("Unable"),    QLatin1StringView("Could not"),
        QLatin1StringView("Error"),
    };
    for (const QLatin1StringView word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

BatchRun::BatchRun(TForm1 &form, const FormServices &services)
    : m_form(form), m_services(services), m_guard(std::make_unique<PowerGuard>(form))
{
    // Any close of the window ends the run: no further job, no completion action.
    connect(&form, &TForm1::formClosed, this, &BatchRun::windowClosed);
}

BatchRun::~BatchRun() = default;

void BatchRun::setStartPicture(const QString &file)
{
    // A picture that cannot be loaded leaves the button drawing its normal look.
    m_form.startButton->setDisabledPicture(QPixmap(m_services.folders.appDir + QStringLiteral("/skin/") + file));
}

void BatchRun::startButtonClick()
{
    if (m_running)
        return;
    m_running = true;
    m_tally = {};
    RunState &state = m_form.runState();
    JobListModel &jobs = m_form.jobs();

    m_form.ProgressBar1->setTextVisible(true);
    for (ImageButton *button : {m_form.delBtn, m_form.mUpBtn, m_form.mDownBtn, m_form.clearBtn})
        button->setEnabled(false);
    m_form.progressEdit->setVisible(false);

    // Rows added while the run goes on are left for the next run.
    const int rows = jobs.count();
    for (int i = 0; i < rows && i < jobs.count() && !state.closing; ++i) {
        if (jobs.row(i).status == finished)
            continue;
        state.jobDone = false;
        state.currentRow = i;
        if (!startJob(i)) {
            // Nothing runs for this row, so nothing is waited for.
            state.jobDone = true;
            ++m_tally.failed;
            continue;
        }
        waitForJob();
    }
    m_running = false;
    if (state.closing)
        return;

    setStartPicture(QStringLiteral("start-a.bmp"));
    for (ImageButton *button : {m_form.delBtn, m_form.mUpBtn, m_form.mDownBtn, m_form.clearBtn})
        button->setEnabled(true);
    m_form.progressEdit->setVisible(true);
    m_form.ProgressBar1->setTextVisible(false);
    runCompletionAction();
}

bool BatchRun::startJob(int row)
{
    RunState &state = m_form.runState();
    JobListModel &jobs = m_form.jobs();
    const EncoderCommand command = buildEncoderCommand(jobs, row);
    if (command.commandLine.isEmpty())
        return false;
    if (!startTool(command.commandLine, StartDescription::Encoder, m_encoder, m_services.folders.appDir))
        return false;

    m_carry.clear();
    m_watching = true;
    m_form.Timer1->start();
    setStartPicture(QStringLiteral("start-e.bmp"));
    m_form.startButton->setEnabled(false);
    // A length the probe could not find ("--:--:--") counts as unknown: the bar
    // then stands still and the status stays "0%" until the job ends.
    int seconds = 0;
    try {
        seconds = qMax(0, timeTextToSeconds(jobs.record(row).selLength));
    } catch (const ConvertError &) {
        seconds = 0;
    }
    state.jobLengthSecs = seconds;
    m_form.ProgressBar1->setVisible(true);
    m_form.ProgressBar1->setRange(0, qMax(seconds, 1));
    m_form.ProgressBar1->setValue(0);
    m_form.journal().setEncoderProcess(m_encoder.pid());
    jobs.setStatus(row, QStringLiteral("0%"));
    m_form.logBtn->setVisible(true);
    return true;
}

void BatchRun::waitForJob()
{
    const RunState &state = m_form.runState();
    if (state.jobDone || state.closing)
        return;
    // Every other handler, the poll included, runs from inside this loop; it
    // sleeps in the event dispatcher rather than polling.
    QEventLoop loop;
    m_wait = &loop;
    loop.exec();
    m_wait = nullptr;
}

void BatchRun::wake()
{
    if (m_wait)
        m_wait->quit();
}

void BatchRun::Timer1Timer()
{
    const RunState &state = m_form.runState();
    if (m_watching) {
        QString text = readPipeText(m_encoder);
        const bool exited = !m_encoder.isRunning();
        if (exited)
            text += readPipeText(m_encoder); // whatever came with the end
        bool ended = false;
        if (!text.isEmpty()) {
            feedLog(text);
            // The unfinished line of the last poll joins this one, so a word
            // split between two reads is still found.
            const QString seen = m_carry + text;
            showProgress(seen);
            const bool failed = containsErrorWord(seen);
            if (failed || seen.contains(QLatin1StringView("global"))) {
                endJob(failed);
                ended = true;
            } else {
                m_carry = unfinishedLine(seen);
            }
        }
        // An encoder that ended without either word has failed; never wait for it.
        if (!ended && exited)
            endJob(true);
    }
    if (state.jobDone || state.closing)
        wake();
}

void BatchRun::feedLog(const QString &text)
{
    TlogFrm *log = m_form.logFrm();
    // Each poll's text begins on a line of its own.
    if (!log->memo()->document()->lastBlock().text().isEmpty())
        log->append(QLatin1Char('\n') + text);
    else
        log->append(text);
}

void BatchRun::showProgress(const QString &text)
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
    const RunState &state = m_form.runState();
    if (state.jobLengthSecs <= 0 || state.currentRow >= m_form.jobs().count())
        return;
    m_form.ProgressBar1->setValue(qBound(0, seconds, m_form.ProgressBar1->maximum()));
    const qint64 percent = roundHalfEven(qint64(seconds) * 100, state.jobLengthSecs);
    m_form.jobs().setStatus(state.currentRow, QString::number(percent) + QLatin1Char('%'));
}

void BatchRun::endJob(bool failed)
{
    RunState &state = m_form.runState();
    if (state.currentRow >= 0 && state.currentRow < m_form.jobs().count())
        m_form.jobs().setStatus(state.currentRow, failed ? failedStatus : finished);
    ++(failed ? m_tally.failed : m_tally.converted);
    m_form.startButton->setEnabled(true);
    m_form.Timer1->stop();
    // A failed encoder may go on running; its output is no longer read by anyone.
    m_encoder.close();
    m_form.journal().setEncoderProcess(0);
    m_form.ProgressBar1->setValue(0);
    m_watching = false;
    m_carry.clear();
    state.jobDone = true;
    wake();
}

void BatchRun::windowClosed()
{
    RunState &state = m_form.runState();
    state.closing = true;
    state.jobDone = true;
    if (m_watching) {
        if (QProcess *process = m_encoder.process())
            process->kill();
        m_encoder.close();
        m_watching = false;
    }
    m_form.Timer1->stop();
    wake();
}

void BatchRun::runCompletionAction()
{
    // The program ends after a power action; the message of a failed one is
    // shown first, so the application must not quit while it is up.
    const QEventLoopLocker keepRunning;
    const int action = m_form.afterDoneBox->currentIndex();
    if (action >= 2 && action <= 4)
        m_guard->updateLock(); // our own lock must not stand in the way of our own request
    switch (action) {
    case 1:
        m_form.OpenBtnClick(); // the output folder, as the Open button shows it
        break;
    case 2:
        m_form.close();
        platform::enablePrivilege(QStringLiteral("SeShutdownPrivilege"), true);
        m_guard->power().powerOff();
        break;
    case 3:
    case 4: {
        platform::enablePrivilege(QStringLiteral("SeShutdownPrivilege"), true);
        m_form.close();
        const bool hibernate = action == 3;
        if (!(hibernate ? m_guard->power().hibernate() : m_guard->power().suspend()))
            m_services.prompts->notice(&m_form, hibernate ? QStringLiteral("Can't  Hiberate !") : QStringLiteral("Can't  StandBy !"));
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
    m_noticeFolder = m_form.pathdir->text();
    notifier().notify(runNoticeSummary(), runNoticeBody(m_tally), runNoticeActions());
}

} // namespace qeromux
