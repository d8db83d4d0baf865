#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

namespace qeromux::platform {

// Qt holds file names as text (UTF-8 here), and a name whose bytes are not valid
// UTF-8 does not survive it: its text names no file, and folder listings leave it
// out. Where the bytes are known (a command line, the URL of a dropped file), such a
// file is reached through a stand-in: a symbolic link whose name Qt can hold.

// Whether Qt's text of these bytes gives the same bytes back.
bool holdsAsText(const QByteArray &path);

// The path to use for the file the system names with path (absolute): path itself
// when Qt can hold it; else a link to it in a folder of its own below linksFolder,
// under the file's own name with the bytes Qt cannot hold shown as U+FFFD. A link
// made before for the same path is used again. Empty when no link can be made.
QString heldPath(const QByteArray &path, const QString &linksFolder);

// The bytes of a local file URL's path, as a file manager percent-encodes them;
// empty for any other URL.
QByteArray localFileBytes(const QUrl &url);

// The folder of the stand-ins, "names" in the program's cache folder, for a start
// that has not yet settled its user folders.
QString standInFolder();

} // namespace qeromux::platform
