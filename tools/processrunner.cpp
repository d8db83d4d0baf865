#include "tools/processrunner.h"

#include "platform/processes.h"

namespace qeromux {

ToolProcess::ToolProcess(QObject *parent)
    : QObject(parent), m_decoder(QStringDecoder::Utf8)
{
}

ToolProcess::~ToolProcess()
{
    close();
}

qint64 ToolProcess::pid() const
{
    return m_process ? m_process->processId() : 0;
}

bool ToolProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

void ToolProcess::close()
{
    if (!m_process)
        return;
    // Detach a still running child: QProcess would otherwise kill it on destruction.
    QProcess *old = m_process.release();
    if (old->state() == QProcess::NotRunning) {
        delete old;
        return;
    }
    old->closeReadChannel(QProcess::StandardOutput);
    QObject::connect(old, &QProcess::finished, old, &QObject::deleteLater);
    old->setParent(nullptr);
}

namespace {

// The program a command line names, wired as its description says, not yet started.
std::unique_ptr<QProcess> toolProcess(const QString &commandLine, StartDescription description,
                                      const QString &appDir, QString &program, QStringList &arguments)
{
    arguments = platform::splitCommandLine(commandLine);
    if (arguments.isEmpty())
        return nullptr;
    program = platform::findProgram(arguments.takeFirst(), appDir);
    if (program.isEmpty())
        return nullptr;

    auto process = std::make_unique<QProcess>();
    switch (description) {
    case StartDescription::Probe:
    case StartDescription::Encoder:
        process->setProcessChannelMode(QProcess::MergedChannels);
        break;
    case StartDescription::Preview:
    case StartDescription::Snapshot:
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        break;
    }
    process->setStandardInputFile(QProcess::nullDevice());
    return process;
}

} // namespace

bool startTool(const QString &commandLine, StartDescription description, ToolProcess &record,
               const QString &appDir)
{
    QString program;
    QStringList arguments;
    std::unique_ptr<QProcess> process = toolProcess(commandLine, description, appDir, program, arguments);
    if (!process)
        return false;
    process->start(program, arguments, QIODevice::ReadOnly);
    if (!process->waitForStarted(5000))
        return false;
    record.close();
    record.m_process = std::move(process);
    record.m_decoder = QStringDecoder(QStringDecoder::Utf8);
    return true;
}

bool launchTool(const QString &commandLine, StartDescription description, ToolProcess &record,
                const QString &appDir)
{
    QString program;
    QStringList arguments;
    std::unique_ptr<QProcess> process = toolProcess(commandLine, description, appDir, program, arguments);
    if (!process)
        return false;
    record.close();
    record.m_process = std::move(process);
    record.m_decoder = QStringDecoder(QStringDecoder::Utf8);
    record.m_process->start(program, arguments, QIODevice::ReadOnly);
    return true;
}

QString readPipeText(ToolProcess &record)
{
    QProcess *process = record.m_process.get();
    if (!process)
        return {};
    // Take what is readable now into the buffer without blocking.
    if (process->state() != QProcess::NotRunning)
        process->waitForReadyRead(0);
    const QByteArray bytes = process->readAll();
    if (bytes.isEmpty())
        return {};
    return record.m_decoder.decode(bytes);
}

} // namespace qeromux
