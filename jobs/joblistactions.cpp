#include "jobs/joblistactions.h"

#include "destination/destinationfolder.h"
#include "jobs/joblistview.h"
#include "jobs/outputrename.h"
#include "preview/previewcontrol.h"
#include "profiles/profilebox.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSlider>

namespace qeromux {

namespace {

// The folder part of a path with its trailing separator; empty when it has none.
QString folderPartOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The level of a job's bit rate against the profile's Normal rate, selected by code.
void selectLevel(QComboBox *box, const QString &bitRate, const QString &normal)
{
    const QString level = qualityForBitRate(bitRate, normal);
    const QSignalBlocker quiet(box);
    box->setCurrentIndex(box->findText(level));
}

} // namespace

JobListActions::JobListActions(JobListModel &jobs, const JobListControls &controls, PreviewControl &preview,
                               JobListServices services, QObject *parent)
    : QObject(parent), m_jobs(jobs), m_controls(controls), m_preview(preview), m_services(std::move(services))
{
    m_controls.listEdit->installEventFilter(this);
    // Image buttons take no focus, so a press on one would leave the edit open:
    // every press in the window is looked at before its control handles it.
    qApp->installEventFilter(this);
}

bool JobListActions::pressEndsEdit(QObject *watched) const
{
    if (!m_editing || !watched->isWidgetType())
        return false;
    const auto *pressed = static_cast<QWidget *>(watched);
    const QLineEdit *edit = m_controls.listEdit;
    return pressed != edit && !edit->isAncestorOf(pressed) && pressed->window() == edit->window();
}

bool JobListActions::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && pressEndsEdit(watched)) {
        m_boxOnExit = false;
        emit editFocusLost();
        // A box put up by the end of the edit took the release; the press goes no further.
        return m_boxOnExit;
    }
    if (watched == m_controls.listEdit && event->type() == QEvent::KeyPress && m_editing
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Escape gives up what was typed: the old name, and the edit ends as on Enter.
        m_controls.listEdit->setText(m_nameBeforeEdit);
        listEditKeyPress();
        return true;
    }
    if (watched == m_controls.listEdit && event->type() == QEvent::FocusOut && m_editing) {
        // A message box or a menu taking the focus for a moment ends no edit.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            emit editFocusLost();
    }
    return QObject::eventFilter(watched, event);
}

int JobListActions::editRow() const
{
    return m_editRow.isValid() ? m_editRow.row() : -1;
}

void JobListActions::listviewMouseDown(Qt::MouseButton, QPoint position)
{
    // The edit ends before the press is looked at, even when no focus change ended it.
    if (m_editing)
        listEditExit();
    JobListView *view = m_controls.listview;
    const QModelIndex at = view->indexAt(position);
    m_editRow = at.isValid() ? QPersistentModelIndex(m_jobs.index(at.row(), 0)) : QPersistentModelIndex();
    if (!at.isValid()) {
        m_controls.listEdit->hide();
        if (!m_preview.hasPlayer())
            m_controls.videoNamelabel->setText(QStringLiteral("Preview the source file"));
        return;
    }
    const QHeaderView *header = view->header();
    const int x0 = header->sectionViewportPosition(JobListModel::SourceColumn)
                 + header->sectionSize(JobListModel::SourceColumn) + header->sectionSize(JobListModel::FileSizeColumn)
                 + header->sectionSize(JobListModel::DurationColumn);
    // Both edges of the Destination cell belong to the row, not to the editor.
    if (x0 < position.x() && position.x() < x0 + header->sectionSize(JobListModel::DestinationColumn)) {
        if (m_jobs.isLocked(at.row())) {
            m_services.notice(lockedJobNotice());
            return;
        }
        startEditing(x0);
        return;
    }
    showJob(at.row());
}

void JobListActions::showJob(int row)
{
    m_controls.listEdit->hide();
    m_preview.stopPreview();
    m_controls.TrackBar1->setEnabled(true);
    m_controls.previewBtn->setEnabled(true);
    const TStartRecord &job = m_jobs.record(row);
    m_preview.loadPreviewSource(job); // a length that is no time text ends the step here
    {
        const QSignalBlocker quiet(m_controls.pathdir);
        m_controls.pathdir->setText(folderPartOf(job.destPath));
    }
    ProfileBox *profileBox = m_controls.profileBox;
    {
        const QSignalBlocker quiet(profileBox);
        profileBox->showPosition(profilePosition(profileBox->profileNames(), job.profileName));
    }
    const ProfileFiles files = m_services.profileFiles();
    const int position = profileBox->positionShown();
    const QString name = profileBox->currentText(); // empty without a selection: the defaults count
    selectLevel(m_controls.VQualityBtn, job.videoBitRate,
                readProfileValue(position, name, profilekey::videoBitRateNormal, profiledefault::videoBitRate, files));
    selectLevel(m_controls.AQualityBtn, job.audioBitRate,
                readProfileValue(position, name, profilekey::audioBitRateNormal, profiledefault::audioBitRate, files));
    m_preview.setSnapshotDir(m_controls.pathdir->text());
    const QSignalBlocker quiet(m_controls.TrackBar1);
    m_controls.TrackBar1->setValue(0);
}

