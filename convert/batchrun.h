#pragma once

#include "ui/skin.h"
#include "convert/conversionrun.h"
#include "convert/runnotice.h"
#include "platform/notifications.h"

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QWidget;

namespace qeromux {

class ImageButton;
class JobListModel;
class PowerGuard;
class Prompts;
class TlogFrm;

// The controls a run drives.
struct BatchRunControls
{
    QWidget *window = nullptr; // owns the boxes; closed by the power actions
    ImageButton *startButton = nullptr;
    QList<ImageButton *> listButtons; // delBtn, mUpBtn, mDownBtn, clearBtn: off while converting
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *progressEdit = nullptr;
    ImageButton *logBtn = nullptr;
    QComboBox *afterDoneBox = nullptr;
    QLineEdit *pathdir = nullptr;
    ImageButton *stopBtn = nullptr; // the preview's Stop, pressed when the session may end
    TlogFrm *log = nullptr;
};

// The services a run calls.
struct BatchRunServices
{
    JobListModel *jobs = nullptr;
    Prompts *prompts = nullptr;
    QString appDir;
    std::function<int()> encoderLimit;               // encoders at once, read at each start
    std::function<void()> openOutput;                // as the Open button does
    std::function<void()> bringToFront;              // a minimised window comes back
    std::function<bool(const QUrl &)> openUrl;       // the desktop's opener
};

// The view of a conversion run: it drives the main window's controls from the
// run's signals (START's look, the list buttons, the progress bar, the log)
// and runs the action chosen in "After  Done :" when a run has completed.
// START pressed during a run offers to stop it.
class BatchRun : public QObject
{
    Q_OBJECT
public:
    BatchRun(const BatchRunControls &controls, const BatchRunServices &services, QObject *parent = nullptr);
    ~BatchRun() override;

    // Starts a run over every row not at "100%", or, while converting, asks
    // whether to stop. Returns at once; finished() tells the end.
    void startButtonClick();
    // Stops the run (see ConversionRun::stop).
    void stop();
    // The window is closing: the encoders end now, no action after the run.
    void windowClosed();
    // The action chosen in afterDoneBox, run once at the end of every run.
    void runCompletionAction();

    // A run goes on: encoders run or wait to be started.
    bool converting() const { return m_run.converting(); }
    ConversionRun &run() { return m_run; }
    // The processes of the encoders now running, in the order they started.
    QList<qint64> encoderPids() const { return m_run.encoderPids(); }
    const RunTally &tally() const { return m_run.tally(); }
    PowerGuard &guard() { return *m_guard; }
    // A short notice in the status line, outside a run, until the list changes:
    // the snapshot's file name, a press on which opens its folder.
    void showSnapshotNotice(const QString &path);
    // A warning the status line, and the progress line during a run, keep in
    // front of their text; empty ends it.
    void setStatusWarning(const QString &warning);
    // What the status line tells while files are read ("Reading 45 of 300 …") in
    // place of the list; empty ends it.
    void setReadingStatus(const QString &text);
    // A word the status line keeps after its text (the iPods connected, a file an
    // iPod did not take); empty ends it.
    void setStatusNote(const QString &note);

    // How many encoders a run keeps busy, read at each start; tests replace it.
    void setEncoderLimit(std::function<int()> limit) { m_run.setEncoderLimit(std::move(limit)); }

    // The desktop notice service; the first call makes the session bus one
    // unless a stand-in was set.
    platform::Notifier &notifier();
    void setNotifier(std::unique_ptr<platform::Notifier> notifier);

signals:
    void started();
    void jobProgress(int row, int percent);
    void jobEnded(int row, bool failed);
    void finished();
    // The running encoders changed (the journal keeps their processes).
    void encodersChanged(const QList<qint64> &pids);

private:
    void runStarted();
    void runFinished(bool completed);
    void feedLog(const QString &text);
    void showListProgress(qint64 done, qint64 total);
    void showProgressLine();
    void showIdleStatus();
    void setStatusLine(const QString &text);
    void setRunningLook(bool running);
    void sendRunNotice();

    BatchRunControls m_controls;
    BatchRunServices m_services;
    ConversionRun m_run;
    std::unique_ptr<PowerGuard> m_guard;
    std::unique_ptr<platform::Notifier> m_notifier;
    QString m_noticeFolder; // the destination folder when the last notice went out
    ButtonLooks m_idleLooks; // the start button's looks outside a run
    qint64 m_secondsLeft = -1;
    QString m_statusText; // the status line without its warning
    QString m_statusWarning;
    QString m_statusNote;
    QString m_readingStatus;
};

} // namespace qeromux
