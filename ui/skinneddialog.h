#pragma once

#include "ui/imagebutton.h"
#include "ui/skin.h"

#include <QDialog>
#include <QLabel>

namespace qeromux {

// Where a dialog of the main window opens: horizontally centred over the main
// window, its top 94 pixels below the main window's top.
QPoint dialogPositionOver(const QRect &mainFrame, int dialogWidth);

// The look the dialogs share with the main window: no system frame, a drawn
// title bar with a close button, a fixed client area below it. The title bar
// drags the dialog; the close button rejects it.
class SkinnedDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int titleBarHeight = 26;

    SkinnedDialog(const Skin &skin, const QString &title, QSize clientSize, QWidget *parent = nullptr);

    // The area under the title bar that holds the dialog's controls, in the
    // designed client coordinates.
    QWidget *clientArea() const { return m_client; }
    ImageButton *titleCloseButton() const { return m_closeButton; }
    // Moves the dialog to its place over the given main window.
    void placeOver(const QWidget &mainWindow);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QLabel *m_title;
    ImageButton *m_closeButton;
    QWidget *m_client;
};

} // namespace qeromux
