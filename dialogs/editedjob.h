#pragma once

class QItemSelectionModel;
class QWidget;

namespace qeromux {

class Prompts;

// The job an edit dialog works on: the current job, the only row being selected
// first when nothing is. With no such job the user is told "First select a file
// in the filelist!" and -1 comes back.
int jobToEdit(QItemSelectionModel &selection, Prompts &prompts, QWidget *owner);

} // namespace qeromux
