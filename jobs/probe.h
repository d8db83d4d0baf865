#pragma once

#include <QLocale>
#include <QString>

namespace qeromux {

// vidmill's probe command line for one source.
QString probeCommandLine(const QString &sourceFull, const QString &scratchPath);

struct ProbeReport
{
    QString durationText = QStringLiteral("--:--:--");
    int width = 0;
    int height = 0;
    bool rejected = false;
};

// Reads the prober's report: the length after "Duration:" (as whole seconds,
// "hh:mm:ss"), the size after "Resolution:", and whether it rejects the file (no
// length, a length of nothing or of a day or more, or one of the rejection words).
// A clip shorter than a second is taken, as "00:00:00". A size field that is not a
// number throws ConvertError.
ProbeReport parseProbeReport(const QString &report);

// The "File Size" cell: whole megabytes with the locale's thousands separator and
// " MB"; below half a megabyte the number is left out. Negative: the size is unknown.
QString fileSizeText(qint64 bytes, const QLocale &locale = QLocale::system());

struct ProbeRun
{
    bool started = false;
    bool timedOut = false;
    QString report;
};

// Runs the prober and waits for it, reading its pipe meanwhile. A prober that
// has not ended after timeoutMs is ended and reported as timed out.
ProbeRun runProbe(const QString &sourceFull, const QString &scratchPath, const QString &appDir, int timeoutMs = 30000);

} // namespace qeromux
