/*
 * Lets the user pick a start and an end within a job's source, by typing, by the bar or while
 * playing. trimCurrentJob checks the job, copies its times into the dialog and stores the result
 * after OK; showing the dialog fills the widgets from those copies. Both time fields lead to
 * fieldChanged, which accepts a pair and updates the length and the bar's marked span, or takes
 * the typed digit back. While playing, m_trimSeconds and the bar's value advance together, and a
 * difference between them means the user moved the bar.
 */
#include "dialogs/trimwindow.h"

#include "dialogs/editedjob.h"

#include "dialogs/trimtimes.h"
#include "ui/accessnames.h"
#include "tools/converterror.h"
#include "tools/sourcelength.h"
#include "tools/timecode.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionSlider>

namespace qeromux {

// ---- TimeField

TimeField::TimeField(QWidget *parent) : QLineEdit(parent)
{
    // Room for HH:MM:SS and no more. With menu and drops off, key presses are the user's only way
    // to change the text.
    setMaxLength(8);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

// Keeps one character selected, so a typed digit replaces it instead of being inserted and the
// colons keep their places. Behind the last character nothing is left to select, and a full field
// takes no further digit.
void TimeField::selectOneAtCaret()
{
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    setSelection(at, 1);
}

// Works only while keyPressEvent is passing a digit on: m_before is set just for that call, and
// textChanged, whose handler may ask for the undo, is sent from inside it. For a text set by the
// program it returns false and changes nothing.
bool TimeField::undoLastEdit()
{
    if (!m_before)
        return false;
    // Without this the restored text would send textChanged and be judged again as a new change.
    const QSignalBlocker quiet(this);
    setText(m_before->text);
    setSelection(m_before->selectionStart, 1);
    return true;
}

void TimeField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Backspace) {
        const int at = hasSelectedText() ? selectionStart() : cursorPosition();
        if (at > 0)
            setSelection(at - 1, 1);
        event->accept();
        return;
    }
    const QString text = event->text();
    const bool digit = text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9');
    const bool onColon = selectedText() == QStringLiteral(":");
    if (text == QStringLiteral(":")) {
        // A colon typed on the colon steps over it.
        if (onColon)
            setSelection(selectionStart() + 1, 1);
        event->accept();
        return;
    }
    if (digit) {
        if (onColon) {
            // A digit typed on a colon goes to the digit after it, so a time is typed
            // without its colons.
            const int next = selectionStart() + 1;
            if (next >= this->text().size()) {
                event->accept();
                return;
            }
            setSelection(next, 1);
        }
        // Taken after the step over a colon, so an undo selects the place the digit went to.
        m_before = Before{this->text(), hasSelectedText() ? selectionStart() : cursorPosition()};
        QLineEdit::keyPressEvent(event);
        m_before.reset();
        return;
    }
    // Moving about and leaving the field work as usual; nothing else edits the text.
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        // Copy leaves the text alone and may pass; paste, cut and Delete are swallowed below.
        if (event->matches(QKeySequence::Copy)) {
            QLineEdit::keyPressEvent(event);
            return;
        }
        event->accept();
        return;
    }
}

// A typed digit leaves the caret behind it; selecting there moves the field on to the next
// character.
void TimeField::keyReleaseEvent(QKeyEvent *event)
{
    QLineEdit::keyReleaseEvent(event);
    selectOneAtCaret();
}

void TimeField::mousePressEvent(QMouseEvent *event)
{
    // The middle button would paste the X selection.
    if (event->button() != Qt::MiddleButton)
        QLineEdit::mousePressEvent(event);
    selectOneAtCaret();
}

void TimeField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::MiddleButton)
        QLineEdit::mouseReleaseEvent(event);
    // Shrinks a selection made by dragging to its first character.
    selectOneAtCaret();
}

void TimeField::mouseDoubleClickEvent(QMouseEvent *)
{
    selectOneAtCaret();
}

