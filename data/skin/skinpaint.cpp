/*
 * Supplies the skin's basic painting tools: gradients and paths, finished surfaces such as glossy
 * shapes, insets and panels, text outlines, and image helpers. The surface functions layer fills,
 * highlights and edges from back to front and leave the painter's state as they found it. Images
 * are sized in logical units and scaled by one pixel ratio shared by the whole program, so
 * setPixelRatio has to run before the images that should use it are created. The recolouring
 * functions return new images and leave their source alone.
 */
#include "data/skin/skinpaint.h"

#include <QFontMetricsF>
#include <QtMath>

#include <algorithm>

namespace skin {

QColor withAlpha(QColor c, int alpha)
{
    c.setAlpha(alpha);
    return c;
}

QLinearGradient vertical(const QRectF &r, const QColor &top, const QColor &bottom)
{
    // The gradient is fixed to the rectangle's coordinates, not to the shape being filled, so pass
    // the bounds of that shape. Areas above or below the rectangle take the nearest end colour.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    return g;
}

QPainterPath roundedRect(const QRectF &r, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    return path;
}

void glossy(QPainter &p, const QPainterPath &shape, const QColor &top, const QColor &bottom,
            const QColor &rim, qreal sheen)
{
    const QRectF r = shape.boundingRect();
    p.save();
    p.setPen(Qt::NoPen);
    p.fillPath(shape, vertical(r, top, bottom));

    // Keeps the sheen and the reflection inside the shape. Intersecting respects a clip the caller
    // has already set.
    p.setClipPath(shape, Qt::IntersectClip);
    // Light from above: a soft sheen over the upper half, brightest at the top edge.
    QRectF upper(r.left(), r.top(), r.width(), r.height() * 0.5);
    QLinearGradient gloss(upper.topLeft(), upper.bottomLeft());
    gloss.setColorAt(0, QColor(255, 255, 255, int(110 * sheen)));
    gloss.setColorAt(1, QColor(255, 255, 255, int(25 * sheen)));
    QPainterPath sheenPath;
    sheenPath.addRoundedRect(upper.adjusted(1, 1, -1, 0), r.height() * 0.25, r.height() * 0.25);
    p.fillPath(sheenPath, gloss);
    // Reflected light along the bottom.
    QRadialGradient bounce(QPointF(r.center().x(), r.bottom() + r.height() * 0.1), r.width() * 0.5);
    bounce.setColorAt(0, QColor(255, 255, 255, int(45 * sheen)));
    bounce.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(r, bounce);
    // The edge lines are centred on the outline, so with the clip still on their outer half would
    // be cut away.
    p.setClipping(false);

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    // Shrinks the shape about its centre by 1 unit per side: a width of 40 gives a factor of 38 /
    // 40 = 0.95. The bounding box must be larger than 2 units each way, or the factors become
    // zero, negative or undefined.
    const qreal sx = (r.width() - 2) / r.width();
    const qreal sy = (r.height() - 2) / r.height();
    QTransform inner;
    inner.translate(r.center().x(), r.center().y());
    inner.scale(sx, sy);
    inner.translate(-r.center().x(), -r.center().y());
    p.drawPath(inner.map(shape));
    p.setPen(QPen(rim, 1));
    p.drawPath(shape);
    p.restore();
}

void inset(QPainter &p, const QRectF &r, qreal radius, const QBrush &fill)
{
    p.save();
    p.setPen(Qt::NoPen);
    // Light lip below and right, where the light from above hits the far wall.
    p.setBrush(QColor(255, 255, 255, 40));
    p.drawRoundedRect(r.adjusted(-0.5, -0.5, 1.0, 1.0), radius + 1, radius + 1);
    p.setBrush(colour::outline);
    p.drawRoundedRect(r.adjusted(-1, -1, 0, 0), radius + 1, radius + 1);
    p.setBrush(fill);
    p.drawRoundedRect(r, radius, radius);
    // Shadow cast by the upper rim.
    p.setClipPath(roundedRect(r, radius));
    QLinearGradient shadow(r.topLeft(), r.topLeft() + QPointF(0, 6));
    shadow.setColorAt(0, QColor(0, 0, 0, 70));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 6), shadow);
    QLinearGradient side(r.topLeft(), r.topLeft() + QPointF(4, 0));
    side.setColorAt(0, QColor(0, 0, 0, 40));
    side.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRectF(r.left(), r.top(), 4, r.height()), side);
    p.restore();
}

void raisedPanel(QPainter &p, const QRectF &r, qreal radius, const QColor &top, const QColor &bottom)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(r, top, bottom));
    p.drawRoundedRect(r, radius, radius);
    p.setBrush(Qt::NoBrush);
    QLinearGradient edge(r.topLeft(), r.bottomLeft());
    edge.setColorAt(0, QColor(255, 255, 255, 60));
    edge.setColorAt(0.3, QColor(255, 255, 255, 12));
    edge.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(edge), 1));
    p.drawRoundedRect(r.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    p.setPen(QPen(withAlpha(colour::outline, 200), 1));
    // Insetting by half a unit puts a 1 unit pen exactly inside r. It is drawn after the highlight
    // and covers the highlight's outer half.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.restore();
}

