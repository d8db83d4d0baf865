/*
 * Brings the text typed for a job's output to a name the job can write, in three steps that share
 * no state. completeOutputName builds the name, outputNameRefusal tests it, and settleNameClash
 * looks for files and jobs that already hold it. The refusal belongs before the clash, because
 * settling may discard the file at that path and does not check again that the name stays inside
 * the folder.
 */
#include "jobs/outputrename.h"

#include "destination/destinationfolder.h"
#include "tools/outputnames.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace qeromux {

namespace {

// The extension of a name with its dot: the text from its last dot, or empty.
QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

} // namespace

QString completeOutputName(const QString &typed, const QString &caption, const QString &outExt)
{
    QString name = typed;
    if (name.isEmpty() || name.startsWith(QLatin1Char(' '))) {
        // The first occurrence of the source's extension ends its base name, so
        // clip.flv.flv gives clip.
        const QString sourceExt = extensionOf(caption);
        // A source without an extension gives -1, and its whole file name is used.
        const qsizetype at = sourceExt.isEmpty() ? -1 : caption.indexOf(sourceExt);
        name = at < 0 ? caption : caption.left(at);
    }
    // With outExt ".mp4", "clip" takes the first return and "clip.avi" the second; both become
    // "clip.mp4". The number passed along is the length before the extension, here 4.
    const QString ext = extensionOf(name);
    if (ext.isEmpty())
        return fittedName(name + outExt, name.size());
    if (ext != outExt)
        return fittedName(name.left(name.size() - ext.size()) + outExt, name.size() - ext.size());
    return fittedName(name, name.size() - ext.size());
}

QString outputNameRefusal(const QString &typed, const QString &completed, const QString &folder)
{
    if (typed.contains(QLatin1Char('/')) || completed.contains(QLatin1Char('/')))
        return QStringLiteral("A file name cannot contain \"/\".\r\n\r\nThe output keeps its old name.");
    // Completion can hide a bad entry, so the typed text is tested too: ".." with ".mp4" is
    // completed to "..mp4", which would pass.
    for (const QString &name : {typed, completed}) {
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return QStringLiteral("\"%1\" is not a file name.\r\n\r\nThe output keeps its old name.").arg(name);
    }
    if (completed.isEmpty())
        return QStringLiteral("The file name is empty.\r\n\r\nThe output keeps its old name.");
    if (completed.contains(QChar(0)))
        return QStringLiteral("A file name cannot contain a null character.\r\n\r\nThe output keeps its old name.");
    if (!pathFits(joined(folder, completed)))
        return QStringLiteral("The output path would be longer than the system allows.\r\n\r\nThe output keeps its old name.");
    return {};
}

QString settleNameClash(const QString &folder, QString name, const QString &outExt,
                        const std::function<bool()> &askRewrite, const std::function<bool(const QString &)> &discard,
                        const std::function<bool(const QString &)> &heldByJob)
{
    // Every new name goes through both tests again, so the loop ends on a free name or on a Yes.
    while (QFileInfo::exists(joined(folder, name)) || heldByJob(joined(folder, name))) {
        const QString candidate = joined(folder, name);
        if (!heldByJob(candidate) && askRewrite()) {
            // The result of discard is not needed: the name is kept either way.
            if (!QFileInfo(candidate).isDir())
                discard(candidate); // a file that stays is renamed by the run
            break;
        }
        name = withNewMark(name, outExt);
        QThread::msleep(10);
    }
    return name;
}

bool discardFile(const QString &path)
{
    if (QFile::moveToTrash(path))
        return true;
    return QFile::remove(path);
}

} // namespace qeromux