// ---- SelectionSlider

SelectionSlider::SelectionSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

void SelectionSlider::setSelectionStart(int value)
{
    m_selectionStart = value;
    update();
}

void SelectionSlider::setSelectionEnd(int value)
{
    m_selectionEnd = value;
    update();
}

void SelectionSlider::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    if (m_selectionEnd <= m_selectionStart)
        return;
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    // The span the handle's centre covers between the two values, drawn under the groove
    // with a mark at either end.
    const int span = groove.width() - handle.width();
    const auto xOf = [&](int value) {
        return groove.x() + handle.width() / 2
            + QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(value, minimum(), maximum()), span);
    };
    QPainter painter(this);
    const int left = xOf(m_selectionStart);
    const int right = xOf(m_selectionEnd);
    // At most height() - 4, so that the marks, which reach 3 pixels lower, end on the last row.
    const int top = std::min(height() - 4, handle.bottom() + 1);
    // One pixel at least, for two times so close that they fall on the same spot.
    painter.fillRect(QRect(left, top, std::max(1, right - left), 3), QColor(0xf0, 0x9a, 0x22));
    painter.setPen(QColor(0x0d, 0x4a, 0x50));
    painter.drawLine(left, top - 3, left, top + 3);
    painter.drawLine(right, top - 3, right, top + 3);
}

// ---- TtrimFrm

namespace {

QLabel *labelAt(const QString &text, QWidget *parent, QPoint at)
{
    auto *label = new QLabel(text, parent);
    label->adjustSize();
    label->move(at);
    return label;
}

} // namespace

