#include "jobs/journalrestore.h"

#include "ui/prompts.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace qeromux {

namespace {

// Moves the journal to aside (one generation: an older file there goes first).
// Empty when it went, else why not.
QString moveAside(const QString &path, const QString &aside)
{
    QFile::remove(aside);
    QFile file(path);
    return file.rename(aside) ? QString() : file.errorString();
}

// Where a journal moved aside went, or why it stayed, for the user.
QString keptText(const QString &aside, const QString &failure)
{
    return failure.isEmpty() ? QStringLiteral("It is kept as %1.").arg(QDir::toNativeSeparators(aside))
                             : QStringLiteral("It could not be kept as %1: %2.").arg(QDir::toNativeSeparators(aside), failure);
}

} // namespace

void restoreJobListAtStart(JobJournal &journal, const QString &path, const JournalRestoreServices &services)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) {
        journal.keepIn(path);
        return;
    }
    const QByteArray text = file.readAll();
    file.close();
    JournalRead read = readJournal(text);
    QString damage; // where a journal that cannot be read was kept
    if (!read.problem.isEmpty()) {
        // Never replaced unseen: the list may have cost the user hours.
        const QString aside = damagedJournalPath(path);
        damage = keptText(aside, moveAside(path, aside));
        services.log(QStringLiteral("The job list left in %1 cannot be read as a whole: it is %2. %3")
                         .arg(QDir::toNativeSeparators(path), read.problem, damage));
        read = salvageJournal(text);
        if (read.rows.empty()) {
            services.prompts->notice(
                services.form, QStringLiteral("Qeromux did not close normally, and the job list it left cannot be read. %1").arg(damage));
            journal.keepIn(path);
            return;
        }
    }
    if (read.rows.empty()) {
        journal.keepIn(path);
        return;
    }
    const QString jobs = QString::number(read.rows.size());
    const QString question =
        damage.isEmpty() ? QStringLiteral("Qeromux did not close normally. Restore its %1 jobs?").arg(jobs)
                         : QStringLiteral("Qeromux did not close normally, and the job list it left is damaged. %1 Restore "
                                          "the %2 jobs that can be read?")
                               .arg(damage, jobs);
    // Yes is the default: a Return meant for something else must not drop the list.
    if (!services.prompts->askYesNo(services.form, question, DefaultAnswer::Yes)) {
        if (damage.isEmpty()) {
            const QString aside = oldJournalPath(path);
            const QString kept = QStringLiteral("The jobs were not restored. %1").arg(keptText(aside, moveAside(path, aside)));
            services.log(kept);
            services.prompts->notice(services.form, kept);
        }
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
