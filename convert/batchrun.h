#pragma once

#include "ui/skin.h"
#include "convert/runnotice.h"
#include "platform/notifications.h"
#include "tools/processrunner.h"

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

// The conversion of the job list. It owns the run's state: which jobs run,
// their progress, the tally and whether the program is converting. Up to
// encoderLimit() encoders run at once, each watched through its own process
// events; the next job starts as soon as one ends. START pressed during a run
// offers to stop it. When the last job has ended the action chosen in
// "After  Done :" runs.
class BatchRun : public QObject
{
    Q_OBJECT
public:
    BatchRun(const BatchRunControls &controls, const BatchRunServices &services, QObject *parent = nullptr);
    ~BatchRun() override;

    // Starts a run over every row not at "100%", or, while converting, asks
    // whether to stop. Returns at once; finished() tells the end.
    void startButtonClick();
    // Ends every running encoder (TERM, then KILL after a grace), removes their
    // unfinished outputs and sets their rows back to "ready"; no further job
    // starts and no action follows. finished() comes once all have exited.
    void stop();
    // The window is closing: no further job and no action after the run.
    void windowClosed();
    // The action chosen in afterDoneBox, run once at the end of every run.
    void runCompletionAction();

    // A run goes on: encoders run or wait to be started.
    bool converting() const { return m_converting; }
    // The processes of the encoders now running, in the order they started.
    QList<qint64> encoderPids() const;
    const RunTally &tally() const { return m_tally; }
    PowerGuard &guard() { return *m_guard; }
    // How many encoders a run keeps busy, read at each start; tests replace it.
    void setEncoderLimit(std::function<int()> limit) { m_services.encoderLimit = std::move(limit); }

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
    struct Job;

    void startJobs();
    bool startJob(const QPersistentModelIndex &row);
    bool readOutput(Job *job); // true when the job ended
    void encoderExited(Job *job);
    void endJob(Job *job, bool failed);
    void forget(Job *job);
    void endRun();
    void feedLog(const QString &text);
    void showProgress(Job &job, const QString &text);
    void showListProgress();
    void setRunningLook(bool running);
    void sendRunNotice();

    BatchRunControls m_controls;
    BatchRunServices m_services;
    std::unique_ptr<PowerGuard> m_guard;
    std::unique_ptr<platform::Notifier> m_notifier;
    std::vector<std::unique_ptr<Job>> m_running;
    QList<QPersistentModelIndex> m_waiting; // rows still to start, in list order
    RunTally m_tally;
    QString m_noticeFolder; // the destination folder when the last notice went out
    qint64 m_listSeconds = 0;  // seconds of all jobs of the run
    qint64 m_endedSeconds = 0; // seconds of the jobs that have ended
    ButtonLooks m_idleLooks; // the start button's looks outside a run
    int m_limit = 1;
    bool m_converting = false;
    bool m_stopping = false;
    bool m_closing = false;
};

// The line the encoder has not finished yet: the text after its last line break
// (all of it when it has none), kept to at most a few kilobytes.
QString unfinishedLine(const QString &text);

// Whether the encoder's output holds one of the words that mean a failed job.
bool containsErrorWord(const QString &text);

} // namespace qeromux
