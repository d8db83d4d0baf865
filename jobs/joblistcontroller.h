#pragma once

#include "ui/prompts.h"
#include "platform/userfolders.h"
#include "jobs/sourcequeue.h"
#include "profiles/profileaccess.h"

#include <QObject>
#include <QStringList>

#include <functional>

class QComboBox;
class QTimer;
class QWidget;

namespace qeromux {

class JobListModel;
class JobListView;

// The controls that adding sources reads and drives.
struct JobListControllerControls
{
    QWidget *form = nullptr; // owner of the messages and the Add dialog
    JobListView *listview = nullptr;
    QWidget *listPanel = nullptr; // takes drops like the list
    QComboBox *profileBox = nullptr;
    QComboBox *VQualityBtn = nullptr;
    QComboBox *AQualityBtn = nullptr;
    // Enabled by the first row of an empty list.
    QWidget *trimBtn = nullptr;
    QWidget *CropBtn = nullptr;
    QWidget *effectBtn = nullptr;
    QWidget *previewBtn = nullptr;
    QWidget *startButton = nullptr;
};

// What adding sources asks of the rest of the program.
struct JobListControllerServices
{
    JobListModel *jobs = nullptr;
    const UserPaths *paths = nullptr; // set at start, read at each add
    Prompts *prompts = nullptr;
    // The general error report around handlers that Qt calls directly.
    std::function<void(const std::function<void()> &)> guard;
    std::function<int()> profilePosition; // of the profile shown
    std::function<ProfileFiles()> profileFiles;
    std::function<QString()> destinationFolder; // makes the box hold an existing folder
    std::function<SourceDialogPlace()> addDialogPlace; // where the Add dialog opens
    std::function<int()> jobsAtOnce; // probes at once, as the run's encoders
};

// Adding sources to the job list (the Add button and drops on the list or the
// panel behind it) and the rules that show the list and enable the job buttons.
class JobListController : public QObject
{
    Q_OBJECT
public:
    JobListController(JobListControllerControls controls, JobListControllerServices services, QObject *parent = nullptr);

    void addButtonClick();
    void dropFiles(const QStringList &files);
    // Puts back rows of an earlier list (a restore after a crash), as an add does.
    void appendRows(std::vector<JobRow> rows);
    // Shows the list while it holds a row, hides it otherwise.
    void updateListVisibility();
    // True while chosen files are still being probed or added.
    bool isAdding() const;
    // Runs start now when no file is being read; otherwise asks whether to start with
    // the rows already added or once the last file is read.
    void startWhenRead(std::function<void()> start);

signals:
    // The status line while files are read; empty when it tells the list again.
    void readingStatus(const QString &text);
    // A line for the log window (the probe's report of a source).
    void logLine(const QString &text);
    // The Add dialog was accepted where it was left.
    void addDialogPlaceKept(const SourceDialogPlace &place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AddContext addContext() const;
    void addFiles(const QStringList &files, std::function<void(bool completed)> done);
    void rowAdded();
    void readingEnded(const QList<AddFailure> &failures);

    JobListControllerControls m_controls;
    JobListControllerServices m_services;
    SourceQueue *m_sources = nullptr;
    std::function<void()> m_startWhenRead; // a START that waits for the last file
};

} // namespace qeromux
