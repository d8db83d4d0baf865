#include "dialogs/editedjob.h"

#include "ui/prompts.h"
#include "jobs/joblistmodel.h"

namespace qeromux {

int jobToEdit(QItemSelectionModel &selection, Prompts &prompts, QWidget *owner)
{
    const int row = currentJob(selection);
    if (row < 0)
        prompts.notice(owner, QStringLiteral("First select a file in the filelist!"));
    return row;
}

} // namespace qeromux