TtrimFrm::TtrimFrm(const Skin &skin, TrimServices services, QWidget *parent)
    : SkinnedDialog(skin, QStringLiteral("Trim"), QSize(445, 369), parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("trimFrm"));
    QWidget *area = clientArea();

    playpanel = new ImagePanel(skin.pixmap(QStringLiteral("playpanel.png")), area);
    playpanel->setObjectName(QStringLiteral("playpanel"));
    playpanel->setGeometry(14, 14, 259, 194);
    TrackBar1 = new SelectionSlider(area);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(4, 216, 278, 28);
    TrackBar1->setPageStep(5);
    TrackBar1->setSingleStep(1);
    TrackBar1->setRange(0, 10);
    StaticText1 = labelAt(QStringLiteral("00:00:00"), area, {118, 248});
    StaticText1->setObjectName(QStringLiteral("StaticText1"));

    playBtn = new ImageButton(skin.looks(QStringLiteral("play")), area);
    playBtn->setObjectName(QStringLiteral("playBtn"));
    playBtn->setGeometry(20, 270, 29, 28);
    playBtn->setToolTip(QStringLiteral("Play"));
    pauseBtn = new ImageButton(skin.looks(QStringLiteral("pause")), area);
    pauseBtn->setObjectName(QStringLiteral("pauseBtn"));
    // On the same spot as playBtn; showIdle and playerStateChanged show one and hide the other.
    pauseBtn->setGeometry(20, 270, 29, 28);
    pauseBtn->setToolTip(QStringLiteral("Pause"));
    pauseBtn->setVisible(false);
    startBtn = new ImageButton(skin.looks(QStringLiteral("browse")), area);
    startBtn->setObjectName(QStringLiteral("startBtn"));
    startBtn->setGeometry(150, 272, 48, 23);
    startBtn->setText(QStringLiteral("Start"));
    startBtn->setToolTip(QStringLiteral("Set Start Point"));
    endBtn = new ImageButton(skin.looks(QStringLiteral("browse")), area);
    endBtn->setObjectName(QStringLiteral("endBtn"));
    endBtn->setGeometry(210, 272, 48, 23);
    endBtn->setText(QStringLiteral("End"));
    endBtn->setToolTip(QStringLiteral("Set End Poiont"));

    QLabel *startLabel = labelAt(QStringLiteral("Set Start Time:"), area, {300, 24});
    edit1 = new TimeField(area);
    edit1->setObjectName(QStringLiteral("edit1"));
    edit1->setGeometry(300, 44, 120, 22);
    QLabel *endLabel = labelAt(QStringLiteral("Set End Time:"), area, {300, 80});
    edit2 = new TimeField(area);
    edit2->setObjectName(QStringLiteral("edit2"));
    edit2->setGeometry(300, 100, 120, 22);
    QLabel *lengthLabel = labelAt(QStringLiteral("Selected Length:"), area, {300, 136});
    Edit3 = new QLineEdit(QStringLiteral("========"), area);
    Edit3->setObjectName(QStringLiteral("Edit3"));
    Edit3->setGeometry(300, 156, 120, 22);
    Edit3->setReadOnly(true);
    // Filled before the signals are connected, since fieldChanged would otherwise run with
    // jobDuration still empty.
    for (QLineEdit *field : {static_cast<QLineEdit *>(edit1), static_cast<QLineEdit *>(edit2)})
        field->setText(QStringLiteral("00:00:00"));
    resetBtn = new QPushButton(QStringLiteral("Reset"), area);
    resetBtn->setObjectName(QStringLiteral("resetBtn"));
    resetBtn->setGeometry(300, 196, 75, 25);

    BitBtn3 = new QPushButton(QStringLiteral("OK"), area);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setGeometry(250, 328, 80, 27);
    BitBtn5 = new QPushButton(QStringLiteral("Cancel"), area);
    BitBtn5->setObjectName(QStringLiteral("BitBtn5"));
    BitBtn5->setGeometry(345, 328, 80, 27);
    for (QPushButton *button : {resetBtn, BitBtn3, BitBtn5})
        button->setAutoDefault(false);
    nameFromLabel(edit1, startLabel, QStringLiteral("Start time"));
    nameFromLabel(edit2, endLabel, QStringLiteral("End time"));
    nameFromLabel(Edit3, lengthLabel);
    nameControl(TrackBar1, QStringLiteral("Position"));
    // Enter in a time field accepts the times; a focused button takes Enter itself.
    BitBtn3->setDefault(true);

    EmbeddedPlayer::Settings settings;
    settings.appDir = m_services.appDir;
    settings.killProcessByName = m_services.killProcessByName;
    settings.looks = 31;
    settings.trailingBlank = true;
    m_player = new EmbeddedPlayer(playpanel, settings, this);
    m_still = new PanelStill(playpanel, m_player->host(), m_services.appDir,
                             m_services.scratchDir.isEmpty() ? QDir::tempPath() : m_services.scratchDir, this);

    // Parsing a time can throw ConvertError, and Qt does not allow exceptions to leave a slot, so
    // these handlers run inside m_services.guard. The wrapper takes handlers without arguments
    // only.
    const auto guarded = [this](void (TtrimFrm::*handler)()) {
        return [this, handler] { m_services.guard([this, handler] { (this->*handler)(); }); };
    };
    connect(edit1, &QLineEdit::textChanged, this, guarded(&TtrimFrm::edit1Change));
    connect(edit2, &QLineEdit::textChanged, this, guarded(&TtrimFrm::edit2Change));
    connect(TrackBar1, &QSlider::valueChanged, this, guarded(&TtrimFrm::TrackBar1Change));
    connect(playBtn, &ImageButton::clicked, this, guarded(&TtrimFrm::playBtnClick));
    connect(pauseBtn, &ImageButton::clicked, this, guarded(&TtrimFrm::pauseBtnClick));
    connect(startBtn, &ImageButton::clicked, this, guarded(&TtrimFrm::startBtnClick));
    connect(endBtn, &ImageButton::clicked, this, guarded(&TtrimFrm::endBtnClick));
    connect(resetBtn, &QPushButton::clicked, this, guarded(&TtrimFrm::resetBtnClick));
    connect(BitBtn3, &QPushButton::clicked, this, guarded(&TtrimFrm::BitBtn3Click));
    connect(BitBtn5, &QPushButton::clicked, this, guarded(&TtrimFrm::BitBtn5Click));
    connect(m_player, &EmbeddedPlayer::tick, this, guarded(&TtrimFrm::trimTick));
    connect(m_player, &EmbeddedPlayer::stateChanged, this, &TtrimFrm::playerStateChanged);
}

