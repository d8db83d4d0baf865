#pragma once

#include <QString>

class QWidget;

namespace qeromux {

// Style of the standard controls on the skinned window, matched to the artwork.
QString mainWindowStyleSheet(const QString &skinDir);

// Gives the window its style sheet, and links a light colour that reads on the
// dark bars (a style sheet has no word for the colour of links in a label).
void styleMainWindow(QWidget &window, const QString &skinDir);

} // namespace qeromux
