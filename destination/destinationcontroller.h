#pragma once

#include "ui/prompts.h"
#include "platform/userfolders.h"
#include "destination/destinationhistory.h"

#include <QAbstractButton>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QObject>
#include <QString>

#include <functional>

namespace qeromux {

class JobListModel;

struct DestinationControls
{
    QWidget *form = nullptr; // owner of the messages and the folder dialog
    QLineEdit *pathdir = nullptr;
    QAbstractButton *browseBtn = nullptr;
    QAbstractButton *OpenBtn = nullptr;
};

struct DestinationServices
{
    Prompts *prompts = nullptr;
    JobListModel *jobs = nullptr;
    QItemSelectionModel *selection = nullptr;
    const UserPaths *paths = nullptr; // set at start
    DestinationHistory *history = nullptr;
    QString homeDir;
    // The general error report around handlers that Qt calls directly.
    std::function<void(const std::function<void()> &)> guard;
    // The desktop opens a folder, or a message names it.
    std::function<bool(const QString &)> openLocalPath;
};

// The destination box with its history, Browse and Open.
class DestinationController : public QObject
{
    Q_OBJECT
public:
    DestinationController(DestinationControls controls, DestinationServices services, QObject *parent = nullptr);

    void pathdirMouseUp();
    void pathdirKeyUp(int key);
    void pathdirKeyPress(); // Enter
    void pathdirExit();
    void browseBtnClick();
    void OpenBtnClick();
    // A folder typed into the box and not yet applied is settled as Enter and
    // then leaving the box would: its question, its messages, the jobs to change.
    void settleTypedDestination();
    // Makes the box hold an existing folder and returns it.
    QString ensureDestinationFolder();
    void applyFolderToJobs();

    const QString &previousDestination() const { return m_previousDestination; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refuseEntry();
    DestinationControls m_controls;
    DestinationServices m_services;
    QString m_previousDestination;
};

} // namespace qeromux
