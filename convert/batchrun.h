#pragma once

#include "app/formservices.h"
#include "convert/runnotice.h"
#include "platform/notifications.h"
#include "tools/processrunner.h"

#include <QObject>
#include <QPixmap>
#include <QString>

#include <memory>

class QEventLoop;

namespace qeromux {

class TForm1;
class PowerGuard;

// The conversion of the job list: one encoder run per unfinished row, watched by
// the 100 ms poll, then the action chosen in "After  Done :". Lives as long as
// its window and works on the window's controls and run state.
class BatchRun : public QObject
{
    Q_OBJECT
public:
    BatchRun(TForm1 &form, const FormServices &services);
    ~BatchRun() override;

    // The whole run; returns when every row present at the start has been tried,
    // or at once when the window closes meanwhile (no completion action then).
    void startButtonClick();
    // One poll of the running encoder's output.
    void Timer1Timer();
    // The action chosen in afterDoneBox, run once at the end of every run.
    void runCompletionAction();

    bool isRunning() const { return m_running; }
    const ToolProcess &encoder() const { return m_encoder; }
    PowerGuard &guard() { return *m_guard; }
    const RunTally &tally() const { return m_tally; }

    // The desktop notice service; the first call makes the session bus one
    // unless a stand-in was set.
    platform::Notifier &notifier();
    void setNotifier(std::unique_ptr<platform::Notifier> notifier);

private:
    bool startJob(int row);
    void endJob(bool failed);
    void waitForJob();
    void wake();
    void windowClosed();
    void feedLog(const QString &text);
    void showProgress(const QString &text);
    void setStartPicture(const QString &file);
    void sendRunNotice();

    TForm1 &m_form;
    FormServices m_services;
    ToolProcess m_encoder;
    std::unique_ptr<PowerGuard> m_guard;
    std::unique_ptr<platform::Notifier> m_notifier;
    RunTally m_tally;
    QString m_noticeFolder; // the destination folder when the last notice went out
    QEventLoop *m_wait = nullptr;
    QString m_carry;         // the unfinished last line of the output so far
    bool m_running = false;  // inside startButtonClick
    bool m_watching = false; // a job's output is being watched
};

// The line the encoder has not finished yet: the text after its last line break
// (all of it when it has none), kept to at most a few kilobytes.
QString unfinishedLine(const QString &text);

// Whether the encoder's output holds one of the words that mean a failed job.
bool containsErrorWord(const QString &text);

} // namespace qeromux
