#pragma once

#include "jobs/jobjournal.h"

#include <functional>

class QWidget;

namespace qeromux {

class Prompts;

// What the restore at start needs from the program.
struct JournalRestoreServices
{
    Prompts *prompts = nullptr;
    QWidget *form = nullptr; // the questions are placed over it
    std::function<void(const QString &)> log;
    // Ends an encoder the copy that died left running, if it still runs our vidmill.
    std::function<void(qint64 pid)> endEncoder;
    std::function<void(std::vector<JobRow>)> appendRows; // as an add does, with its button rules
};

// At start: a journal left by a copy that did not end cleanly is offered back
// once ("Restore its N jobs?", Yes the default); told No, it is kept as the old
// journal and the user hears where. One that cannot be read is kept as the
// damaged journal and its whole job records are offered instead. Afterwards the
// journal keeps the list in that file.
void restoreJobListAtStart(JobJournal &journal, const QString &path, const JournalRestoreServices &services);

} // namespace qeromux
