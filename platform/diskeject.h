#pragma once

#include <QString>

namespace qeromux::platform {

// Whether the disk service (UDisks2) answers on the system bus.
bool canEjectDisks();

// Unmounts the file system mounted at mountPoint and ejects its drive, so it can be
// unplugged; false with the service's message when that fails.
bool ejectDisk(const QString &mountPoint, QString *error);

} // namespace qeromux::platform
