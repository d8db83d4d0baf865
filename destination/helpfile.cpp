/*
 * Picks the help document from a directory listing sorted by name, so the same one of several is
 * found each time, and tests for the HTML page only when the listing is empty.
 */
#include "destination/helpfile.h"

#include <QDir>
#include <QFileInfo>

namespace qeromux {

QString findHelpFile(const QString &appDir)
{
    const QDir dir(appDir);
    const QStringList chm = dir.entryList({QStringLiteral("*.chm")}, QDir::Files | QDir::Hidden | QDir::System,
                                          QDir::Name);
    if (!chm.isEmpty())
        return dir.filePath(chm.first());
    const QString html = dir.filePath(QStringLiteral("help/index.html"));
    return QFileInfo(html).isFile() ? html : QString();
}

} // namespace qeromux
