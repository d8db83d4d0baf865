#pragma once

#include <QString>

namespace qeromux {

// The controls of the edit dialogs in the colours of the main window's skin.
QString dialogStyleSheet();

} // namespace qeromux
