#pragma once

#include "jobs/probe.h"
#include "jobs/sourceadder.h"

#include <QFileInfo>

namespace qeromux {

// One file probed and taken at once, waiting for the prober: the order the
// queue must keep, and the baseline of its benchmark.
inline int addSourceNow(const QString &fileName, const AddContext &context, JobListModel &jobs, const AddReports &reports)
{
    const QString sourceFull = QFileInfo(fileName).absoluteFilePath();
    const ProbeRun run = needsProbe(sourceFull)
                             ? runProbe(sourceFull, context.scratchPath, context.appDir, context.probeTimeoutMs)
                             : ProbeRun{};
    return takeProbeRun(fileName, run, context, jobs, reports);
}

} // namespace qeromux
