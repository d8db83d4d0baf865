#include "tools/processrunner.h"

#include "platform/processes.h"

#include <QCoreApplication>

#include <unistd.h>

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
        old->deleteLater();
        return;
    }
    old->closeReadChannel(QProcess::StandardOutput);
    QObject::connect(old, &QProcess::finished, old, &QObject::deleteLater);
    // The application owns the handle of a child that outlives its record, so a
    // child still running when the program ends is not left behind as a leak.
    old->setParent(QCoreApplication::instance());
}

namespace {

// Starts the program a command line names, wired as its description says; with
// waitForStart the record keeps its previous process unless the start succeeded.
bool startInto(const QString &commandLine, StartDescription description, ToolProcess &record,
               const QString &appDir, bool waitForStart, std::unique_ptr<QProcess> &into, QStringDecoder &decoder,
               const QProcessEnvironment &environment = {})
{
    QStringList words = platform::splitCommandLine(commandLine);
    if (words.isEmpty())
        return false;
    const QString program = platform::findProgram(words.takeFirst(), appDir);
    if (program.isEmpty())
        return false;

    auto process = std::make_unique<QProcess>();
    switch (description) {
    case StartDescription::Probe:
        // Probes run one per core: below the window, so that it keeps answering at once.
        process->setChildProcessModifier([] { [[maybe_unused]] const int niceness = ::nice(10); });
        [[fallthrough]];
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
    if (!environment.isEmpty())
        process->setProcessEnvironment(environment);
    process->start(program, words, QIODevice::ReadOnly);
    if (waitForStart && !process->waitForStarted(5000))
        return false;
    record.close();
    into = std::move(process);
    decoder = QStringDecoder(QStringDecoder::Utf8);
    return true;
}

} // namespace

bool startTool(const QString &commandLine, StartDescription description, ToolProcess &record,
               const QString &appDir)
{
    return startInto(commandLine, description, record, appDir, true, record.m_process, record.m_decoder);
}

bool launchTool(const QString &commandLine, StartDescription description, ToolProcess &record,
                const QString &appDir, const QProcessEnvironment &environment)
{
    return startInto(commandLine, description, record, appDir, false, record.m_process, record.m_decoder, environment);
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

QString takeBufferedText(ToolProcess &record)
{
    QProcess *process = record.m_process.get();
    if (!process)
        return {};
    const QByteArray bytes = process->readAll();
    return bytes.isEmpty() ? QString() : record.m_decoder.decode(bytes);
}

} // namespace qeromux
