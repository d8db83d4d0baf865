#pragma once

#include "jobs/jobstatus.h"
#include "jobs/sourcetracks.h"
#include "jobs/startrecord.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>

#include <functional>
#include <vector>

namespace qeromux {

// One row of the job list: its cells and the record it owns.
struct JobRow
{
    QString caption;     // file name of the source
    QString fileSize;    // "File Size" cell
    QString duration;    // the source's length as added; the cell shows the length converted
    QString destination; // file name of destPath
    JobStatus status;    // shown as the "Status" cell
    TStartRecord record;
    bool locked = false; // its encoder runs: the record stays as the encoder got it
    // The file its encoder reported complete ("Written to:"), in its last run; empty
    // until then. Only this name proves a conversion finished: another file may
    // have taken the name the job asked for.
    QString written{};
    qint64 timeLeft = -1; // seconds its conversion still needs, shown after its percentage; -1: unknown
    SourceTracks tracks{}; // as the add read them, to name the tracks chosen; empty after a restart
};

// The job list: rows with their records, shown by the list view in five columns.
class JobListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { SourceColumn, FileSizeColumn, DurationColumn, DestinationColumn, StatusColumn, ColumnCount };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    const JobRow &row(int i) const { return m_rows.at(static_cast<size_t>(i)); }
    const TStartRecord &record(int i) const { return m_rows.at(static_cast<size_t>(i)).record; }
    // Edits row i's record through edit(record) and tells the watchers (the
    // journal) that it changed; the only way to change a record in place. A
    // locked row is left as it is and false comes back.
    template<typename Edit>
    bool updateRecord(int i, Edit &&edit)
    {
        JobRow &job = m_rows.at(static_cast<size_t>(i));
        if (job.locked)
            return false;
        edit(job.record);
        emit recordChanged(i);
        editsShown(i);
        return true;
    }

    // A row whose encoder runs is locked: its record, its Destination cell and
    // the row itself stay until the run unlocks it.
    bool isLocked(int i) const { return row(i).locked; }
    void setLocked(int i, bool locked);
    // The output of a running job as its encoder reported it complete, in the
    // record, the Destination cell and written; locked or not.
    void setOutputPath(int i, const QString &path);
    // A job starts converting: no output of this run has been reported yet.
    void forgetWrittenOutput(int i);
    // Whether a row other than exceptRow writes to path.
    bool holdsOutput(const QString &path, int exceptRow = -1) const;

    int append(JobRow row);
    // A converting job's status comes with its time left (-1: not known yet);
    // other statuses have none.
    void setStatus(int i, JobStatus status, qint64 timeLeft = -1);
    // The Destination cell; a locked row keeps its own.
    void setDestination(int i, const QString &fileName);
    // Moves a row with its record; false when 'to' lies outside the list.
    bool moveJob(int from, int to);
    // Removes row i with its record; a locked row stays and false comes back.
    bool removeJob(int i);
    // Removes the given rows with their records, in any order; repeated,
    // out-of-range and locked rows are passed over.
    void removeJobs(QList<int> rows);
    // Removes every row that is not locked; the locked ones stay, in their order.
    void clear();
signals:
    void recordChanged(int row);

private:
    void cellChanged(int i, Column column);
    // The cells that show the record's edits: Duration and the Source's tooltip.
    void editsShown(int i);
    std::vector<JobRow> m_rows;
};

// The Status cell: the status, and a converting job's time left ("45% 0:32").
QString statusCellText(const JobRow &job);

// The selected rows in list order.
QList<int> selectedRows(const QItemSelectionModel &selection);

// The jobs to change: the selected rows in list order; with none selected and
// exactly one row, that row is selected first and is the one job.
QList<int> jobsToChange(QItemSelectionModel &selection);

// The jobs a choice meant for the whole list reaches: those not yet converted and
// not converting now.
QList<int> jobsNotConverted(const JobListModel &jobs);

// The jobs a choice made in a box below the list changes. With several rows and none
// selected the box speaks for the whole list once askWholeList(number of jobs not
// yet converted) agrees; otherwise they are the jobs to change.
QList<int> jobsForChoice(const JobListModel &jobs, QItemSelectionModel &selection,
                         const std::function<bool(int)> &askWholeList);

// The current job: the first selected row after the same refinement; -1 for none.
int currentJob(QItemSelectionModel &selection);

// What the user is told when a job they want to change is being converted.
QString lockedJobNotice();

// Whether some rows are given and every one of them is being converted.
bool allLocked(const JobListModel &jobs, const QList<int> &rows);

} // namespace qeromux
