#include "destination/destinationfolder.h"

#include "platform/paths.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace qeromux {

using platform::joinPath;

QString resolveTypedDestination(const QString &text, const QString &defaultOutputDir, const QString &homeDir)
{
    if (text.startsWith(QLatin1Char('/')))
        return text;
    if (text == QLatin1String("~"))
        return homeDir;
    if (text.startsWith(QLatin1String("~/")))
        return joinPath(homeDir, text.mid(2));
    return joinPath(defaultOutputDir, text);
}

bool isExistingFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString ensureDestinationFolder(const QString &text, const QString &defaultDestination, const QString &defaultOutputDir)
{
    if (isExistingFolder(text))
        return text;
    if (QDir::cleanPath(text) == QDir::cleanPath(defaultDestination)) {
        QDir().mkdir(text);
        if (isExistingFolder(text))
            return text;
    }
    return defaultOutputDir;
}

QString outputPathFor(const QString &folder, const QString &name, const QString &ext)
{
    QString path = joinPath(folder, name);
    while (QFileInfo::exists(path)) {
        path.insert(path.size() - ext.size(), QStringLiteral("(new)"));
        QThread::msleep(10);
    }
    return path;
}

QString outputNameFor(const QString &sourceFileName, const QString &ext)
{
    const qsizetype dot = sourceFileName.lastIndexOf(QLatin1Char('.'));
    return (dot > 0 ? sourceFileName.left(dot) : sourceFileName) + ext;
}

void applyFolderToJobs(JobListModel &jobs, const QList<int> &rows, const QString &folder)
{
    for (const int row : rows)
        jobs.record(row).destPath = joinPath(folder, jobs.row(row).destination);
}

} // namespace qeromux
