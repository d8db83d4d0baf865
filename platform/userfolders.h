#pragma once

#include <QString>

#include <functional>
#include <optional>

namespace qeromux {

// The paths set once at start; every other part reads them.
struct UserPaths
{
    QString appDir;
    QString configIniPath;
    QString userDir;
    QString defaultOutputDir;
    QString profileDir;
    QString userProfileIniPath;
    QString destinationIniPath;
    QString scratchPath; // probe output nobody reads; kept out of the read-only program folder
    QString standInDir;  // links to sources whose names are no UTF-8 (heldnames.h)
};

struct FolderInputs
{
    QString appDir;
    QString homeDir;     // the user's folder; its last part is the user name
    QString documentsDir; // the desktop's documents folder, when one is set
    QString cacheDir;
};

using MessageSink = std::function<void(const QString &)>;

// The user folders, created one level at a time; each folder that cannot be made
// is reported once through showMessage and skipped. Empty when no usable user
// path exists: showMessage then got the termination message.
std::optional<UserPaths> deriveUserFolders(const FolderInputs &inputs, const MessageSink &showMessage);

// The destination shown at start: $HOME/QERO.
QString defaultDestinationFolder(const QString &homeDir);

} // namespace qeromux
