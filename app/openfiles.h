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
// are left out. A file whose name is no UTF-8 is given as a stand-in that reaches
// it (see platform/heldnames.h).
QStringList sourceFilesFromArguments(const QStringList &arguments, const QString &startFolder);

// A later copy hands its files to the running one, which comes to the front.
// Returns the exit code: 0 when the running copy answered that it took the
// files, and without files always (the quiet end); 1 with a line on standard
// error when files were named and no answer said they were taken.
int handOverToRunningCopy(const platform::SingleInstance &instance, const QStringList &files);

} // namespace qeromux
