/*
 * Finds the row an edit dialog may work on and tells the user when there is none, so a caller only
 * has to test for a negative row.
 */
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

int jobToChange(QItemSelectionModel &selection, const JobListModel &jobs, Prompts &prompts, QWidget *owner)
{
    const int row = jobToEdit(selection, prompts, owner);
    // The sign is tested first, so isLocked is not asked about row -1.
    if (row >= 0 && jobs.isLocked(row)) {
        showLockedJobNotice(prompts, owner);
        return -1;
    }
    return row;
}

void showLockedJobNotice(Prompts &prompts, QWidget *owner)
{
    prompts.notice(owner, lockedJobNotice());
}

} // namespace qeromux
