/*
 * Builds the command lines, file names and captions of the preview as plain text, without starting
 * a process or looking at the disk. Paths are split at the last slash only, and sources and
 * targets are quoted before they enter a command line.
 */
#include "preview/previewtexts.h"

#include "platform/processes.h"

namespace qeromux {

namespace {

// What follows the last separator (a backslash is an ordinary character of a name here).
QString fileNamePart(const QString &path)
{
    // Without a slash lastIndexOf gives -1, so the cut starts at 0 and the whole path is the name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QString playerCommandLine(const QString &sourcePath, int seconds, bool trailingBlank)
{
    QString line = QStringLiteral("preview " QEROMUX_TOOL_MARKER "  -ss  ") + QString::number(seconds)
        + QStringLiteral(" -x 320 -y 240  ") + platform::quoteCommandArgument(sourcePath);
    if (trailingBlank)
        line += QLatin1Char(' ');
    return line;
}

QString shortenedVideoName(const QString &sourcePath)
{
    const QString name = fileNamePart(sourcePath);
    if (name.size() <= 22)
        return name;
    // "holiday_at_the_seaside.mp4" has 26 characters and becomes "holi...side.mp4".
    return name.left(4) + QStringLiteral("...") + name.right(8);
}

QString snapshotFilePath(const QString &snapshotDir, const QString &sourcePath, int seconds)
{
    // "/s/", "/v/clip.mkv" and 12 give "/s/clip.mkv-12.bmp"; the same second gives the same file
    // again.
    return snapshotDir + fileNamePart(sourcePath) + QLatin1Char('-') + QString::number(seconds) + QStringLiteral(".bmp");
}

QString snapshotCommandLine(const QString &sourcePath, int seconds, const QString &snapshotPath)
{
    return QStringLiteral("vidmill " QEROMUX_TOOL_MARKER " -i ") + platform::quoteCommandArgument(sourcePath)
        + QStringLiteral("   -f  image2  -t  0.0001 -ss  ") + QString::number(seconds) + QStringLiteral("   ")
        + platform::quoteCommandArgument(snapshotPath);
}

QString folderWithSeparator(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
    return cut < 0 ? QString() : path.left(cut + 1);
}

} // namespace qeromux
