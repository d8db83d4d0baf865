#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringDecoder>

#include <memory>

namespace qeromux {

// How a started program is wired: the probe and the encoder get one pipe for
// standard output and error together; the players and the snapshot get none.
enum class StartDescription { Probe, Encoder, Preview, Snapshot };

// One started program: its process and its own pipe. A new start replaces the
// previous process of the record, so no output of one run reaches another's reader.
class ToolProcess : public QObject
{
    Q_OBJECT
public:
    explicit ToolProcess(QObject *parent = nullptr);
    ~ToolProcess() override;

    QProcess *process() const { return m_process.get(); }
    qint64 pid() const;
    bool isRunning() const;
    // Forgets the process (its output included); a running one is left running.
    // The process object goes once control returns to the event loop, so this
    // may be called from one of its own signals.
    void close();

private:
    friend bool startTool(const QString &, StartDescription, ToolProcess &, const QString &);
    friend bool launchTool(const QString &, StartDescription, ToolProcess &, const QString &, const QProcessEnvironment &);
    friend QString readPipeText(ToolProcess &);
    friend QString takeBufferedText(ToolProcess &);
    std::unique_ptr<QProcess> m_process;
    QStringDecoder m_decoder;
};

// Starts the program a command line names (Windows quoting rules, no shell),
// looked up in appDir first, then on PATH. Does not wait for it to end.
// On failure the record keeps its previous process and false is returned.
bool startTool(const QString &commandLine, StartDescription description, ToolProcess &record,
               const QString &appDir);

// Starts as startTool does, but without waiting for the start: the record takes the new
// process at once, and a program that cannot be run ends it with QProcess::FailedToStart.
// False only when the command line names no program that can be found. An environment
// given replaces the program's own.
bool launchTool(const QString &commandLine, StartDescription description, ToolProcess &record,
                const QString &appDir, const QProcessEnvironment &environment = {});

// The text waiting in the record's pipe now, decoded as UTF-8 with a decoder that
// keeps a character split across two reads. Never waits for data.
QString readPipeText(ToolProcess &record);

// The text the record's process has buffered, decoded as readPipeText does; for
// readers woken by the process's readyRead, which must not wait or read ahead.
QString takeBufferedText(ToolProcess &record);

} // namespace qeromux