TtrimFrm::~TtrimFrm() = default;

void TtrimFrm::changeEvent(QEvent *event)
{
    SkinnedDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Activation counts between the program's own windows. Focus that goes to another
    // program (the player's window takes it when it first appears) and comes back is
    // no change of the dialog's.
    if (isActiveWindow()) {
        // FormActivate writes the job's stored times into the fields and would wipe out typed
        // ones, so it runs only on a return from another of the program's windows. Each flag marks
        // an activation that is no such return.
        if (!m_focusWithOtherProgram && !m_activatedOnShow && !m_boxOver)
            m_services.guard([this] { FormActivate(); });
        // The flags hold for one activation only; one left set would swallow a later, real return.
        m_focusWithOtherProgram = false;
        m_activatedOnShow = false;
        m_boxOver = false;
    } else if (QWidget *front = QApplication::activeWindow(); front && front == QApplication::activeModalWidget()) {
        // A box of ours over the dialog (an error report, a notice) leaves the times
        // the user is typing and the player as they are.
        m_boxOver = true;
    } else if (QApplication::activeWindow()) {
        m_services.guard([this] { FormDeactivate(); });
    } else {
        m_focusWithOtherProgram = true;
    }
}

void TtrimFrm::showEvent(QShowEvent *event)
{
    // Opening is the first activation; it does not wait for the window manager's.
    m_focusWithOtherProgram = false;
    // FormActivate is called directly below, so the activation that follows must not do it again.
    m_activatedOnShow = true;
    SkinnedDialog::showEvent(event);
    m_services.guard([this] { FormActivate(); });
}

void TtrimFrm::done(int result)
{
    // OK, Cancel, the title bar's close button and Escape all end the player first.
    m_services.guard([this] { FormDeactivate(); });
    SkinnedDialog::done(result);
}

void TtrimFrm::setFieldText(TimeField *field, const QString &text)
{
    // Its change handling runs, as for a typed change.
    field->setText(text);
}

void TtrimFrm::FormActivate()
{
    TrackBar1->setMaximum(timeTextToSeconds(jobDuration));
    TrackBar1->setSelectionStart(timeTextToSeconds(jobStartTime));
    // edit2 still holds an older end here. On a first opening with start 00:00:05 and length
    // 00:00:10, fieldChanged refuses 5 against the end 0, but finds no typed digit to undo, so the
    // text stays; setting edit2 to 00:00:15 then passes and fills Edit3.
    setFieldText(edit1, jobStartTime);
    TrackBar1->setSelectionEnd(timeTextToSeconds(jobStartTime) + timeTextToSeconds(jobSelLength));
    // A sum past 23:59:59 throws, and edit2 and the bar's position keep what they had.
    setFieldText(edit2, timeOfDayText(timeOfDaySeconds(jobStartTime) + timeOfDaySeconds(jobSelLength)));
    TrackBar1->setValue(0);
}

void TtrimFrm::FormDeactivate()
{
    m_still->clear();
    m_player->endPlayers();
    showIdle();
}

void TtrimFrm::edit1Change()
{
    fieldChanged(edit1, true);
}

void TtrimFrm::edit2Change()
{
    fieldChanged(edit2, false);
}

