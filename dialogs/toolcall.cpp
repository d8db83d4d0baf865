/*
 * Starts a process, gathers its output as it arrives and reports it once through finished. start
 * first cancels what is running, a timer limits the run, and ended does the reporting; cancel cuts
 * the signals, so a cancelled run reports nothing.
 */
#include "dialogs/toolcall.h"

namespace qeromux {

ToolCall::ToolCall(QString appDir, QObject *parent)
    : QObject(parent), m_appDir(std::move(appDir))
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] {
        // Only asks the process to end; the report follows from ended, with this flag set.
        m_timedOut = true;
        if (QProcess *process = m_record.process())
            process->terminate();
    });
}

ToolCall::~ToolCall()
{
    cancel();
}

bool ToolCall::start(const QString &commandLine, int timeoutMs)
{
    cancel();
    m_output.clear();
    m_timedOut = false;
    if (!startTool(commandLine, StartDescription::Probe, m_record, m_appDir))
        return false;
    QProcess *process = m_record.process();
    connect(process, &QProcess::readyRead, this, [this] { m_output += readPipeText(m_record); });
    connect(process, &QProcess::finished, this, &ToolCall::ended);
    m_limit.start(timeoutMs);
    return true;
}

void ToolCall::cancel()
{
    m_limit.stop();
    if (QProcess *process = m_record.process()) {
        process->disconnect(this);
        // vidmill removes its unfinished file on a plain request to end.
        if (process->state() != QProcess::NotRunning)
            process->terminate();
    }
    m_record.close();
}

void ToolCall::ended()
{
    m_limit.stop();
    // Takes what arrived after the last readyRead.
    m_output += readPipeText(m_record);
    m_record.process()->disconnect(this);
    emit finished(m_output, m_timedOut);
}

} // namespace qeromux
