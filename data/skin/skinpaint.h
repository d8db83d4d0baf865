#pragma once

// Colours and drawing primitives shared by every piece of the window skin.

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRectF>

namespace skin {

// One palette for the whole skin; the widget style sheets use the same values.
namespace colour {
inline const QColor outline{0x04, 0x22, 0x26};     // outer edge of the window and wells
inline const QColor titleTop{0x1d, 0x7a, 0x80}; // deep enough for the white name
inline const QColor titleBottom{0x10, 0x5a, 0x61};
inline const QColor toolTop{0x15, 0x68, 0x6f};
inline const QColor toolBottom{0x0c, 0x48, 0x4f};
inline const QColor bodyTop{0x0e, 0x4d, 0x54};
inline const QColor bodyBottom{0x09, 0x38, 0x3e};
inline const QColor dockTop{0x0b, 0x3f, 0x45};
inline const QColor dockBottom{0x06, 0x2b, 0x30};
inline const QColor accent{0x2f, 0xc4, 0xb8};       // aqua highlight
inline const QColor accentLight{0x7c, 0xe8, 0xdc};
inline const QColor label{0xd9, 0xf1, 0xef};        // light text on teal
inline const QColor listBase{0xf3, 0xf9, 0xf9};
inline const QColor listFaint{0x8f, 0xb4, 0xb6};   // drop-zone artwork
inline const QColor screenTop{0x0c, 0x1c, 0x1f};
inline const QColor screenBottom{0x02, 0x08, 0x0a};
inline const QColor glassTop{0x3b, 0xa6, 0xab};     // glossy buttons
inline const QColor glassBottom{0x11, 0x5f, 0x66};
inline const QColor glassRim{0x06, 0x33, 0x38};
// The oblong buttons carry light captions, so their glass is deeper and less glossy.
inline const QColor pillTop{0x1a, 0x69, 0x6f};
inline const QColor pillBottom{0x0b, 0x46, 0x4c};
inline const QColor pillHoverTop{0x1b, 0x6c, 0x72};
inline const QColor pillHoverBottom{0x0d, 0x50, 0x56};
inline constexpr qreal pillSheen = 0.45;
inline const QColor iconLight{0xfb, 0xff, 0xff};
inline const QColor iconShade{0xc9, 0xe4, 0xe6};
inline const QColor iconInk{0x08, 0x34, 0x39};      // outline of tool icons
inline const QColor green{0x5c, 0xd0, 0x5a};
inline const QColor greenDark{0x23, 0x8a, 0x2c};
inline const QColor amber{0xff, 0xc4, 0x45};
inline const QColor amberDark{0xd9, 0x7a, 0x12};
inline const QColor red{0xf0, 0x5a, 0x48};
inline const QColor redDark{0xb0, 0x24, 0x18};
inline const QColor sky{0x56, 0xc8, 0xee};
inline const QColor skyDark{0x16, 0x72, 0xa6};
} // namespace colour

QColor withAlpha(QColor c, int alpha);
QLinearGradient vertical(const QRectF &r, const QColor &top, const QColor &bottom);

QPainterPath roundedRect(const QRectF &r, qreal radius);

// A glossy surface: gradient body, light upper sheen, dark rim, soft inner highlight.
void glossy(QPainter &p, const QPainterPath &shape, const QColor &top, const QColor &bottom,
            const QColor &rim, qreal sheen = 1.0);

// A recessed area: fill plus a shadow along the top-left and a light edge along the bottom-right.
void inset(QPainter &p, const QRectF &r, qreal radius, const QBrush &fill);

// A raised panel with a light top edge and a dark outline.
void raisedPanel(QPainter &p, const QRectF &r, qreal radius, const QColor &top, const QColor &bottom);

// A narrow vertical groove (dark line with a light line beside it) fading out at both ends.
void groove(QPainter &p, qreal x, qreal y1, qreal y2);

// Shape filled with a vertical gradient and outlined, the way all tool icons are drawn.
void iconShape(QPainter &p, const QPainterPath &shape, const QColor &top, const QColor &bottom,
               qreal outlineWidth = 1.4, const QColor &ink = colour::iconInk);

QFont font(int pixelSize, bool bold = false);

// Text as a filled path so that it is scaled and outlined like any other vector shape.
QPainterPath textPath(const QString &text, const QFont &f, const QPointF &centre);

// Every image is drawn at the ratio set here (2: for screens scaled twice), in the same units.
void setPixelRatio(int ratio);
int pixelRatio();
QImage newImage(int w, int h);
QImage newImage(QSize s);
// The piece of img under r, r in the units it was drawn in.
QImage part(const QImage &img, const QRect &r);

// Grey, dimmed copy for the disabled look; alphaFactor scales the opacity.
QImage desaturated(const QImage &src, qreal alphaFactor);

// Multiplies or lifts the colour of every pixel (amount > 0 lightens, < 0 darkens).
QImage shaded(const QImage &src, qreal amount);

} // namespace skin
