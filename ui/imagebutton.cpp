#include "ui/imagebutton.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qeromux {

void paintFocusFrame(QPainter &painter, const QRect &area, const QColor &colour)
{
    // A pen of width w is centred on its line: inset by half of it, the whole
    // frame lies inside the area.
    const int width = focusFrameWidth;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(area).adjusted(width / 2.0, width / 2.0, -width / 2.0, -width / 2.0));
    painter.restore();
}

ImageButton::ImageButton(const ButtonLooks &looks, QWidget *parent)
    : QAbstractButton(parent), m_looks(looks)
{
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it, a press of the mouse does not take the focus from the box
    // being typed in.
    setFocusPolicy(Qt::TabFocus);
}

void ImageButton::keyPressEvent(QKeyEvent *event)
{
    // Space is the button's own key; Enter presses it as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

bool ImageButton::event(QEvent *event)
{
    if (event->type() == QEvent::Polish || event->type() == QEvent::ToolTipChange)
        nameFromCaption();
    return QAbstractButton::event(event);
}

void ImageButton::nameFromCaption()
{
    // A picture says nothing to a screen reader: the caption, or else the hint,
    // names the button unless its window gave it a name of its own.
    if (!accessibleName().isEmpty() && accessibleName() != m_captionName)
        return;
    const QString caption = text().simplified();
    m_captionName = caption.isEmpty() ? toolTip().simplified() : caption;
    setAccessibleName(m_captionName);
}

void ImageButton::setLooks(const ButtonLooks &looks)
{
    m_looks = looks;
    update();
}

void ImageButton::setNormalPicture(const QPixmap &picture)
{
    m_looks.normal = picture;
    update();
}

QSize ImageButton::sizeHint() const
{
    return m_looks.normal.isNull() ? QSize(24, 24) : m_looks.normal.deviceIndependentSize().toSize();
}

void ImageButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void ImageButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

void ImageButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPixmap *picture = &m_looks.normal;
    if (!isEnabled())
        picture = &m_looks.disabled;
    else if (isDown())
        picture = &m_looks.pressed;
    else if (underMouse())
        picture = &m_looks.hover;
    if (picture->isNull())
        picture = &m_looks.normal;
    painter.drawPixmap(rect(), *picture);
    if (!text().isEmpty()) {
        painter.setPen(isEnabled() ? QColor(0xf4, 0xfb, 0xfb) : QColor(0x9a, 0xae, 0xb0));
        QFont font = painter.font();
        font.setPixelSize(11);
        painter.setFont(font);
        painter.drawText(rect().translated(isDown() ? 1 : 0, isDown() ? 1 : 0), Qt::AlignCenter, text());
    }
    // The dialogs' controls stand on a light ground, the main window's on the dark skin.
    if (hasFocus())
        paintFocusFrame(painter, rect(), window()->inherits("qeromux::SkinnedDialog") ? focusFrameDark : focusFrameLight);
}

ImagePanel::ImagePanel(const QPixmap &picture, QWidget *parent)
    : QWidget(parent), m_picture(picture)
{
}

void ImagePanel::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    update();
}

void ImagePanel::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(rect(), m_picture);
}

void ImagePanel::mousePressEvent(QMouseEvent *event)
{
    // A press that a control let pass (a label, a disabled button, a right click
    // on a button) arrives here too; only a press on the panel's own picture counts.
    const QPoint at = event->position().toPoint();
    if (!childAt(at))
        emit mousePressed(event->button(), event->modifiers(), at);
    QWidget::mousePressEvent(event);
}

} // namespace qeromux
