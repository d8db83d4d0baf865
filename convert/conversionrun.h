#pragma once

#include "convert/runnotice.h"
#include "convert/timeleft.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace qeromux {

class JobListModel;

// What a run is given.
struct ConversionRunServices
{
    JobListModel *jobs = nullptr;
    QString appDir;                    // where vidmill is looked up first
    std::function<int()> encoderLimit; // encoders at once, read at each start
};

// The conversion of a job list, without any window: the queue of jobs, their
// encoders, the output names the running jobs hold, the tally and the run's
// state. Up to encoderLimit() encoders run at once, each watched through its
// own process events; the next job starts as soon as one has exited.
//
// A job ends when its encoder exits: it is converted when the encoder exited
// with 0 after its end word and without an error word, and failed otherwise.
// While it runs its row is locked, so nothing changes what the encoder was given.
class ConversionRun : public QObject
{
    Q_OBJECT
public:
    enum class State { Idle, Converting, Stopping, Closing };

    explicit ConversionRun(ConversionRunServices services, QObject *parent = nullptr);
    ~ConversionRun() override;

    // Queues every row that is not done and starts the first encoders. False
    // when a run goes on already. A list with nothing to convert gives a run
    // that starts and finishes at once.
    bool start();
    // Ends every running encoder (TERM, then KILL after a grace) and starts no
    // further job. An encoder that finishes its file within the grace keeps it;
    // the others' unfinished outputs go and their rows read "ready" again.
    // finished() comes once every encoder has exited.
    void stop();
    // The program ends: every encoder is ended now, waiting a little for each to
    // tidy up, their unfinished outputs are removed and the run finishes at once.
    void close();

    State state() const { return m_state; }
    bool converting() const { return m_state != State::Idle; }
    // The jobs queued by the last start().
    int queuedJobs() const { return m_queued; }
    // The processes of the encoders now running, in the order they started.
    QList<qint64> encoderPids() const;
    const RunTally &tally() const { return m_tally; }
    RunCounts counts() const;
    // The folders the jobs converted so far were written into, each once.
    const QStringList &outputFolders() const { return m_outputFolders; }
    // Seconds of the jobs of the run, and of those already converted or ended.
    qint64 listSeconds() const { return m_listSeconds; }
    qint64 doneSeconds() const;
    void setEncoderLimit(std::function<int()> limit) { m_services.encoderLimit = std::move(limit); }
    // How long a stopped encoder may take to tidy up before it is killed.
    static constexpr int stopGraceMs = 3000;

signals:
    void started();
    void jobStarted(int row, const QString &commandLine);
    // Text read from a job's encoder, as it came.
    void encoderText(int row, const QString &text);
    // The whole lines of a job's encoder for the log, each begun with the name
    // of its source (jobLogLine), so that jobs converting at once can be told
    // apart; a line is held back until it is whole.
    void jobLog(const QString &lines);
    void jobProgress(int row, int percent);
    void jobEnded(int row, bool failed);
    void listProgress(qint64 doneSeconds, qint64 listSeconds);
    // The seconds a job, and the whole run, still need at the speed so far; -1
    // while that cannot be said yet. The job's figure shows in its row as well.
    void jobTimeLeft(int row, qint64 seconds);
    void listTimeLeft(qint64 seconds);
    // The run is over; completed is false when it was stopped or the program closes.
    void finished(bool completed);
    // The running encoders changed (the journal keeps their processes).
    void encodersChanged(const QList<qint64> &pids);

private:
    struct Job;

    void startJobs();
    bool startJob(const QPersistentModelIndex &row);
    void readOutput(Job *job);
    void takeLine(Job &job, const QString &line);
    void logLines(const Job &job, const QStringList &lines);
    void encoderExited(Job *job, bool normalExit, int exitCode);
    void endJob(Job *job, bool failed);
    void forget(Job *job);
    void finish();
    void estimateListTimeLeft();
    double runSeconds() const;
    bool nameTaken(const QString &path, int row) const;

    ConversionRunServices m_services;
    std::vector<std::unique_ptr<Job>> m_running;
    QList<QPersistentModelIndex> m_waiting; // rows still to start, in list order
    RunTally m_tally;
    QStringList m_outputFolders;
    qint64 m_listSeconds = 0;
    qint64 m_endedSeconds = 0;
    QElapsedTimer m_clock; // since the run started
    RunTimeLeft m_listTimeLeft;
    int m_startedJobs = 0;
    int m_limit = 1;
    int m_queued = 0;
    State m_state = State::Idle;
};

// The line the encoder has not finished yet: the text after its last line break
// (all of it when it has none), kept to at most a few kilobytes.
QString unfinishedLine(const QString &text);

// A line of a job in the log: "[clip.flv] " and the line.
QString jobLogLine(const QString &sourceName, const QString &line);

// Whether the encoder's output holds one of the words that mean a failed job.
bool containsErrorWord(const QString &text);

// The whole seconds of a progress line ("time=" S "." CC " bitrate"), or -1.
int progressSeconds(const QString &line);

} // namespace qeromux
