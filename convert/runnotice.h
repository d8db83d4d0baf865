#pragma once

#include <QString>
#include <QStringList>

namespace qeromux {

// What a run did with the jobs it tried.
struct RunTally
{
    int converted = 0;
    int failed = 0; // ended with an error word, or the encoder could not be started
};

// Where a run stands: the jobs it took, those ended (converted or failed), and
// those whose encoders run now.
struct RunCounts
{
    int queued = 0;
    int done = 0;
    int working = 0;
};

// The desktop notice at the end of a run: after "No Action" (0) and "Browse
// Output" (1), when the run tried at least one job; the power actions end the
// program and a run that tried nothing has nothing to tell.
bool wantsRunNotice(int afterDoneIndex, const RunTally &tally);

QString runNoticeSummary();
QString runNoticeBody(const RunTally &tally);

// The notice's actions: opening the destination folder, by its button and by a
// click on the notice itself.
inline const QString openFolderAction = QStringLiteral("open-folder");
QStringList runNoticeActions();

} // namespace qeromux
