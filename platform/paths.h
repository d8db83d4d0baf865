#pragma once

#include <QString>

namespace qeromux::platform {

// folder + "/" + name, with no doubled separator when folder ends in one (the root).
QString joinPath(const QString &folder, const QString &name);

// Folder of the running executable, links resolved.
QString executableDir();

// $HOME as the process sees it.
QString homeDir();

// The desktop's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs), else
// $HOME/Documents.
QString documentsDir();

// Per-user cache folder of the program ($XDG_CACHE_HOME/qeromux, else ~/.cache/qeromux).
QString cacheDir();

// Where vidmill keeps what it read of sources: "sources" in the cache folder.
QString sourceReadingsDir();
// The variable naming the folder in which a probe puts its reading until the app
// moves the readings of an add into the cache together.
inline constexpr char pendingReadingsVariable[] = "QEROMUX_PENDING_READINGS";

// Per-user runtime folder for the lock file and the single-instance socket:
// $XDG_RUNTIME_DIR when it is this user's alone, else the cache folder above
// with mode 0700.
QString runtimeDir();

} // namespace qeromux::platform
