#include "app/mainwindowstyle.h"

namespace qeromux {

QString mainWindowStyleSheet()
{
    return QStringLiteral(R"(
QLabel[skinLabel="true"] { color: #e8f6f5; background: transparent; }
QLabel#appLabel { color: #ffffff; font-size: 13px; }
QComboBox, QLineEdit {
    color: #12302f; background: #f3fbfa; border: 1px solid #2f7e79; border-radius: 3px; padding: 0px 4px;
    selection-background-color: #2aa39a; selection-color: #ffffff;
}
QComboBox::drop-down { border: none; width: 16px; }
QComboBox QAbstractItemView { background: #f3fbfa; color: #12302f; selection-background-color: #2aa39a; }
QTreeView {
    background: #f6fbfb; alternate-background-color: #e6f3f2; color: #12302f; border: 1px solid #1d5e5a;
    gridline-color: #b7d6d3; selection-background-color: #2aa39a; selection-color: #ffffff;
}
QHeaderView::section { background: #2a6f6b; color: #ffffff; border: 0px; border-right: 1px solid #1d5e5a; padding: 2px 4px; }
QProgressBar { background: #0d3534; border: 1px solid #2f7e79; border-radius: 4px; }
QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #7fe3d8, stop:1 #1f9c90); border-radius: 3px; }
QSlider::groove:horizontal { height: 4px; background: #0d3534; border: 1px solid #2f7e79; border-radius: 2px; }
QSlider::handle:horizontal { width: 10px; margin: -6px 0; background: #dff5f2; border: 1px solid #2f7e79; border-radius: 3px; }
QSlider::handle:horizontal:disabled { background: #7b9c9a; }
)");
}

} // namespace qeromux
