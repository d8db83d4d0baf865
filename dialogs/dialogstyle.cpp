/*
 * Supplies the shared look of the edit dialogs as one constant Qt style sheet, which a dialog
 * applies to itself so that its child controls inherit the rules.
 */
#include "dialogs/dialogstyle.h"

namespace qeromux {

QString dialogStyleSheet()
{
    // Of rules with equal weight the later one wins, so a focused button keeps the focus
    // background even while hovered or pressed; changing the order changes the look. The #vsize
    // rule applies only to a label with that object name.
    return QStringLiteral(R"(
QWidget { font-family: "DejaVu Sans"; font-size: 11px; color: #12393D; }
QPushButton {
    color: #FFFFFF; border: 1px solid #063338; border-radius: 4px; padding: 2px 8px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1D7A80, stop:1 #0B4D53);
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1F7F86, stop:1 #13666D); }
QPushButton:pressed { background: #0D4A50; }
QPushButton:disabled { color: #C8DADA; background: #7FA3A5; }
QPushButton:default { border: 1px solid #FFFFFF; }
QPushButton:focus {
    border: 2px solid #12393D;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4FC0C4, stop:1 #1A737A);
}

QComboBox {
    background: #F4FAFA; border: 1px solid #3D8D93; border-radius: 3px; padding: 0px 4px;
    selection-background-color: #176E73; selection-color: #FFFFFF;
}
QLineEdit, QAbstractSpinBox { selection-background-color: #176E73; selection-color: #FFFFFF; }
QGroupBox { border: 1px solid #3D8D93; border-radius: 4px; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; }
QLabel#vsize { background: #FFFFE1; border: 1px solid #12393D; padding: 0px 2px; }
)");
}

} // namespace qeromux