void JobListActions::mUpBtnClick()
{
    moveJob(selectedRows(*m_controls.listview->selectionModel()).value(0, -1), true, true);
}

void JobListActions::mDownBtnClick()
{
    moveJob(selectedRows(*m_controls.listview->selectionModel()).value(0, -1), false, true);
}

void JobListActions::moveJob(int row, bool up, bool focus)
{
    if (m_editing)
        listEditExit();
    if (row < 0 || row >= m_jobs.count() || (up && row == 0) || (!up && row == m_jobs.count() - 1))
        return;
    if (editRow() == row)
        forgetEditRow();
    JobListView *view = m_controls.listview;
    const int to = up ? row - 1 : row + 1;
    {
        view->setUpdatesEnabled(false);
        const auto resume = qScopeGuard([view] { view->setUpdatesEnabled(true); });
        // The model moves the row with its record; the selection of every row moves along.
        m_jobs.moveJob(row, to);
        view->selectionModel()->select(m_jobs.index(to, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    if (focus)
        view->setFocus();
    view->scrollTo(m_jobs.index(to, 0), QAbstractItemView::EnsureVisible);
}

void JobListActions::delBtnClick()
{
    if (m_editing)
        listEditExit();
    m_jobs.removeJobs(selectedRows(*m_controls.listview->selectionModel()));
    m_preview.resetPreview();
    if (m_jobs.count() == 0) {
        for (QWidget *button : std::as_const(m_controls.jobButtons))
            button->setEnabled(false);
        m_controls.listview->hide();
    }
}

void JobListActions::clearBtnClick()
{
    if (m_editing)
        listEditExit();
    m_jobs.clear();
    m_preview.resetPreview();
    if (m_jobs.count() > 0)
        return; // rows being converted stay
    for (QWidget *button : std::as_const(m_controls.jobButtons))
        button->setEnabled(false);
    m_controls.listview->hide();
}

void JobListActions::startEditing(int destinationLeft)
{
    const int row = editRow();
    JobListView *view = m_controls.listview;
    QLineEdit *edit = m_controls.listEdit;
    if (edit->parentWidget() != view->viewport())
        edit->setParent(view->viewport());
    const QRect cell = view->visualRect(m_jobs.index(row, JobListModel::DestinationColumn));
    edit->setGeometry(destinationLeft - 1, cell.top() - 1, view->header()->sectionSize(JobListModel::DestinationColumn),
                      cell.height() + 2);
    edit->raise();
    m_nameBeforeEdit = m_jobs.row(row).destination;
    edit->setText(m_nameBeforeEdit);
    edit->show();
    m_editing = true;
    edit->setFocus(Qt::MouseFocusReason);
}

void JobListActions::listEditChange()
{
    const int row = editRow();
    if (row >= 0)
        m_jobs.setDestination(row, m_controls.listEdit->text());
}

void JobListActions::listEditKeyPress()
{
    const int row = editRow();
    if (row >= 0) {
        m_controls.listview->selectionModel()->select(m_jobs.index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_controls.listview->setFocus(Qt::OtherFocusReason);
    // The focus change ends the edit; where the window has no focus to move, end it here.
    if (m_editing)
        listEditExit();
}

void JobListActions::listEditExit()
{
    if (!m_editing)
        return;
    m_editing = false;
    QLineEdit *edit = m_controls.listEdit;
    edit->hide();
    const int row = editRow();
    if (row < 0)
        return;
    const QString folder = m_controls.pathdir->text();
    const QString typed = edit->text();
    const QString outExt = m_jobs.record(row).outExt;
    const QString completed = completeOutputName(typed, m_jobs.row(row).caption, outExt);
    if (completed == m_nameBeforeEdit && joined(folder, completed) == m_jobs.record(row).destPath) {
        // The same output as before: a file there is this job's own, nothing to ask.
        edit->setText(completed);
        m_controls.OpenBtn->setFocus(Qt::OtherFocusReason);
        return;
    }
    const QString refusal = outputNameRefusal(typed, completed, folder);
    if (!refusal.isEmpty()) {
        edit->setText(m_nameBeforeEdit); // the cell follows
        m_boxOnExit = true;
        m_services.notice(refusal);
    } else {
        const QString name = settleNameClash(
            folder, completed, outExt, [this] {
                m_boxOnExit = true;
                return m_services.askYesNo(QStringLiteral("File exists,rewrite?"));
            },
            m_services.discardFile, [this, row](const QString &path) { return m_jobs.holdsOutput(path, row); });
        edit->setText(name);
        const int rowNow = editRow(); // the same row, looked up again after the question
        if (rowNow >= 0) {
            m_jobs.setDestination(rowNow, name);
            m_jobs.updateRecord(rowNow, [&](TStartRecord &record) { record.destPath = joined(folder, name); });
        }
    }
    m_controls.OpenBtn->setFocus(Qt::OtherFocusReason);
}

} // namespace qeromux
