#include "jobs/journalrestore.h"

#include "ui/prompts.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qeromux {

void restoreJobListAtStart(JobJournal &journal, const QString &path, const JournalRestoreServices &services)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        journal.keepIn(path);
        return;
    }
    const JournalRead read = readJournal(file.readAll());
    file.close();
    if (!read.problem.isEmpty()) {
        services.log(QStringLiteral("The job list left in %1 was not restored: it is %2.")
                         .arg(QDir::toNativeSeparators(path), read.problem));
        journal.keepIn(path); // the list of this start replaces it
        return;
    }
    if (read.rows.empty()
        || !services.prompts->askYesNo(services.form, QStringLiteral("Qeromux did not close normally. Restore its %1 jobs?")
                                                          .arg(read.rows.size()))) {
        journal.keepIn(path);
        return;
    }

    // The encoders of the copy that died may still be working on the rows that
    // were converting; they are ended first (each removes its unfinished output),
    // so that no row is converted twice nor its output written under a "-1" name.
    const bool converting = std::any_of(read.rows.begin(), read.rows.end(),
                                        [](const JobRow &row) { return row.status.isConverting(); });
    if (converting && services.endEncoder) {
        for (const qint64 pid : read.encoderPids)
            services.endEncoder(pid);
    }

    RestoredJobs restored = restoreJobs(read.rows, read.encoderPids);
    for (const QString &source : std::as_const(restored.missingSources))
        services.log(QStringLiteral("Not restored, its source is gone: %1").arg(QDir::toNativeSeparators(source)));
    if (!restored.rows.empty())
        services.appendRows(std::move(restored.rows));
    journal.keepIn(path);
}

} // namespace qeromux
