/*
 * Holds the job list's rows in m_rows and serves them to Qt views as a flat table, one row per
 * job. Changes of rows go through Qt's begin and end calls, so views and persistent indexes follow
 * a job as it moves. Cell edits change a row first and then emit dataChanged for the cells it
 * shows. A locked row can be moved but not removed or renamed through setDestination. The free
 * functions at the end turn a view's selection into the row numbers an operation works on.
 */
#include "jobs/joblistmodel.h"

#include "jobs/jobedits.h"
#include "tools/timecode.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace qeromux {

// A negative timeLeft means no estimate, so the status then stands alone even while converting.
QString statusCellText(const JobRow &job)
{
    if (!job.status.isConverting() || job.timeLeft < 0)
        return job.status.text();
    return job.status.text() + QLatin1Char(' ') + timeLeftText(job.timeLeft);
}

int JobListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

int JobListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JobListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const JobRow &job = row(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == SourceColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role == Qt::ToolTipRole && index.column() == SourceColumn) {
        const QString edits = jobEditsText(job.record, job.tracks);
        return edits.isEmpty() ? job.record.sourcePath : job.record.sourcePath + QLatin1Char('\n') + edits;
    }
    if (role == Qt::ToolTipRole && index.column() == DurationColumn)
        return QStringLiteral("Source length: ") + job.duration;
    if (role == Qt::ToolTipRole && index.column() == DestinationColumn) // the folder, which the cell leaves out
        return QDir::toNativeSeparators(QFileInfo(job.record.destPath).absolutePath());
    // Alignment and tooltips are answered above; a role let past here would get the cell's text as
    // its value.
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case SourceColumn:
        return job.caption;
    case FileSizeColumn:
        return job.fileSize;
    case DurationColumn:
        // The cell shows the length worked out from the record, while the tooltip gives the
        // source's own length.
        return convertedLengthText(job.record);
    case DestinationColumn:
        return job.destination;
    case StatusColumn:
        return statusCellText(job);
    default:
        return {};
    }
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::TextAlignmentRole)
        return section == SourceColumn ? QVariant(Qt::AlignLeft | Qt::AlignVCenter) : QVariant(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    // Indexed by section, so the order must match the Column values.
    static const char *const headers[] = {"Source", "File Size", "Duration", "Destination", "Status"};
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(headers[section]) : QVariant();
}

int JobListModel::append(JobRow job)
{
    const int at = count();
    beginInsertRows({}, at, at);
    m_rows.push_back(std::move(job));
    endInsertRows();
    return at;
}

void JobListModel::cellChanged(int i, Column column)
{
    const QModelIndex cell = index(i, column);
    emit dataChanged(cell, cell, {Qt::DisplayRole});
}

// An edit can alter both the Source tooltip and the converted length, so the whole span from
// Source to Duration is announced.
void JobListModel::editsShown(int i)
{
    emit dataChanged(index(i, SourceColumn), index(i, DurationColumn), {Qt::DisplayRole, Qt::ToolTipRole});
}

void JobListModel::setStatus(int i, JobStatus status, qint64 timeLeft)
{
    JobRow &job = m_rows.at(static_cast<size_t>(i));
    job.status = status;
    // Dropping the estimate here keeps an old time from reappearing when the row converts again.
    job.timeLeft = status.isConverting() ? timeLeft : -1;
    cellChanged(i, StatusColumn);
}

// Changes the cell's text only; the record's destPath is the caller's to update, as listEditExit
// does once the name is settled.
void JobListModel::setDestination(int i, const QString &fileName)
{
    JobRow &job = m_rows.at(static_cast<size_t>(i));
    if (job.locked)
        return;
    job.destination = fileName;
    cellChanged(i, DestinationColumn);
}

void JobListModel::setLocked(int i, bool locked)
{
    m_rows.at(static_cast<size_t>(i)).locked = locked;
}

// Unlike setDestination this ignores the lock. Path, written output and cell change together:
// "/out/a.mp4" shows as "a.mp4".
void JobListModel::setOutputPath(int i, const QString &path)
{
    JobRow &job = m_rows.at(static_cast<size_t>(i));
    job.record.destPath = path;
    job.written = path;
    job.destination = QFileInfo(path).fileName();
    cellChanged(i, DestinationColumn);
    emit recordChanged(i);
}

