#pragma once

#include <QString>

namespace qeromux::platform {

// Folder of the running executable, links resolved.
QString executableDir();

// The logged-on user's name: $USER, then $LOGNAME, then the password database,
// else "QERO_USER"; at most 100 characters.
QString userName();

// $HOME as the process sees it.
QString homeDir();

// Per-user cache folder of the program ($XDG_CACHE_HOME/qeromux, else ~/.cache/qeromux).
QString cacheDir();

// Per-user runtime folder for the lock file ($XDG_RUNTIME_DIR, else the temp folder).
QString runtimeDir();

} // namespace qeromux::platform
