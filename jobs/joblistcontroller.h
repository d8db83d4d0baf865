#pragma once

#include "jobs/sourcequeue.h"

#include <QObject>
#include <QStringList>

namespace qeromux {

class TForm1;

// Adding sources to the job list (the Add button and drops on the list or the
// panel behind it) and the rules that show the list and enable the job buttons.
class JobListController : public QObject
{
    Q_OBJECT
public:
    explicit JobListController(TForm1 &form);

    void addButtonClick();
    void dropFiles(const QStringList &files);
    // Puts back rows of an earlier list (a restore after a crash), as an add does.
    void appendRows(std::vector<JobRow> rows);
    // Shows the list while it holds a row, hides it otherwise.
    void updateListVisibility();
    // True while chosen files are still being probed or added.
    bool isAdding() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    AddContext addContext() const;
    void addFiles(const QStringList &files, std::function<void(bool completed)> done);
    void rowAdded();

    TForm1 &m_form;
    SourceQueue *m_sources = nullptr;
};

} // namespace qeromux