void JobListModel::forgetWrittenOutput(int i)
{
    m_rows.at(static_cast<size_t>(i)).written.clear();
}

bool JobListModel::holdsOutput(const QString &path, int exceptRow) const
{
    // Cleaned paths are compared as text, so "/out/./a.mp4" matches "/out/a.mp4". The files need
    // not exist.
    const QString clean = QDir::cleanPath(path);
    for (int i = 0; i < count(); ++i) {
        if (i != exceptRow && QDir::cleanPath(record(i).destPath) == clean)
            return true;
    }
    return false;
}

bool JobListModel::moveJob(int from, int to)
{
    if (from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    // Qt counts the destination before the move for downward moves.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // With rows A B C, moving 1 to 2 announces 3 to Qt; the erase leaves A C, and inserting at 2
    // gives A C B. After the erase, to is already the final position.
    JobRow moved = std::move(m_rows[static_cast<size_t>(from)]);
    m_rows.erase(m_rows.begin() + from);
    m_rows.insert(m_rows.begin() + to, std::move(moved));
    endMoveRows();
    return true;
}

// The row number must be valid; removeJobs checks it before calling.
bool JobListModel::removeJob(int i)
{
    if (isLocked(i))
        return false;
    beginRemoveRows({}, i, i);
    m_rows.erase(m_rows.begin() + i);
    endRemoveRows();
    return true;
}

void JobListModel::removeJobs(QList<int> rows)
{
    // From the bottom up, so the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    // Sorting puts duplicates side by side. For 3, 1, 3 the order is 3, 3, 1, and without this
    // check the second 3 would remove the row that had moved up into that place.
    int last = -1;
    for (const int i : rows) {
        if (i == last || i < 0 || i >= count())
            continue;
        removeJob(i);
        last = i;
    }
}

void JobListModel::clear()
{
    // A reset would drop the selection and persistent indexes of rows that stay, so with a locked
    // row present the others are removed singly.
    if (std::any_of(m_rows.begin(), m_rows.end(), [](const JobRow &job) { return job.locked; })) {
        QList<int> all;
        for (int i = 0; i < count(); ++i)
            all << i;
        removeJobs(all);
        return;
    }
    beginResetModel();
    m_rows.clear();
    endResetModel();
}

QList<int> selectedRows(const QItemSelectionModel &selection)
{
    QList<int> rows;
    const QModelIndexList indexes = selection.selectedRows();
    for (const QModelIndex &index : indexes)
        rows << index.row();
    // Qt promises no order here; callers take the first entry as the topmost row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A lone row counts as chosen without a click, and is selected so that the view shows what is
// changed.
QList<int> jobsToChange(QItemSelectionModel &selection)
{
    QList<int> rows = selectedRows(selection);
    const QAbstractItemModel *model = selection.model();
    if (rows.isEmpty() && model && model->rowCount() == 1) {
        selection.select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        rows << 0;
    }
    return rows;
}

QList<int> jobsNotConverted(const JobListModel &jobs)
{
    QList<int> rows;
    for (int i = 0; i < jobs.count(); ++i) {
        if (!jobs.row(i).status.isDone() && !jobs.isLocked(i))
            rows << i;
    }
    return rows;
}

// A selection, or a list of at most one row, is used without asking. With nothing selected among
// five rows, one done and another locked, askWholeList gets 3. An empty result means nothing to
// change or a refusal.
QList<int> jobsForChoice(const JobListModel &jobs, QItemSelectionModel &selection,
                         const std::function<bool(int)> &askWholeList)
{
    if (!selectedRows(selection).isEmpty() || jobs.count() <= 1)
        return jobsToChange(selection);
    const QList<int> rows = jobsNotConverted(jobs);
    if (rows.isEmpty() || !askWholeList(int(rows.size())))
        return {};
    return rows;
}

int currentJob(QItemSelectionModel &selection)
{
    const QList<int> rows = jobsToChange(selection);
    return rows.isEmpty() ? -1 : rows.first();
}

bool allLocked(const JobListModel &jobs, const QList<int> &rows)
{
    // all_of is true for an empty list, hence the separate check.
    return !rows.isEmpty() && std::all_of(rows.begin(), rows.end(), [&jobs](int row) { return jobs.isLocked(row); });
}

QString lockedJobNotice()
{
    return QStringLiteral("This job is being converted. It can be changed once it has finished, or after the run "
                          "has been stopped.");
}

} // namespace qeromux
