/*
 * Ties a ConversionRun to the window: a press of the start button starts the run or offers to stop
 * it, and the run's signals then drive the button's look, the progress bar, the status line, the
 * log and the power guard. The controls are set up in runStarted and put back in runFinished, both
 * reached through signals and not called directly by start or stop. The status line is put
 * together from a text, a warning and a note kept apart, so each can change alone. During a run
 * the bar carries the text instead, and after a completed run the chosen completion action
 * follows.
 */
#include "convert/batchrun.h"

#include "ui/accessiblekit.h"
#include "ui/imagebutton.h"
#include "ui/prompts.h"
#include "ui/skin.h"
#include "convert/powerguard.h"
#include "destination/destinationfolder.h"
#include "dialogs/logwindow.h"
#include "jobs/joblistmodel.h"
#include "convert/statusline.h"
#include "platform/processes.h"

#include <QComboBox>
#include <QDir>
#include <QEventLoopLocker>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTextBlock>

namespace qeromux {

namespace {

// Shortens the folders for display; the results are not meant to be opened as paths.
QStringList shownFolders(const QStringList &folders)
{
    QStringList shown;
    for (const QString &folder : folders)
        shown << homeShortened(folder, QDir::homePath());
    return shown;
}

} // namespace

BatchRun::BatchRun(const BatchRunControls &controls, const BatchRunServices &services, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_services(services)
    , m_run(ConversionRunServices{.jobs = services.jobs, .appDir = services.appDir, .encoderLimit = services.encoderLimit})
{
    // The guard works through callbacks: it asks whether a run is on, and its second one emits the
    // stop button's clicked signal, so it takes the same path as a press by the user.
    m_guard = std::make_unique<PowerGuard>(
        PowerGuardParts{m_controls.window, [this] { return converting(); },
                        [stopBtn = m_controls.stopBtn] { emit stopBtn->clicked(false); }, m_services.bringToFront});
    connect(&m_run, &ConversionRun::started, this, &BatchRun::runStarted);
    connect(&m_run, &ConversionRun::jobLog, this, &BatchRun::feedLog);
    connect(&m_run, &ConversionRun::jobStarted, this, [this](int row, const QString &commandLine) {
        showProgressLine();
        m_controls.logBtn->setVisible(true);
        feedLog(jobLogLine(m_services.jobs->row(row).caption, commandLine)); // what was run, before what it said
    });
    connect(&m_run, &ConversionRun::jobProgress, this, &BatchRun::jobProgress);
    connect(&m_run, &ConversionRun::jobEnded, this, &BatchRun::jobEnded);
    // This second connection to jobEnded runs after the relay above, as Qt calls slots in the
    // order they were connected. A negative row names no job, so nothing is announced for it. The
    // line is redrawn only in the Converting state, not while a run is winding down.
    connect(&m_run, &ConversionRun::jobEnded, this, [this](int row, bool failed) {
        if (failed && row >= 0)
            announce(m_controls.ProgressBar1, jobFailedText(m_services.jobs->row(row).caption));
        if (m_run.state() == ConversionRun::State::Converting)
            showProgressLine();
    });
    connect(&m_run, &ConversionRun::listProgress, this, &BatchRun::showListProgress);
    connect(&m_run, &ConversionRun::listTimeLeft, this, [this](qint64 seconds) {
        m_secondsLeft = seconds;
        showProgressLine();
    });
    // Outside a run the status line follows what the list holds.
    JobListModel *jobs = m_services.jobs;
    // These two signals share one signature and so fit one loop; modelReset takes other arguments
    // and is connected by itself.
    for (const auto changed : {&JobListModel::rowsInserted, &JobListModel::rowsRemoved})
        connect(jobs, changed, this, &BatchRun::showIdleStatus);
    connect(jobs, &JobListModel::modelReset, this, &BatchRun::showIdleStatus);
    m_controls.progressEdit->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_controls.progressEdit->setFocusPolicy(Qt::NoFocus); // until it holds a link (setStatusLine)
    connect(m_controls.progressEdit, &QLabel::linkActivated, this,
            [this](const QString &link) { m_services.openUrl(QUrl(link)); });
    connect(&m_run, &ConversionRun::encodersChanged, this, &BatchRun::encodersChanged);
    connect(&m_run, &ConversionRun::finished, this, &BatchRun::runFinished);
}

BatchRun::~BatchRun() = default;

// Switches the start button between its idle and busy pictures. The idle looks are saved on the
// way in and restored on the way out, so a second call with true before one with false would save
// the busy looks as the idle ones.
void BatchRun::setRunningLook(bool running)
{
    // The button reads "CONVERTING" and stays pressable: pressing it offers to stop.
    // A picture that cannot be loaded leaves the button drawing its normal look.
    m_controls.startButton->setAccessibleName(running ? QStringLiteral("Stop converting") : QStringLiteral("Start converting"));
    ButtonLooks looks = m_controls.startButton->looks();
    if (running) {
        m_idleLooks = looks;
        const QPixmap busy = skinPicture(m_services.appDir + QStringLiteral("/skin/start-e.bmp"));
        if (!busy.isNull())
            looks.normal = looks.hover = looks.pressed = busy;
        looks.disabled = busy;
    } else {
        // Runs with nothing queued finish without having shown the busy look; if none was ever
        // saved, the current looks stay.
        if (!m_idleLooks.normal.isNull())
            looks = m_idleLooks;
        looks.disabled = skinPicture(m_services.appDir + QStringLiteral("/skin/start-a.bmp"));
    }
    m_controls.startButton->setLooks(looks);
}

// While a run is on, a press never starts another. It offers to stop in the Converting state and
// does nothing in the other states that converting() covers.
void BatchRun::startButtonClick()
{
    if (m_run.converting()) {
        if (m_run.state() == ConversionRun::State::Converting
            && m_services.prompts->askYesNo(m_controls.window,
                                            QStringLiteral("Stop converting? The jobs not finished go back to ready.")))
            stop();
        return;
    }
    m_run.start();
}

// Also reached when nothing is queued: a list that holds only converted jobs gets a notice, and
// the bar and busy look are left alone. The list buttons are disabled either way, and runFinished
// enables them again.
void BatchRun::runStarted()
{
    if (m_run.queuedJobs() == 0 && m_services.jobs->count() > 0)
        m_services.prompts->notice(m_controls.window, QStringLiteral("All jobs are converted. Remove them or add new files."));
    m_controls.ProgressBar1->setTextVisible(true);
    for (ImageButton *button : std::as_const(m_controls.listButtons))
        button->setEnabled(false);
    m_controls.progressEdit->setVisible(false);
    if (m_run.queuedJobs() > 0) {
        setRunningLook(true);
        m_controls.ProgressBar1->setVisible(true);
        // The bar counts seconds of the list, 600 steps for ten minutes. The lower bound of 1
        // matters because a range of 0 to 0 turns a QProgressBar into an endless busy indicator;
        // the upper one keeps the cast to int from overflowing.
        m_controls.ProgressBar1->setRange(0, int(qBound(qint64(1), m_run.listSeconds(), qint64(INT_MAX))));
        m_controls.ProgressBar1->setValue(0);
        // Holds -1 until listTimeLeft brings the first figure, so the last run's estimate does not
        // show.
        m_secondsLeft = -1;
        showProgressLine();
    }
    m_guard->updateLock();
    emit started();
}

// Puts the controls back, then picks the closing text: the idle text if nothing was queued, else a
// summary of the completed or stopped run. The completion action comes after the controls are
// restored, and finished() is emitted last, so listeners hear of the end when that action has been
// carried out.
void BatchRun::runFinished(bool completed)
{
    setRunningLook(false);
    for (ImageButton *button : std::as_const(m_controls.listButtons))
        button->setEnabled(true);
    if (m_run.queuedJobs() == 0) {
        setStatusLine(idleStatusText(*m_services.jobs));
    } else {
        setStatusLine(completed ? runDoneText(m_run.tally(), shownFolders(m_run.outputFolders()))
                                : runStoppedText(m_run.tally(), m_run.queuedJobs()));
        // Announces the summary alone, without the warning and note that the label shows around
        // it.
        announce(m_controls.progressEdit, m_statusText);
    }
    m_controls.progressEdit->setVisible(true);
    m_controls.ProgressBar1->setTextVisible(false);
    m_controls.ProgressBar1->setValue(0);
    m_guard->updateLock();
    // A stopped run and a closing window do nothing more.
    if (completed)
        runCompletionAction();
    emit finished();
}

// Asks the run to stop; the controls change back in runFinished, when the run reports its end.
void BatchRun::stop()
{
    m_run.stop();
}

void BatchRun::windowClosed()
{
    m_run.close();
}

// An unfinished last line gets a line break before the new text. If the log already ends in a line
// break, its last block is empty and no blank line is added.
void BatchRun::feedLog(const QString &text)
{
    TlogFrm *log = m_controls.log;
    // Each read's text begins on a line of its own.
    if (!log->memo()->document()->lastBlock().text().isEmpty())
        log->append(QLatin1Char('\n') + text);
    else
        log->append(text);
}

void BatchRun::showListProgress(qint64 done, qint64)
{
    // QProgressBar ignores values outside its range, so without the cap a list that runs past its
    // estimate would leave the bar short: with a maximum of 600, a done of 640 is shown as 600.
    m_controls.ProgressBar1->setValue(int(qMin(done, qint64(m_controls.ProgressBar1->maximum()))));
}

// Keeps the bare text in m_statusText and builds the shown line from it, so a later change of
// warning or note can redraw the line without piling up on the old one.
void BatchRun::setStatusLine(const QString &text)
{
    m_statusText = text;
    const QString shown = statusLineText(m_statusWarning, text)
                          + (m_statusNote.isEmpty() ? QString() : QStringLiteral(" \u2014 ") + m_statusNote);
    m_controls.progressEdit->setText(shown);
    // Tab stops at the status line only while it holds a link to follow.
    m_controls.progressEdit->setFocusPolicy(shown.contains(QLatin1String("<a href")) ? Qt::TabFocus : Qt::NoFocus);
    m_controls.progressEdit->adjustSize(); // it lies on the bar, outside any layout
}

void BatchRun::setStatusWarning(const QString &warning)
{
    m_statusWarning = warning;
    // Before any text has been set, an idle window falls back to the idle text; otherwise the
    // current text is kept, a run's summary included.
    setStatusLine(m_statusText.isEmpty() && !m_run.converting() ? idleStatusText(*m_services.jobs) : m_statusText);
    if (m_run.converting())
        showProgressLine(); // the status line is hidden under the bar during a run
}

void BatchRun::setStatusNote(const QString &note)
{
    m_statusNote = note;
    setStatusLine(m_statusText.isEmpty() && !m_run.converting() ? idleStatusText(*m_services.jobs) : m_statusText);
}

// A repeated text returns early, so it does not wipe out a run summary or snapshot notice shown
// since. During a run the text is just stored, as showIdleStatus then does nothing; an empty text
// brings back the idle one.
void BatchRun::setReadingStatus(const QString &text)
{
    if (text == m_readingStatus)
        return;
    m_readingStatus = text;
    showIdleStatus();
}

void BatchRun::showSnapshotNotice(const QString &path)
{
    setStatusLine(snapshotNoticeText(path));
}

void BatchRun::showProgressLine()
{
    m_controls.ProgressBar1->setFormat(
        statusLineText(m_statusWarning, progressLineText(m_run.counts(), m_secondsLeft)));
}

void BatchRun::showIdleStatus()
{
    if (!m_run.converting())
        setStatusLine(m_readingStatus.isEmpty() ? idleStatusText(*m_services.jobs) : m_readingStatus);
}

// Acts on the index of the box: 1 opens the output, 2 powers off, 3 hibernates, 4 suspends, and
// others do nothing here. The order of the entries in afterDoneBox must therefore match these
// numbers.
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
    // Decided after the switch from both the action and the tally, so it is checked for each
    // action, not just the default.
    if (wantsRunNotice(action, m_run.tally()))
        sendRunNotice();
}

// Makes the desktop notifier at first use, unless setNotifier has already supplied one.
platform::Notifier &BatchRun::notifier()
{
    if (!m_notifier)
        setNotifier(platform::makeDesktopNotifier());
    return *m_notifier;
}

// Takes ownership; a notifier set before is destroyed and its connection goes with it. The handler
// reads m_noticeFolder when the action is pressed, so it opens the folder of the latest notice.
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
    // Copied now, so that editing the path box later does not change which folder the notice
    // opens.
    m_noticeFolder = m_controls.pathdir->text();
    notifier().notify(runNoticeSummary(), runNoticeBody(m_run.tally()), runNoticeActions());
}

} // namespace qeromux