// Judges the pair of times after a change of either field. An accepted change updates the length
// and the field's own end of the marked span: 00:01:00 to 00:01:30 gives 00:00:30.
void TtrimFrm::fieldChanged(TimeField *field, bool isStart)
{
    // The corrected text set below sends textChanged again; that inner call ends here.
    if (m_settingText)
        return;
    const QString fixed = withValidTens(field->text());
    if (fixed != field->text()) {
        // setText moves the caret to the end, so its place is kept: 7 typed as the tens of minutes
        // turns 00:70:00 into 00:00:00 with the caret still at 4.
        const int at = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
        m_settingText = true;
        field->setText(fixed);
        m_settingText = false;
        field->setCursorPosition(at);
    }
    const int start = timeOfDaySeconds(edit1->text());
    const int end = timeOfDaySeconds(edit2->text());
    const int duration = timeOfDaySeconds(jobDuration);
    if (trimChangeAccepted(start, end, duration, isStart)) {
        Edit3->setText(timeOfDayText(end - start));
        if (isStart)
            TrackBar1->setSelectionStart(timeTextToSeconds(edit1->text()));
        else
            TrackBar1->setSelectionEnd(timeTextToSeconds(edit2->text()));
        return;
    }
    // With a source of 00:02:00, typing 5 into the end 00:01:30 to make 00:05:30 is refused, and
    // 00:01:30 comes back with the same digit selected.
    field->undoLastEdit();
    field->setFocus();
}

void TtrimFrm::TrackBar1Change()
{
    StaticText1->setText(secondsToTimeText(TrackBar1->value()));
    StaticText1->adjustSize();
    // While paused, the picture at the bar's second shows where Play would go on.
    if (m_player->state() != EmbeddedPlayer::State::Paused)
        return;
    // m_trimSeconds is where the player was paused, so its own picture is the right one there and
    // no still is needed.
    if (TrackBar1->value() == m_trimSeconds)
        m_still->clear();
    else
        m_still->request(jobSourcePath, TrackBar1->value());
}

// The handlers of the two fields move the marked span. Edit3 is written separately, as setText
// sends no textChanged when a field holds that text already.
void TtrimFrm::resetBtnClick()
{
    setFieldText(edit1, QStringLiteral("00:00:00"));
    setFieldText(edit2, jobDuration);
    Edit3->setText(jobDuration);
}

void TtrimFrm::startBtnClick()
{
    const int position = TrackBar1->value();
    // Strictly before the end, so the selection keeps at least one second: with the end at 30, 29
    // is taken and 30 is ignored.
    if (position < TrackBar1->selectionEnd()) {
        setFieldText(edit1, secondsToTimeText(position));
        TrackBar1->setSelectionStart(position);
    }
}

void TtrimFrm::endBtnClick()
{
    const int position = TrackBar1->value();
    if (position > TrackBar1->selectionStart()) {
        setFieldText(edit2, secondsToTimeText(position));
        TrackBar1->setSelectionEnd(position);
    }
}

// Resumes only when the paused player stands at the bar's second; once the bar has moved, it
// launches anew from there. A click launches nothing while a start is under way or the right
// second is playing already.
void TtrimFrm::playBtnClick()
{
    if (m_player->state() == EmbeddedPlayer::State::Starting)
        return; // this play is under way already
    m_still->clear();
    if (m_player->state() == EmbeddedPlayer::State::Paused && TrackBar1->value() == m_trimSeconds) {
        m_player->resume();
        return;
    }
    if (m_player->state() == EmbeddedPlayer::State::Playing && TrackBar1->value() == m_trimSeconds)
        return;
    // Set before the launch, as trimTick counts on from it and compares the bar with it.
    m_trimSeconds = TrackBar1->value();
    m_player->launch(jobSourcePath, m_trimSeconds);
}

void TtrimFrm::pauseBtnClick()
{
    m_player->pause();
}

