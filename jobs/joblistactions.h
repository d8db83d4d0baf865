#pragma once

#include "jobs/joblistmodel.h"
#include "profiles/profileaccess.h"

#include <QList>
#include <QObject>
#include <QPersistentModelIndex>
#include <QPoint>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;

namespace qeromux {

class JobListView;
class ProfileBox;
class PreviewControl;

// The controls the job list's own operations drive.
struct JobListControls
{
    JobListView *listview = nullptr;
    QLineEdit *listEdit = nullptr;
    QLabel *videoNamelabel = nullptr;
    QSlider *TrackBar1 = nullptr;
    QWidget *previewBtn = nullptr;
    QLineEdit *pathdir = nullptr;
    ProfileBox *profileBox = nullptr;
    QComboBox *VQualityBtn = nullptr;
    QComboBox *AQualityBtn = nullptr;
    QWidget *OpenBtn = nullptr;
    // Disabled when the list becomes empty: startButton, trimBtn, CropBtn, effectBtn.
    QList<QWidget *> jobButtons;
};

// What those operations ask of the rest of the program.
struct JobListServices
{
    std::function<bool(const QString &)> askYesNo; // true only for Yes
    std::function<void(const QString &)> notice;
    std::function<bool(const QString &)> discardFile; // the file goes to the trash, or is deleted
    std::function<ProfileFiles()> profileFiles;
};

// A press on the job list shows its job or opens the editor of its output name;
// Move Up, MoveDown, Remove and Clear; renaming a job's output in its cell.
class JobListActions : public QObject
{
    Q_OBJECT
public:
    JobListActions(JobListModel &jobs, const JobListControls &controls, PreviewControl &preview,
                   JobListServices services, QObject *parent = nullptr);

    void listviewMouseDown(Qt::MouseButton button, QPoint position);
    void mUpBtnClick();
    void mDownBtnClick();
    void delBtnClick();
    void clearBtnClick();
    // Moves row one place up or down with its record; -1 or an end row stays.
    void moveJob(int row, bool up, bool focus);

    void listEditChange();
    void listEditKeyPress(); // Enter
    void listEditExit();

    // The row under the last press; -1 when none or when that row was moved or removed.
    int editRow() const;
    bool isEditing() const { return m_editing; }

signals:
    // listEdit lost the focus to another control of the window: the edit ends.
    void editFocusLost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A press on another control of the window while a name is edited.
    bool pressEndsEdit(QObject *watched) const;
    void startEditing(int destinationLeft);
    void showJob(int row);
    void forgetEditRow() { m_editRow = QPersistentModelIndex(); }

    JobListModel &m_jobs;
    JobListControls m_controls;
    PreviewControl &m_preview;
    JobListServices m_services;
    QPersistentModelIndex m_editRow;
    QString m_nameBeforeEdit;
    bool m_editing = false;
    bool m_boxOnExit = false; // the last end of an edit put up a question or a notice
};

} // namespace qeromux
