#pragma once

#include "jobs/joblistmodel.h"
#include "tools/savefile.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <vector>

namespace qeromux {

// The job list written down, so that a list the user spent time on survives a
// crash of the program or of the machine. One file in the profile folder.
QString journalPath(const QString &profileDir);
// Where a journal goes that the user chose not to restore, and one that cannot
// be read: beside it, one generation each.
QString oldJournalPath(const QString &path);
QString damagedJournalPath(const QString &path);

// The rows with their cells, records and statuses as the journal's text, and
// the processes of the encoders converting them.
QByteArray journalText(const JobListModel &jobs, const QList<qint64> &encoderPids = {});

// What the user is told when the journal cannot be written, with the system's reason.
QString journalWriteFailedText(const QString &error);

struct JournalRead
{
    std::vector<JobRow> rows;
    QList<qint64> encoderPids;
    QString problem; // empty when the text is a journal of ours; else why it is not
};

// Reads a journal's text. A damaged or foreign text gives no rows and a problem.
JournalRead readJournal(const QByteArray &text);

// The whole job records of a journal of ours that cannot be read as a whole (cut
// short, a line garbled): each job stands on a line of its own, so every line
// that still reads is a job; the rest are lost. A text that does not begin as
// a journal of ours gives nothing.
JournalRead salvageJournal(const QByteArray &text);

struct RestoredJobs
{
    std::vector<JobRow> rows;
    QStringList missingSources; // sources of the rows left out
};

// The rows to put back after a crash: a row whose source is gone is left out; a
// row that was converting is "100%" when the file its encoder reported complete
// stands (the encoder renames its output into place only when it is complete),
// else "ready", and what the encoders of encoderPids left unfinished of its
// output is removed (they have been ended by then).
RestoredJobs restoreJobs(std::vector<JobRow> rows, const QList<qint64> &encoderPids = {});

// Keeps the journal of a job list: every change of the list (rows added, moved,
// removed, cleared, a cell or a record changed) is written atomically once
// control returns to the event loop, so a burst of changes costs one write.
// Progress percentages alone are not written: a restore treats every converting
// row alike. An empty list has no journal.
class JobJournal : public QObject
{
    Q_OBJECT
public:
    explicit JobJournal(JobListModel &jobs, QObject *parent = nullptr);

    // From now on the list is kept in this file; the list as it is now is written at once.
    void keepIn(const QString &path);
    // Writes a change that is waiting, now.
    void flush();
    // A clean end: nothing more is written and the file is removed.
    void discard();

    // The encoders now converting rows, so that a restore can end them when the
    // program died under them.
    void setEncoderProcesses(const QList<qint64> &pids);

    const QString &path() const { return m_path; }
    // Writes the list now, whether it changed or not.
    WriteResult write();

signals:
    // A write failed; said once until a write succeeds again.
    void writeFailed(const QString &message);
    // A write succeeded after writeFailed.
    void writeRecovered();

private:
    void changed();
    void statusChanged(const QModelIndex &from, const QModelIndex &to, const QList<int> &roles);

    JobListModel &m_jobs;
    QString m_path;
    QTimer m_pending;
    bool m_failing = false;
    QList<qint64> m_encoderPids;
};

} // namespace qeromux
