#pragma once

#include <QString>
#include <QStringList>

namespace qeromux {

namespace platform {
class SingleInstance;
}

// The files named on the command line ("qeromux FILE...", the desktop's "Open
// With"): paths, or file URLs, made absolute against the folder the program was
// started in, so that a copy started elsewhere finds them too. Empty arguments
// are left out.
QStringList sourceFilesFromArguments(const QStringList &arguments, const QString &startFolder);

// A later copy hands its files to the running one, which comes to the front.
// Returns the exit code: 0, also when no copy listens and there were no files
// (the quiet end); 1 when files were named and no running copy took them.
int handOverToRunningCopy(const platform::SingleInstance &instance, const QStringList &files);

} // namespace qeromux
