#pragma once

#include <QString>

namespace qeromux {

// The player's command line: start second, the fixed 320 x 240 picture size and the
// source, quoted so that any file name stays one argument. The trim dialog's line
// ends with one blank.
QString playerCommandLine(const QString &sourcePath, int seconds, bool trailingBlank = false);

// The name label's caption: the file name part of the path; a name longer than 22
// characters keeps its first 4 and last 8 characters around "...".
QString shortenedVideoName(const QString &sourcePath);

// <folder><source file name>-<second>.bmp; the folder ends with a separator.
QString snapshotFilePath(const QString &snapshotDir, const QString &sourcePath, int seconds);

// The encoder's command line that writes one picture of the source at a second.
QString snapshotCommandLine(const QString &sourcePath, int seconds, const QString &snapshotPath);

// The folder part of a path, ending with a separator; empty for a path without one.
QString folderWithSeparator(const QString &path);

} // namespace qeromux
