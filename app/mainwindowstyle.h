#pragma once

#include <QString>

namespace qeromux {

// Style of the standard controls on the skinned window, matched to the artwork.
QString mainWindowStyleSheet(const QString &skinDir);

} // namespace qeromux