// Counts one second per tick. With m_trimSeconds at 12 and the bar dragged to 40, the old play is
// abandoned and playBtnClick launches at 40; with the bar still at 12, both go on to 13.
void TtrimFrm::trimTick()
{
    if (TrackBar1->value() != m_trimSeconds) {
        // The bar was moved: play from there.
        m_player->abandon();
        playBtnClick();
        return;
    }
    ++m_trimSeconds;
    // Tested before the bar is set, because setValue would hold it at the maximum and the next
    // tick would take the difference for a move by the user.
    if (m_trimSeconds > TrackBar1->maximum()) {
        m_player->stop();
        TrackBar1->setValue(TrackBar1->selectionStart());
        StaticText1->setText(secondsToTimeText(TrackBar1->selectionStart()));
        StaticText1->adjustSize();
        return;
    }
    TrackBar1->setValue(m_trimSeconds);
}

void TtrimFrm::playerStateChanged(EmbeddedPlayer::State state)
{
    switch (state) {
    case EmbeddedPlayer::State::Playing:
        TrackBar1->setEnabled(true);
        playBtn->setEnabled(false);
        playBtn->setVisible(false);
        pauseBtn->setEnabled(true);
        pauseBtn->setVisible(true);
        break;
    case EmbeddedPlayer::State::Paused:
    case EmbeddedPlayer::State::Idle:
        showIdle();
        break;
    // The buttons stay as they are; a click on Play meanwhile is turned away in playBtnClick.
    case EmbeddedPlayer::State::Starting:
        break;
    }
}

void TtrimFrm::showIdle()
{
    playBtn->setEnabled(true);
    playBtn->setVisible(true);
    pauseBtn->setEnabled(false);
    pauseBtn->setVisible(false);
}

void TtrimFrm::BitBtn3Click()
{
    accept();
}

void TtrimFrm::BitBtn5Click()
{
    reject();
}

// The job is checked before anything is touched, so a refusal leaves the preview running.
void trimCurrentJob(TtrimFrm &dialog, const TrimOpening &opening)
{
    const int row = jobToChange(*opening.selection, *opening.jobs, *opening.prompts, opening.mainWindow);
    if (row < 0)
        return;
    const TStartRecord &job = opening.jobs->record(row);
    const QString name = QFileInfo(job.sourcePath).fileName();
    int length = 0;
    try {
        length = timeTextToSeconds(job.duration);
    } catch (const ConvertError &) {
        opening.prompts->notice(opening.mainWindow,
                                QStringLiteral("The length of %1 is unknown, so it cannot be trimmed.").arg(name));
        return;
    }
    // timeOfDaySeconds takes no hour above 23, so the fields could not be read back.
    if (length >= sourcelength::longestSeconds) {
        opening.prompts->notice(opening.mainWindow,
                                QStringLiteral("%1 is 24 hours or longer, beyond what the trim times can hold.").arg(name));
        return;
    }
    // A player still starting has no Stop yet, but would play on behind the dialog.
    if (opening.previewStoppable || opening.preview->playerRunning())
        opening.preview->stopPreview();
    // Copies, because the list can change while exec runs and the reference must not be used after
    // it.
    dialog.jobSourcePath = job.sourcePath;
    // Cuts a fraction off: 00:03:25.40 becomes 00:03:25. timeOfDaySeconds allows two digits a part
    // and would throw on 25.40.
    dialog.jobDuration = job.duration.left(8);
    dialog.jobStartTime = job.startTime;
    dialog.jobSelLength = job.selLength;
    dialog.placeOver(*opening.mainWindow);
    if (dialog.exec() != QDialog::Accepted)
        return;
    storeIntoJob(*opening.jobs, row, *opening.prompts, opening.mainWindow, [&dialog](TStartRecord &edited) {
        edited.startTime = dialog.edit1->text();
        // fieldChanged sets Edit3 to end minus start with each change it accepts, so its text is
        // the new length.
        edited.selLength = dialog.Edit3->text();
    });
}

} // namespace qeromux
