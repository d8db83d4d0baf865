/*
 * Hands a URL to an external program, one process for each call. The result of open tells only
 * whether the program started; how it ended comes later through signals.
 */
#include "platform/desktopopener.h"

#include <QDir>
#include <QProcess>

namespace qeromux::platform {

DesktopOpener::DesktopOpener(QString program, QObject *parent) : QObject(parent), m_program(std::move(program)) {}

bool DesktopOpener::open(const QUrl &url)
{
    auto *process = new QProcess(this);
    process->setProgram(m_program);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [this, process, url](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        // A crash or non-zero exit code emits failed first, and openerEnded follows in either
        // case.
        if (status != QProcess::NormalExit || exitCode != 0)
            emit failed(url);
        emit openerEnded(url);
    });
    process->start();
    if (process->waitForStarted())
        return true;
    // The process never ran, so finished will not come to free it; the false result is the report.
    delete process;
    return false;
}

QString cantOpenText(const QUrl &url)
{
    const QString shown = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toString();
    return QStringLiteral("Can't open ") + shown + QStringLiteral(" !");
}

} // namespace qeromux::platform
