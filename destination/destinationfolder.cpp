/*
 * Works out folders and file names for the output: what a typed destination means, which folder to
 * fall back to, and a path that no file and no other job already uses. applyFolderToJobs brings
 * these together, composing a path for a job, testing it through outputPathFor and writing the
 * result into the job list. Questions for the user are only returned as text.
 */
#include "destination/destinationfolder.h"

#include "platform/paths.h"
#include "tools/outputnames.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

namespace qeromux {

using platform::joinPath;

QString joined(const QString &folder, const QString &name)
{
    return joinPath(folder, name);
}

QString withNewMark(const QString &name, const QString &ext)
{
    // A name that does not end with ext (only possible with an empty or odd
    // extension) grows at its end, so every step gives a new name. One grown too
    // long is cut in front of its marks.
    static constexpr QLatin1StringView mark{"(new)"};
    // For "clip(new).mp4" and ".mp4" this is 13 - 4 = 9, so the next name is "clip(new)(new).mp4".
    const qsizetype at = ext.isEmpty() || !name.endsWith(ext) ? name.size() : name.size() - ext.size();
    const QString marked = name.left(at) + mark + name.mid(at);
    return fittedName(marked, marksAt(marked, at + mark.size(), mark));
}

QString resolveTypedDestination(const QString &text, const QString &defaultOutputDir, const QString &homeDir)
{
    if (text.startsWith(QLatin1Char('/')))
        return text;
    if (text == QLatin1String("~"))
        return homeDir;
    if (text.startsWith(QLatin1String("~/")))
        return joinPath(homeDir, text.mid(2));
    // A text such as "~clips" is no home folder and ends up here as an ordinary name.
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
    // Only the default destination is created unasked; cleanPath lets it match despite a trailing
    // slash.
    if (QDir::cleanPath(text) == QDir::cleanPath(defaultDestination)) {
        QDir().mkdir(text);
        if (isExistingFolder(text))
            return text;
    }
    return defaultOutputDir;
}

QString outputPathFor(const QString &folder, const QString &name, const QString &ext, const JobListModel &jobs,
                      int exceptRow)
{
    QString fileName = name;
    // Both tests are needed, since a waiting job may have no file on disk yet. The calling thread
    // sleeps 10 ms for each name refused.
    while (QFileInfo::exists(joined(folder, fileName)) || jobs.holdsOutput(joined(folder, fileName), exceptRow)) {
        fileName = withNewMark(fileName, ext);
        QThread::msleep(10);
    }
    return joined(folder, fileName);
}

QString outputNameFor(const QString &sourceFileName, const QString &ext)
{
    const qsizetype dot = sourceFileName.lastIndexOf(QLatin1Char('.'));
    // "a.b.avi" with ".mp4" gives "a.b.mp4", while ".avi", whose only dot comes first, gives
    // ".avi.mp4".
    return fittedName((dot > 0 ? sourceFileName.left(dot) : sourceFileName) + ext);
}

void applyFolderToJobs(JobListModel &jobs, const QList<int> &rows, const QString &folder)
{
    for (const int row : rows) {
        if (jobs.isLocked(row))
            continue;
        QString path = joinPath(folder, jobs.row(row).destination);
        // A job already writing to this path keeps it; otherwise its own file on disk would force
        // a new name on it.
        if (QDir::cleanPath(path) != QDir::cleanPath(jobs.record(row).destPath))
            path = outputPathFor(folder, jobs.row(row).destination, jobs.record(row).outExt, jobs, row);
        // The name may have gained marks, so it is taken from the final path to keep row and
        // record in step.
        jobs.setDestination(row, QFileInfo(path).fileName());
        jobs.updateRecord(row, [&](TStartRecord &record) { record.destPath = path; });
    }
}

QString createFolderQuestion(const QString &folder)
{
    return QStringLiteral("Create a new folder? ") + QDir::toNativeSeparators(folder);
}

QString moveJobsQuestion(int jobs, const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(folder);
    if (jobs == 1)
        return QStringLiteral("Move the 1 job in the list to %1?").arg(shown);
    // The folder goes in last, so a "%1" within its name is not taken for a place to fill.
    return QStringLiteral("Move the %1 jobs in the list to %2?").arg(jobs).arg(shown);
}

} // namespace qeromux
