#pragma once

#include "jobs/jobstatus.h"
#include "jobs/startrecord.h"

#include <QAbstractTableModel>
#include <QItemSelectionModel>

#include <vector>

namespace qeromux {

// One row of the job list: its cells and the record it owns.
struct JobRow
{
    QString caption;     // file name of the source
    QString fileSize;    // "File Size" cell
    QString duration;    // "Duration" cell, as added
    QString destination; // file name of destPath
    JobStatus status;    // shown as the "Status" cell
    TStartRecord record;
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
    // journal) that it changed; the only way to change a record in place.
    template<typename Edit>
    void updateRecord(int i, Edit &&edit)
    {
        edit(m_rows.at(static_cast<size_t>(i)).record);
        emit recordChanged(i);
    }

    int append(JobRow row);
    void setStatus(int i, JobStatus status);
    void setDestination(int i, const QString &fileName);
    // Moves a row with its record; false when 'to' lies outside the list.
    bool moveJob(int from, int to);
    void removeJob(int i);
    // Removes the given rows with their records, in any order; repeated or
    // out-of-range rows are passed over.
    void removeJobs(QList<int> rows);
    void clear();
signals:
    void recordChanged(int row);

private:
    void cellChanged(int i, Column column);
    std::vector<JobRow> m_rows;
};

// The selected rows in list order.
QList<int> selectedRows(const QItemSelectionModel &selection);

// The jobs to change: the selected rows in list order; with none selected and
// exactly one row, that row is selected first and is the one job.
QList<int> jobsToChange(QItemSelectionModel &selection);

// The current job: the first selected row after the same refinement; -1 for none.
int currentJob(QItemSelectionModel &selection);

} // namespace qeromux
