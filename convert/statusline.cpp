/*
 * Words the status line and the progress bar text from counts, paths and tallies handed in. The
 * functions keep no state and show nothing themselves; the caller picks the one that fits the
 * moment and can put a standing warning in front with statusLineText. Parts that have nothing to
 * tell, such as zero failures or an unknown time, are left out of the text.
 */
#include "convert/statusline.h"

#include "jobs/joblistmodel.h"
#include "tools/timecode.h"

#include <QDir>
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

QString homeShortened(const QString &path, const QString &home)
{
    const QString clean = QDir::cleanPath(path);
    const QString cleanHome = QDir::cleanPath(home);
    // An empty home would make "/srv/a" read "~/srv/a", and a home of "/" would turn the root
    // itself into "~".
    if (cleanHome.isEmpty() || cleanHome == QStringLiteral("/"))
        return clean;
    if (clean == cleanHome)
        return QStringLiteral("~");
    // The added slash keeps "/home/annex" from matching the home "/home/ann", while "/home/ann/v"
    // becomes "~/v".
    if (clean.startsWith(cleanHome + QLatin1Char('/')))
        return QLatin1Char('~') + clean.mid(cleanHome.size());
    return clean;
}

QString runDoneText(const RunTally &tally, const QStringList &folders)
{
    QString text = QStringLiteral("%1 converted").arg(tally.converted);
    if (folders.size() == 1)
        text += QStringLiteral(" into ") + folders.first();
    else if (folders.size() > 1)
        text += QStringLiteral(" into %1 folders").arg(folders.size());
    if (tally.failed > 0)
        text += QStringLiteral(", %1 failed").arg(tally.failed);
    return text;
}

QString jobFailedText(const QString &sourceName)
{
    return sourceName + QStringLiteral(" could not be converted");
}

QString runStoppedText(const RunTally &tally, int queued)
{
    QString text = QStringLiteral("Stopped: %1 converted").arg(tally.converted);
    if (tally.failed > 0)
        text += QStringLiteral(", %1 failed").arg(tally.failed);
    // With 6 queued, 2 converted and 1 failed this says 3 left; it never falls below 0.
    return text + QStringLiteral(", %1 left").arg(qMax(0, queued - tally.converted - tally.failed));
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
    // Both places are filled in one call, so a percent code in the encoded URL is not taken for a
    // place still to fill. The name is escaped because the text is markup, where "&" or "<" would
    // otherwise be read as such.
    return QStringLiteral("Snapshot saved: <a href=\"%1\">%2</a>")
        .arg(QUrl::fromLocalFile(file.absolutePath()).toString(QUrl::FullyEncoded), file.fileName().toHtmlEscaped());
}

QString progressLineText(const RunCounts &counts, qint64 secondsLeft)
{
    QString text = QStringLiteral("Converting: %1 of %2 done").arg(counts.done).arg(counts.queued);
    if (counts.working > 0)
        text += QStringLiteral(", %1 at work").arg(counts.working);
    text += QStringLiteral("   %p%");
    if (secondsLeft >= 0)
        text += QStringLiteral("   ") + timeLeftText(counts.working > 0 ? qMax(qint64(1), secondsLeft) : secondsLeft)
                + QStringLiteral(" left");
    return text;
}

} // namespace qeromux