void groove(QPainter &p, qreal x, qreal y1, qreal y2)
{
    // Both ends fade to the same colour with alpha 0, so the line thins out without changing hue.
    // Only y matters to this gradient, so one helper serves both lines.
    const auto faded = [&](const QColor &c) {
        QLinearGradient g(QPointF(0, y1), QPointF(0, y2));
        g.setColorAt(0, withAlpha(c, 0));
        g.setColorAt(0.3, c);
        g.setColorAt(0.7, c);
        g.setColorAt(1, withAlpha(c, 0));
        return QBrush(g);
    };
    p.fillRect(QRectF(x, y1, 1, y2 - y1), faded(QColor(0, 0, 0, 110)));
    p.fillRect(QRectF(x + 1, y1, 1, y2 - y1), faded(QColor(255, 255, 255, 45)));
}

void iconShape(QPainter &p, const QPainterPath &shape, const QColor &top, const QColor &bottom,
               qreal outlineWidth, const QColor &ink)
{
    p.save();
    // The pen is centred on the path, so half the outline width lies outside the shape; leave room
    // for it in the design grid.
    p.setPen(QPen(ink, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(vertical(shape.boundingRect(), top, bottom));
    p.drawPath(shape);
    p.restore();
}

QFont font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Hinting would bend letter shapes to the pixel grid at one size, which spoils outlines that
    // are scaled later.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QPainterPath textPath(const QString &text, const QFont &f, const QPointF &centre)
{
    QPainterPath path;
    path.addText(0, 0, f, text);
    // Centres on the visible ink, not on the baseline or the advance width, so a lone character
    // looks centred. Empty text gives an empty path.
    const QRectF b = path.boundingRect();
    path.translate(centre - b.center());
    return path;
}

namespace {
int g_pixelRatio = 1;
}

void setPixelRatio(int ratio)
{
    // Affects only images created afterwards; existing ones keep the ratio stored in them. The
    // value must be positive, since zero would make newImage return a null image.
    g_pixelRatio = ratio;
}

int pixelRatio()
{
    return g_pixelRatio;
}

QImage newImage(int w, int h)
{
    // Painters work in the window's own units; the image holds ratio x as many pixels.
    QImage img(w * g_pixelRatio, h * g_pixelRatio, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(g_pixelRatio);
    // A new QImage has undefined contents, so it must be cleared before anything translucent is
    // painted.
    img.fill(Qt::transparent);
    return img;
}

QImage part(const QImage &img, const QRect &r)
{
    const qreal ratio = img.devicePixelRatio();
    // The rectangle is in logical units: at ratio 2, (10, 5, 20, 10) copies pixels (20, 10, 40,
    // 20). Any area outside the image comes back transparent.
    QImage out = img.copy(QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio).toRect());
    out.setDevicePixelRatio(ratio);
    return out;
}

QImage newImage(QSize s)
{
    return newImage(s.width(), s.height());
}

namespace {

// Applies fn to every pixel (unpremultiplied ARGB) of a copy of src.
template<typename Fn>
QImage mapPixels(const QImage &src, Fn fn)
{
    // Unpremultiplied pixels let fn change colour and alpha independently. If the format already
    // matches, the data is shared with src until the non-const scanLine call detaches it, so src
    // stays unchanged.
    QImage out = src.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            line[x] = fn(line[x]);
    }
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QImage desaturated(const QImage &src, qreal alphaFactor)
{
    return mapPixels(src, [alphaFactor](QRgb c) {
        const int grey = qGray(c);
        // Keep a trace of the hue so the theme still shows through.
        const auto mix = [grey](int v) { return std::clamp((v * 15 + grey * 85) / 100, 0, 255); };
        // The alpha factor must stay within 0 to 1, because qRgba keeps only the low 8 bits and a
        // larger product would wrap round.
        return qRgba(mix(qRed(c)), mix(qGreen(c)), mix(qBlue(c)), int(qAlpha(c) * alphaFactor));
    });
}

QImage shaded(const QImage &src, qreal amount)
{
    return mapPixels(src, [amount](QRgb c) {
        const auto f = [amount](int v) {
            // Positive amounts move towards white, negative ones towards black: for v = 100, 0.2
            // gives 131 and -0.25 gives 75. At 1 and -1 the result is pure white or black, and the
            // clamp catches anything beyond.
            const qreal r = amount >= 0 ? v + (255 - v) * amount : v * (1 + amount);
            return std::clamp(qRound(r), 0, 255);
        };
        return qRgba(f(qRed(c)), f(qGreen(c)), f(qBlue(c)), qAlpha(c));
    });
}

} // namespace skin
