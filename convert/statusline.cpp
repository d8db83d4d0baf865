#include "convert/statusline.h"

#include "jobs/joblistmodel.h"
#include "tools/timecode.h"

#include <QFileInfo>
#include <QUrl>

namespace qeromux {

QString idleStatusText(int jobs, int ready)
{
    if (jobs == 0)
        return QStringLiteral("Please   add   file(s)");
    if (jobs == 1)
        return QStringLiteral("1 job, %1 ready").arg(ready);
    return QStringLiteral("%1 jobs, %2 ready").arg(jobs).arg(ready);
}

QString idleStatusText(const JobListModel &jobs)
{
    int ready = 0;
    for (int i = 0; i < jobs.count(); ++i)
        ready += jobs.row(i).status.isDone() ? 0 : 1;
    return idleStatusText(jobs.count(), ready);
}

QString runDoneText(const RunTally &tally)
{
    return QStringLiteral("Done: %1 converted, %2 failed").arg(tally.converted).arg(tally.failed);
}

QString statusLineText(const QString &warning, const QString &text)
{
    return warning.isEmpty() ? text : warning + QStringLiteral(" \u2014 ") + text;
}

QString journalWarningText()
{
    return QStringLiteral("The job list is not being saved!");
}

QString snapshotNoticeText(const QString &path)
{
    const QFileInfo file(path);
    return QStringLiteral("Snapshot saved: <a href=\"%1\">%2</a>")
        .arg(QUrl::fromLocalFile(file.absolutePath()).toString(QUrl::FullyEncoded), file.fileName().toHtmlEscaped());
}

QString progressLineText(int started, int queued, qint64 secondsLeft)
{
    QString text = QStringLiteral("Converting %1 of %2   %p%").arg(qMax(1, started)).arg(queued);
    if (secondsLeft >= 0)
        text += QStringLiteral("   ") + timeLeftText(secondsLeft) + QStringLiteral(" left");
    return text;
}

} // namespace qeromux
