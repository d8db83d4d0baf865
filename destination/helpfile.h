#pragma once

#include <QString>

namespace qeromux {

// The help document in the program folder: the first "*.chm" there, else the
// HTML help the program ships. Empty when there is neither.
QString findHelpFile(const QString &appDir);

} // namespace qeromux
