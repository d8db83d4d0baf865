/*
 * Decides whether a finished run deserves a desktop notice and words that notice from the run's
 * tally, keeping no state of its own.
 */
#include "convert/runnotice.h"

namespace qeromux {

bool wantsRunNotice(int afterDoneIndex, const RunTally &tally)
{
    return (afterDoneIndex == 0 || afterDoneIndex == 1) && tally.converted + tally.failed > 0;
}

QString runNoticeSummary()
{
    return QStringLiteral("Conversion finished");
}

QString runNoticeBody(const RunTally &tally)
{
    const QString files = tally.converted == 1 ? QStringLiteral("1 file converted")
                                               : QStringLiteral("%1 files converted").arg(tally.converted);
    return files + QStringLiteral(", %1 failed.").arg(tally.failed);
}

QStringList runNoticeActions()
{
    // A flat list of id and label in turn; "default" is the id that desktop notifications reserve
    // for a click.
    return {openFolderAction, QStringLiteral("Open Folder"), QStringLiteral("default"), QStringLiteral("Open Folder")};
}

} // namespace qeromux
