#pragma once

#include "jobs/joblistmodel.h"

class QItemSelectionModel;
class QWidget;

namespace qeromux {

class Prompts;

// The job an edit dialog works on: the current job, the only row being selected
// first when nothing is. With no such job the user is told "First select a file
// in the filelist!" and -1 comes back.
int jobToEdit(QItemSelectionModel &selection, Prompts &prompts, QWidget *owner);

// The job an edit dialog changes: as jobToEdit, but a job being converted is
// refused with the notice that says why.
int jobToChange(QItemSelectionModel &selection, const JobListModel &jobs, Prompts &prompts, QWidget *owner);

void showLockedJobNotice(Prompts &prompts, QWidget *owner);

// Stores what a dialog's OK gave into the job of row, unless the job began to
// convert while the dialog was open: then the user is told it stays as it was.
template<typename Edit>
void storeIntoJob(JobListModel &jobs, int row, Prompts &prompts, QWidget *owner, Edit &&edit)
{
    if (row < jobs.count() && !jobs.updateRecord(row, std::forward<Edit>(edit)))
        showLockedJobNotice(prompts, owner);
}


} // namespace qeromux
