#pragma once

#include "convert/runnotice.h"

#include <QString>
#include <QtGlobal>

namespace qeromux {

class JobListModel;

// The status line under the list outside a run: what the list holds ("3 jobs,
// 2 ready"; ready counts the jobs the next run converts), or the plea to add
// files when it is empty.
QString idleStatusText(int jobs, int ready);
QString idleStatusText(const JobListModel &jobs);

// After a run, until the list changes: "Done: 5 converted, 0 failed".
QString runDoneText(const RunTally &tally);

// The status line with a warning that stays in front of whatever it says
// until the trouble is over; text alone without one.
QString statusLineText(const QString &warning, const QString &text);

// The warning while the job list cannot be saved.
QString journalWarningText();

// The status line after a snapshot: its file name as a link to its folder.
QString snapshotNoticeText(const QString &path);

// The text on the progress bar during a run: which job of the run started last
// ("Converting 2 of 5"), the bar's percentage ("%p", which the bar fills in) and
// the run's time left once it is known.
QString progressLineText(int started, int queued, qint64 secondsLeft);

} // namespace qeromux
