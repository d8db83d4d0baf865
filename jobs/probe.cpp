#include "jobs/probe.h"

#include "platform/processes.h"
#include "tools/converterror.h"
#include "tools/encoderwords.h"
#include "tools/processrunner.h"

#include <QDeadlineTimer>

#include <cmath>

namespace qeromux {

QString probeCommandLine(const QString &sourceFull, const QString &scratchPath)
{
    return QStringLiteral("vidmill ") + QStringLiteral(QEROMUX_TOOL_MARKER) + QStringLiteral(" -y -i ")
           + platform::quoteCommandArgument(sourceFull) + QStringLiteral(" -t 0.001  ")
           + platform::quoteCommandArgument(scratchPath);
}

ProbeReport parseProbeReport(const QString &report)
{
    ProbeReport result;
    if (report.isEmpty())
        return result;
    const qsizetype duration = report.indexOf(QLatin1String("Duration:"));
    if (duration >= 0)
        result.durationText = report.mid(duration + 10, 8);
    result.rejected = result.durationText == QLatin1String("--:--:--") || result.durationText == QLatin1String("00:00:00")
                      || encoderwords::containsAny(report, encoderwords::probeRejectionWords);
    if (result.rejected)
        return result;
    const qsizetype resolution = report.indexOf(QLatin1String("Resolution:"));
    if (resolution >= 0) {
        result.width = strToInt(report.mid(resolution + 12, 4).trimmed());
        result.height = strToInt(report.mid(resolution + 17, 4).trimmed());
    }
    return result;
}

QString fileSizeText(qint64 bytes, const QLocale &locale)
{
    if (bytes < 0)
        return QStringLiteral("? MB");
    const qint64 megabytes = std::llround(static_cast<double>(bytes) / 1048576.0);
    return (megabytes == 0 ? QString() : locale.toString(megabytes)) + QStringLiteral(" MB");
}

ProbeRun runProbe(const QString &sourceFull, const QString &scratchPath, const QString &appDir, int timeoutMs)
{
    ProbeRun run;
    ToolProcess prober;
    run.started = startTool(probeCommandLine(sourceFull, scratchPath), StartDescription::Probe, prober, appDir);
    if (!run.started)
        return run;
    // The window does not respond while a source is probed, but never for long:
    // a source that does not answer (a FIFO, a dead mount) is given up.
    const QDeadlineTimer deadline(timeoutMs);
    QProcess *process = prober.process();
    while (process->state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            process->kill();
            process->waitForFinished(2000);
            run.timedOut = true;
            break;
        }
        process->waitForFinished(50);
        run.report += readPipeText(prober);
    }
    run.report += readPipeText(prober);
    return run;
}

} // namespace qeromux
