#pragma once

#include "ui/prompts.h"
#include "dialogs/panelstill.h"
#include "ui/skinneddialog.h"
#include "jobs/joblistmodel.h"
#include "preview/embeddedplayer.h"
#include "preview/previewcontrol.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

#include <functional>
#include <optional>

namespace qeromux {

// A time field edited in overwrite mode: only digits are taken, each replacing the
// one selected character; a ":" is never replaced: a digit typed on it replaces the
// digit after it, a ":" typed on it steps over it. Backspace moves the selection one
// character left without deleting. After every key and mouse press or release one
// character is selected at the caret.
class TimeField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TimeField(QWidget *parent = nullptr);
    // Puts back the text and selection from before the key being handled; false when
    // the change did not come from a key (a text set by the program stays).
    bool undoLastEdit();
    void selectOneAtCaret();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    struct Before
    {
        QString text;
        int selectionStart;
    };
    std::optional<Before> m_before;
};

// A position bar that also shows a selected span between two values.
class SelectionSlider : public QSlider
{
    Q_OBJECT
public:
    explicit SelectionSlider(QWidget *parent = nullptr);
    int selectionStart() const { return m_selectionStart; }
    int selectionEnd() const { return m_selectionEnd; }
    void setSelectionStart(int value);
    void setSelectionEnd(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
};

struct TrimServices
{
    QString appDir;
    // Where the stills of a paused player are written for a moment; the system's
    // temporary folder when empty.
    QString scratchDir;
    std::function<bool(const QString &)> killProcessByName;
    // The general error report around handlers that Qt calls directly.
    std::function<void(const std::function<void()> &)> guard;
};

// The trim dialog: start and end of the part of one job's source that is converted,
// typed or taken from the position bar while the source plays in the dialog.
class TtrimFrm : public SkinnedDialog
{
    Q_OBJECT
public:
    TtrimFrm(const Skin &skin, TrimServices services, QWidget *parent = nullptr);
    ~TtrimFrm() override;

    // Set by the main window before the dialog is shown.
    QString jobSourcePath;
    QString jobDuration;
    QString jobStartTime;
    QString jobSelLength;

    void FormActivate();
    void FormDeactivate();
    void edit1Change();
    void edit2Change();
    void TrackBar1Change();
    void playBtnClick();
    void pauseBtnClick();
    void startBtnClick();
    void endBtnClick();
    void resetBtnClick();
    void BitBtn3Click();
    void BitBtn5Click();
    void trimTick();

    EmbeddedPlayer &player() { return *m_player; }
    PanelStill &still() { return *m_still; }
    int trimSeconds() const { return m_trimSeconds; }

    TimeField *edit1;
    TimeField *edit2;
    QLineEdit *Edit3;
    QPushButton *resetBtn;
    ImagePanel *playpanel;
    ImageButton *playBtn;
    ImageButton *pauseBtn;
    ImageButton *startBtn;
    ImageButton *endBtn;
    SelectionSlider *TrackBar1;
    QLabel *StaticText1;
    QPushButton *BitBtn3;
    QPushButton *BitBtn5;

    void done(int result) override;

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fieldChanged(TimeField *field, bool isStart);
    void setFieldText(TimeField *field, const QString &text);
    void playerStateChanged(EmbeddedPlayer::State state);
    void showIdle();

    TrimServices m_services;
    EmbeddedPlayer *m_player = nullptr;
    PanelStill *m_still = nullptr;
    int m_trimSeconds = 0;
    bool m_settingText = false;
    bool m_focusWithOtherProgram = false;
    bool m_activatedOnShow = false;
    bool m_boxOver = false; // a modal box of ours is in front of the dialog
};

// What the main window's Trim button works with.
struct TrimOpening
{
    QWidget *mainWindow = nullptr;
    Prompts *prompts = nullptr;
    JobListModel *jobs = nullptr;
    QItemSelectionModel *selection = nullptr;
    bool previewStoppable = false; // the main window's Stop button is enabled
    PreviewControl *preview = nullptr;
};

// Opens the dialog for the current job and stores its times on OK. A job whose length
// is unknown, or longer than the trim times can show, is refused with a message.
void trimCurrentJob(TtrimFrm &dialog, const TrimOpening &opening);

} // namespace qeromux
