/*
 * Builds one style sheet text for the standard controls and applies it to a window, together with
 * a palette change for links. The sheet is a fixed template whose one placeholder is filled with
 * the skin folder, so the text depends on nothing but that path. Qt hands both sheet and palette
 * down to the child widgets, so a single call on the window covers its controls.
 */
#include "app/mainwindowstyle.h"

#include <QPalette>
#include <QWidget>

namespace qeromux {

QString mainWindowStyleSheet(const QString &skinDir)
{
    // Selectors with # match object names, and skinLabel is a dynamic property that must read
    // "true"; a renamed control loses its rule without any error. An object name outranks a
    // property selector, so appLabel stays white even if it also carries skinLabel. Focus must not
    // shift the contents sideways: combo boxes and line edits go from 1px border plus 4px padding
    // to 2px plus 3px, 5px either way, while progressEdit and the slider reserve a transparent 2px
    // border.
    QString style = QStringLiteral(R"(
QWidget { font-family: "DejaVu Sans"; font-size: 11px; }
QLabel[skinLabel="true"] { color: #D9F1EF; background: transparent; }
QLabel#appLabel { color: #FFFFFF; font-size: 13px; font-weight: bold; }
QLabel#videoNamelabel { color: #FFFFFF; }
QLabel#progressEdit { color: #D9F1EF; border: 2px solid transparent; border-radius: 3px; }
QLabel#progressEdit:focus { border-color: #D9F1EF; }
QComboBox, QLineEdit {
    color: #12393D; background: #F4FAFA; border: 1px solid #3D8D93; border-radius: 3px; padding: 0px 4px;
    selection-background-color: #176E73; selection-color: #FFFFFF;
}
QComboBox:focus, QLineEdit:focus { border: 2px solid #6EE6CF; padding: 0px 3px; }
QComboBox::drop-down {
    width: 16px; border-left: 1px solid #063338; border-top-right-radius: 3px; border-bottom-right-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3BA6AB, stop:1 #115F66);
}
QComboBox::down-arrow { image: url(%SKIN%/arrow-down.png); width: 9px; height: 6px; }
QComboBox QAbstractItemView { background: #F4FAFA; color: #12393D; selection-background-color: #176E73; selection-color: #FFFFFF; }
QTreeView {
    background: #F3F9F9; alternate-background-color: #E6F2F2; color: #12393D; border: 1px solid #042226;
    gridline-color: #CFE3E3; selection-background-color: #176E73; selection-color: #FFFFFF;
}
QTreeView:focus { border: 2px solid #D9F1EF; }
QTreeView::item { border-right: 1px solid #CFE3E3; border-bottom: 1px solid #CFE3E3; padding: 1px 2px; }
QTreeView::item:selected { background: #176E73; color: #FFFFFF; }
QHeaderView::section {
    color: #FFFFFF; padding: 2px 4px; border: 0px; border-right: 1px solid #063338;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1D7A80, stop:1 #105A61);
}
QProgressBar { background: #042024; border: 1px solid #064A40; border-radius: 4px; color: #D9F1EF; text-align: center; }
/* Dark enough for the light progress text to stay readable over the filled part. */
QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #127065, stop:1 #0B5A50); border-radius: 3px; }
QSlider { border: 2px solid transparent; border-radius: 3px; }
QSlider:focus { border: 2px solid #D9F1EF; }
QSlider::groove:horizontal { height: 4px; background: #031A1D; border: 1px solid #063338; border-radius: 2px; }
QSlider::handle:horizontal {
    width: 10px; margin: -6px 0; border: 1px solid #063338; border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #E8FAF8, stop:1 #8CC4C2);
}
QSlider::handle:horizontal:focus { border: 2px solid #0D4A50; }
QSlider::handle:horizontal:disabled { background: #5E7F80; }
)");
    // The folder is joined directly to "/arrow-down.png", so "/opt/skin" gives
    // url(/opt/skin/arrow-down.png).
    return style.replace(QStringLiteral("%SKIN%"), skinDir);
}

void styleMainWindow(QWidget &window, const QString &skinDir)
{
    // Starting from the window's own palette keeps its other colour roles; only the link colour
    // changes.
    QPalette palette = window.palette();
    palette.setColor(QPalette::Link, QColor(0xcd, 0xeb, 0xff));
    window.setPalette(palette);
    // This replaces any sheet set on the window before, so further rules belong in the template.
    window.setStyleSheet(mainWindowStyleSheet(skinDir));
}

} // namespace qeromux
