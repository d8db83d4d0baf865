/*
 * Turns clicks on the preview buttons into calls on one EmbeddedPlayer and lets the player's
 * signals set the buttons, slider and labels in return. Play picks a job row, loads its source and
 * launches at the slider's second; each tick then advances m_previewSeconds and the slider until
 * the job's length is passed. Releasing the mouse on the slider drops the player and goes through
 * Play again at the new second. Snapshots take the same source and second but run in a process of
 * their own.
 */
#include "preview/mainpreview.h"

#include "dialogs/editedjob.h"

#include "ui/formservices.h"
#include "destination/destinationfolder.h"
#include "preview/previewtexts.h"
#include "tools/timecode.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>

namespace qeromux {

namespace {

const QString noSourceCaption = QStringLiteral("Preview the source file");

EmbeddedPlayer::Settings playerSettings(const PreviewServices &services)
{
    EmbeddedPlayer::Settings settings;
    settings.appDir = services.appDir;
    settings.killProcessByName = services.killProcessByName;
    // One look comes at once and 40 more after waits of 50 ms, so a player has about 2 seconds to
    // show its window.
    settings.looks = 41;
    return settings;
}

} // namespace

// m_player is built from m_c and m_services, so both must stay declared before it in the class.
MainPreview::MainPreview(PreviewControls controls, PreviewServices services, QObject *parent)
    : QObject(parent)
    , m_c(controls)
    , m_services(std::move(services))
    , m_player(m_c.playpanel, playerSettings(m_services))
{
    connect(&m_player, &EmbeddedPlayer::tick, this, [this] { m_services.guard([this] { previewTick(); }); });
    connect(&m_player, &EmbeddedPlayer::stateChanged, this, &MainPreview::playerStateChanged);
    // Arrives before stateChanged(Idle), which then sets the buttons; only the slider and the time
    // are left to do here.
    connect(&m_player, &EmbeddedPlayer::playerEnded, this, [this] {
        // The player ended by itself: the preview is over as at the end of its length.
        m_c.TrackBar1->setValue(0);
        // Written even after setValue(0), because a slider already at 0 emits no valueChanged.
        setLabel(m_c.pretimeLabel, QStringLiteral("00:00:00 / ") + m_previewDurationText);
    });
    // Fires for ticks and other setValue calls as well as for drags, so the time text follows
    // every change of the slider's value.
    connect(m_c.TrackBar1, &QSlider::valueChanged, this, [this](int seconds) {
        showPositionText(seconds);
        if (m_c.moveEdit->isVisible())
            setLabel(m_c.moveEdit, secondsToTimeText(seconds));
    });
    m_c.TrackBar1->setPageStep(10);
    m_c.TrackBar1->setSingleStep(10);
    // The filter is how press, move and release on the slider reach eventFilter, where seeking is
    // done.
    m_c.TrackBar1->installEventFilter(this);
    m_c.videoNamelabel->resize(std::max(m_c.videoNamelabel->width(), m_c.playpanel->width() - 10), m_c.videoNamelabel->height());
}

void MainPreview::setLabel(QLabel *label, const QString &text)
{
    // Labels only grow, so a text that others set later is never cut.
    label->setText(text);
    // Only the width is kept from shrinking: a label 120 wide whose text needs 90 stays 120, while
    // the height follows the new text.
    label->resize(std::max(label->width(), label->sizeHint().width()), label->sizeHint().height());
}

void MainPreview::showPositionText(int seconds)
{
    // The total is the job's own duration text, not one formatted again from seconds.
    setLabel(m_c.pretimeLabel, secondsToTimeText(seconds) + QStringLiteral(" / ") + m_previewDurationText);
}

void MainPreview::playerStateChanged(EmbeddedPlayer::State state)
{
    switch (state) {
    case EmbeddedPlayer::State::Playing:
        m_c.previewBtn->setEnabled(false);
        m_c.previewBtn->setVisible(false);
        m_c.pauseBtn->setEnabled(true);
        m_c.pauseBtn->setVisible(true);
        m_c.stopBtn->setEnabled(true);
        break;
    // Stop is left alone: a pause can only follow Playing, which enabled it.
    case EmbeddedPlayer::State::Paused:
        m_c.pauseBtn->setEnabled(false);
        m_c.pauseBtn->setVisible(false);
        m_c.previewBtn->setEnabled(true);
        m_c.previewBtn->setVisible(true);
        break;
    case EmbeddedPlayer::State::Idle:
        showReady();
        break;
    case EmbeddedPlayer::State::Starting:
        // Still "ready" until the window is there.
        break;
    }
}

void MainPreview::showReady()
{
    m_c.previewBtn->setEnabled(true);
    m_c.previewBtn->setVisible(true);
    m_c.stopBtn->setEnabled(false);
    m_c.pauseBtn->setEnabled(false);
    m_c.pauseBtn->setVisible(false);
}

// Serves the Play button and the seek in eventFilter; what it does depends on the player's state
// alone.
void MainPreview::previewBtnClick()
{
    switch (m_player.state()) {
    case EmbeddedPlayer::State::Paused:
        m_player.resume();
        return;
    case EmbeddedPlayer::State::Playing:
    case EmbeddedPlayer::State::Starting:
        // This play is under way already.
        return;
    case EmbeddedPlayer::State::Idle:
        launchPreview();
        return;
    }
}

void MainPreview::launchPreview()
{
    // A negative row means there is no job to play, and nothing has been touched yet.
    const int row = jobToEdit(*m_c.selection, *m_services.prompts, m_c.form);
    if (row < 0)
        return;
    m_c.listEdit->setVisible(false);
    m_c.TrackBar1->setEnabled(true);
    m_c.previewBtn->setEnabled(true);
    loadPreviewSource(m_c.jobs->record(row));
    // Read only after loadPreviewSource has set the range: with the slider at 90 and a job of 60
    // seconds the value is clamped to 60, and the player starts there.
    m_previewSeconds = m_c.TrackBar1->value();
    m_player.launch(m_previewSourcePath, m_previewSeconds);
}

void MainPreview::loadPreviewSource(const TStartRecord &job)
{
    // Converted before anything is stored, so a duration that throws leaves the former source and
    // labels in place.
    const int seconds = timeTextToSeconds(job.duration);
    m_previewDurationSeconds = seconds;
    m_previewDurationText = job.duration;
    m_previewSourcePath = job.sourcePath;
    setLabel(m_c.videoNamelabel, shortenedVideoName(m_previewSourcePath));
    m_c.videoNamelabel->setToolTip(QDir::toNativeSeparators(m_previewSourcePath));
    setLabel(m_c.pretimeLabel, QStringLiteral("00:00:00 / ") + job.duration);
    // A position outside the new range is clamped into it (and shown).
    m_c.TrackBar1->setRange(0, seconds);
    m_c.TrackBar1->setEnabled(true);
}

void MainPreview::pauseBtnClick()
{
    m_player.pause();
}

// The position is counted from the clock's ticks, not asked of the player. With a length of 60 the
// tick to 60 is still shown and the one to 61 ends the preview.
void MainPreview::previewTick()
{
    ++m_previewSeconds;
    if (m_previewSeconds <= m_previewDurationSeconds) {
        m_c.TrackBar1->setValue(m_previewSeconds);
        showPositionText(m_previewSeconds);
        return;
    }
    // Run to its end.
    m_player.stop();
    // stop() disconnects the process first, so no playerEnded follows and the slider and time are
    // reset here.
    m_c.TrackBar1->setValue(0);
    setLabel(m_c.pretimeLabel, QStringLiteral("00:00:00 / ") + m_previewDurationText);
}

void MainPreview::stopPreview()
{
    m_player.stop();
    m_c.TrackBar1->setValue(0);
    m_previewSeconds = 0;
    // Needed when the player was idle already, since stop() then emits no stateChanged.
    showReady();
    // With a row still selected the name stays, and the loaded source is kept in either case.
    if (selectedRows(*m_c.selection).isEmpty())
        setLabel(m_c.videoNamelabel, noSourceCaption);
}

void MainPreview::resetPreview()
{
    // Must come first: the change to Idle runs showReady, which enables Play, and the lines below
    // disable it again.
    m_player.stop();
    m_previewSourcePath.clear();
    m_previewDurationSeconds = 0;
    m_previewDurationText = QStringLiteral("00:00:00");
    setLabel(m_c.videoNamelabel, noSourceCaption);
    m_c.videoNamelabel->setToolTip(QString());
    // The duration text is cleared before this, because a change of value writes the time label
    // from it.
    m_c.TrackBar1->setValue(0);
    m_c.TrackBar1->setEnabled(false);
    setLabel(m_c.pretimeLabel, QStringLiteral("00:00:00 / 00:00:00"));
    m_c.previewBtn->setEnabled(false);
    m_c.previewBtn->setVisible(true);
    m_c.pauseBtn->setEnabled(false);
    m_c.pauseBtn->setVisible(false);
    m_c.stopBtn->setEnabled(false);
}

// Unlike stopPreview, it does not touch the slider, the counted second or the name.
void MainPreview::endAtExit()
{
    m_player.stop();
}

// snapshotFilePath joins folder and name directly, so "/a/b" is kept as "/a/b/". An empty folder
// stays empty, as a lone slash would mean the root.
void MainPreview::setSnapshotDir(const QString &folder)
{
    m_snapshotDir = folder;
    if (!m_snapshotDir.isEmpty() && !m_snapshotDir.endsWith(QLatin1Char('/')))
        m_snapshotDir += QLatin1Char('/');
}

void MainPreview::snapshotBtnClick()
{
    // Without an adopted window there is no previewed second to take, so the click does nothing.
    if (!m_player.hasWindow() || !isExistingFolder(m_snapshotDir))
        return;
    const QString file = snapshotFilePath(m_snapshotDir, m_previewSourcePath, m_previewSeconds);
    // Not waited for; the user hears of it once the file stands, and not at all when it failed.
    if (!startTool(snapshotCommandLine(m_previewSourcePath, m_previewSeconds, file), StartDescription::Snapshot,
                   m_snapshotProcess, m_services.appDir))
        return;
    // The path is captured by value, as source and second may have moved on by then. A missing or
    // empty file counts as failure; the exit code is not looked at.
    connect(m_snapshotProcess.process(), &QProcess::finished, this, [this, file] {
        if (QFileInfo(file).size() > 0)
            emit snapshotSaved(file);
    });
}

// Without a selection the folder in pathdir is opened; otherwise the first selected job's
// destination folder, which also becomes the snapshot folder.
void MainPreview::shotDirButtonClick()
{
    const QList<int> rows = selectedRows(*m_c.selection);
    if (rows.isEmpty()) {
        const QString folder = m_c.pathdir->text();
        if (isExistingFolder(folder))
            openFolder(folder);
        else
            m_services.prompts->notice(m_c.form, folder + QStringLiteral(" : is not valid!"));
        return;
    }
    // Stored before the check, so it replaces the former snapshot folder even when it does not
    // exist.
    m_snapshotDir = folderWithSeparator(m_c.jobs->record(rows.first()).destPath);
    if (isExistingFolder(m_snapshotDir))
        openFolder(m_snapshotDir);
    else
        m_services.prompts->notice(m_c.form, QStringLiteral("Destination path  ") + m_snapshotDir
                                                 + QStringLiteral(" : is not valid!"));
}

void MainPreview::openFolder(const QString &folder)
{
    // Only the two services filled here come from this preview; the others keep their defaults.
    FormServices opener;
    opener.prompts = m_services.prompts;
    opener.openUrl = m_services.openUrl;
    openLocalPath(opener, m_c.form, folder);
}

// Slider events are only watched: each goes on to the base class, so the slider still handles its
// own dragging.
bool MainPreview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_c.TrackBar1)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_c.moveEdit->setVisible(true);
        m_c.moveEdit->raise();
        break;
    case QEvent::MouseMove: {
        const int x = static_cast<QMouseEvent *>(event)->position().toPoint().x();
        // The mouse x is relative to the slider, so the slider's own x is added: slider at 100,
        // mouse at 50 puts the label at 134.
        m_c.moveEdit->move(m_c.TrackBar1->x() + x - 16, m_c.moveEdit->y());
        setLabel(m_c.moveEdit, secondsToTimeText(m_c.TrackBar1->value()));
        break;
    }
    case QEvent::MouseButtonRelease:
        // Seeking: a new player at the slider's second, after the slider has taken the release.
        QMetaObject::invokeMethod(this, [this] {
            m_services.guard([this] {
                // Makes the state Idle, so that previewBtnClick launches anew; a paused player
                // would otherwise resume at its old place and a playing one would ignore the call.
                m_player.abandon();
                m_c.moveEdit->setVisible(false);
                previewBtnClick();
                // loadPreviewSource has just written 00:00:00 into the label, so the real position
                // is shown again.
                showPositionText(m_c.TrackBar1->value());
            });
        }, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qeromux
