#pragma once

#include "ui/skin.h"

#include <QAbstractButton>
#include <QColor>

class QPainter;

namespace qeromux {

// The frame that marks the control holding the keyboard focus: two pixels in the
// skin's light colour, drawn just inside the control's edge.
inline constexpr int focusFrameWidth = 2;
inline const QColor focusFrameLight{0xD9, 0xF1, 0xEF};
// On the light ground of a list or a dialog the frame takes the skin's dark colour.
inline const QColor focusFrameDark{0x0D, 0x4A, 0x50};
void paintFocusFrame(QPainter &painter, const QRect &area, const QColor &colour = focusFrameLight);

// A button drawn from four pictures: normal, under the mouse, pressed, disabled.
// An optional caption is drawn centred over the picture.
class ImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    ImageButton(const ButtonLooks &looks, QWidget *parent = nullptr);
    void setLooks(const ButtonLooks &looks);
    void setNormalPicture(const QPixmap &picture);
    // The picture drawn while the button is disabled; a null one falls back to the normal look.
    void setDisabledPicture(const QPixmap &picture)
    {
        m_looks.disabled = picture;
        update();
    }
    const ButtonLooks &looks() const { return m_looks; }
    QSize sizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void nameFromCaption();

    ButtonLooks m_looks;
    QString m_captionName;
};

// A panel that shows a picture and reports presses on the picture itself,
// not those on its controls.
class ImagePanel : public QWidget
{
    Q_OBJECT
public:
    explicit ImagePanel(const QPixmap &picture, QWidget *parent = nullptr);
    void setPicture(const QPixmap &picture);

signals:
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint at);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
};

} // namespace qeromux
