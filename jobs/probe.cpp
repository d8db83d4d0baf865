#include "jobs/probe.h"

#include "platform/processes.h"
#include "tools/converterror.h"
#include "tools/encoderwords.h"
#include "tools/processrunner.h"
#include "tools/sourcelength.h"
#include "tools/timecode.h"

#include <QDeadlineTimer>
#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace qeromux {

QString probeCommandLine(const QString &sourceFull, const QString &scratchPath)
{
    return QStringLiteral("vidmill ") + QStringLiteral(QEROMUX_TOOL_MARKER) + QStringLiteral(" -y -i ")
           + platform::quoteCommandArgument(sourceFull) + QStringLiteral(" -t 0.001  ")
           + platform::quoteCommandArgument(scratchPath);
}

namespace {

// The length after "Duration:" in hundredths of a second, read whole as vidmill writes
// it ("hh:mm:ss.cc", up to the comma or the line's end); nothing when the field is
// missing, is no such time, or is a day or more, which no real source lasts.
std::optional<qint64> reportedHundredths(const QString &report)
{
    const qsizetype at = report.indexOf(QLatin1String("Duration:"));
    if (at < 0)
        return std::nullopt;
    static const QRegularExpression field(
        QStringLiteral("Duration:[ \\t]*([0-9]{1,9}):([0-5][0-9]):([0-5][0-9])(?:\\.([0-9]{1,9}))?[ \\t]*(?:,|\\r|\\n|$)"));
    const QRegularExpressionMatch m = field.match(report, at, QRegularExpression::NormalMatch,
                                                  QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return std::nullopt;
    const qint64 seconds = (m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong();
    if (seconds >= sourcelength::longestSeconds)
        return std::nullopt;
    const qint64 hundredths = (m.captured(4) + QStringLiteral("00")).left(2).toLongLong();
    return seconds * 100 + hundredths;
}

} // namespace

ProbeReport parseProbeReport(const QString &report)
{
    ProbeReport result;
    if (report.isEmpty())
        return result;
    const std::optional<qint64> length = reportedHundredths(report);
    if (length)
        result.durationText = secondsToTimeText(int(*length / 100));
    // A clip shorter than a second is still a clip: only a length of nothing rejects it.
    result.rejected = !length || *length == 0 || encoderwords::containsAny(report, encoderwords::probeRejectionWords);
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
