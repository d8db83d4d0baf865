/*
 * Paints the skin's tool icons, button glyphs and emblems as vector shapes, so they can be drawn
 * at any box size. Every painter that draws something first creates a Grid, which lets the rest of
 * the body use fixed design coordinates and puts the caller's painter state back on return. Small
 * helpers build paths, and the finished path then goes to a shared finisher: iconShape or
 * outlinedStroke for outlined artwork, whiteGlyph for white symbols, glossyBadge for round badges.
 * Later calls paint over earlier ones, so the order of calls inside a painter is the stacking
 * order.
 */
#include "data/skin/skinicons.h"

#include "data/skin/skinpaint.h"

#include <QtMath>

namespace skin {

namespace {

// Maps a square design grid of `units` onto the box for the lifetime of the object.
class Grid
{
public:
    // Width and height are scaled separately, so a box that is not square stretches the drawing.
    // With a 64 pixel box and 32 units, one unit covers 2 pixels, and pen widths grow by the same
    // factor. The object must be a named local, since a temporary would undo the mapping at once.
    Grid(QPainter &p, const QRectF &box, qreal units) : m_p(p)
    {
        m_p.save();
        m_p.setRenderHint(QPainter::Antialiasing);
        m_p.translate(box.topLeft());
        m_p.scale(box.width() / units, box.height() / units);
    }
    // Also drops any pen, brush or clip the painter function left set, which is why many of them
    // change these without their own save.
    ~Grid() { m_p.restore(); }
    // A copy would call restore a second time and unbalance the painter's state stack.
    Grid(const Grid &) = delete;
    Grid &operator=(const Grid &) = delete;

private:
    QPainter &m_p;
};

QPainterPath circle(const QPointF &c, qreal r)
{
    QPainterPath path;
    path.addEllipse(c, r, r);
    return path;
}

// Takes the corners in drawing order and joins the last one back to the first.
QPainterPath polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    path.addPolygon(QPolygonF(QList<QPointF>(points)));
    path.closeSubpath();
    return path;
}

// A stroke drawn twice: dark outline under a coloured core, like the icon outlines.
void outlinedStroke(QPainter &p, const QPainterPath &path, const QColor &core, qreal width,
                    qreal outline = 1.4)
{
    // The outline is added on both sides, hence twice: width 2.4 with outline 1.2 gives a 4.8 wide
    // dark stroke, which shows 1.2 on each side of the core.
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour::iconInk, width + 2 * outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(core, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.restore();
}

// Glyphs are white with a soft dark shadow one unit below, so they read on any glass colour.
void whiteGlyph(QPainter &p, const QPainterPath &shape, qreal shadowOffset = 0.9)
{
    p.save();
    p.setPen(Qt::NoPen);
    // The shadow goes first so the glyph covers all but its lower fringe. It is translucent, so
    // the button colour still shows through it.
    p.fillPath(shape.translated(0, shadowOffset), QColor(0, 30, 34, 120));
    p.fillPath(shape, vertical(shape.boundingRect(), colour::iconLight, QColor(0xdc, 0xf0, 0xf1)));
    p.restore();
}

// Union of overlapping parts (adding them to one path would cut holes where they overlap).
QPainterPath unite(std::initializer_list<QPainterPath> parts)
{
    QPainterPath result;
    for (const QPainterPath &part : parts)
        result = result.united(part);
    return result;
}

QPainterPath rect(const QRectF &r)
{
    QPainterPath path;
    path.addRect(r);
    return path;
}

QPainterPath roundedBox(const QRectF &r, qreal radius)
{
    return roundedRect(r, radius);
}

// Turns a line into a fillable area, which whiteGlyph needs because it fills and never strokes.
// Simplifying merges the places where strokes cross, such as the middle of a plus. A closed path
// yields only a band along its edge, so callers that want a solid shape unite the result with the
// original path.
QPainterPath strokeShape(const QPainterPath &path, qreal width)
{
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(Qt::RoundCap);
    s.setJoinStyle(Qt::RoundJoin);
    return s.createStroke(path).simplified();
}

// A diagonal cross filling the 16-unit grid up to `margin` from its edges.
QPainterPath cross(qreal margin, qreal width)
{
    // The margin applies to the line ends; the round caps reach half the width further. For margin
    // 4 and width 2.3 the lines run from 4 to 12 and the ink from 2.85 to 13.15.
    const qreal far = 16 - margin;
    QPainterPath x;
    x.moveTo(margin, margin);
    x.lineTo(far, far);
    x.moveTo(far, margin);
    x.lineTo(margin, far);
    return strokeShape(x, width);
}

void glossyBadge(QPainter &p, const QPointF &c, qreal r, const QColor &top, const QColor &bottom)
{
    glossy(p, circle(c, r), top, bottom, colour::iconInk, 0.9);
    // The rim drawn by glossy is 1 unit wide; this second, slightly wider ring in the same ink
    // strengthens it.
    p.save();
    p.setPen(QPen(colour::iconInk, 1.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r, r);
    p.restore();
}

} // namespace

void iconAdd(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 32);
    // Film frame with sprocket holes.
    const QRectF film(2.5, 6.5, 23, 18);
    iconShape(p, roundedBox(film, 2.2), QColor(0x2b, 0x3d, 0x41), QColor(0x10, 0x1c, 0x1f));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xe8, 0xf6, 0xf6));
    // Gives six columns, at x = 4.6, 8.4, 12.2, 16.0, 19.8 and 23.6. Both rows stay clear of the
    // picture, which spans y 11.3 to 19.7.
    for (qreal x = 4.6; x < 24; x += 3.8) {
        p.drawRoundedRect(QRectF(x, 8.2, 2.0, 1.9), 0.5, 0.5);
        p.drawRoundedRect(QRectF(x, 21.0, 2.0, 1.9), 0.5, 0.5);
    }
    // The picture: sky over a green hill.
    const QRectF pic(4.5, 11.3, 19, 8.4);
    p.setBrush(vertical(pic, QColor(0xa8, 0xec, 0xfb), QColor(0x3a, 0xa6, 0xd6)));
    p.drawRect(pic);
    p.save();
    // The hill is drawn slightly larger than the picture, so the clip gives it exact edges. The
    // clip must end before the badge, which reaches outside the film.
    p.setClipRect(pic);
    QPainterPath hill;
    hill.moveTo(4, 20);
    hill.cubicTo(9, 14.5, 14, 15.5, 24, 17.5);
    hill.lineTo(24, 20);
    hill.closeSubpath();
    p.fillPath(hill, vertical(hill.boundingRect(), QColor(0x8c, 0xe0, 0x6a), QColor(0x3c, 0x9a, 0x36)));
    p.restore();
    // Plus badge.
    glossyBadge(p, QPointF(23.5, 23), 7.2, QColor(0x9b, 0xec, 0x84), colour::greenDark);
    QPainterPath plus;
    // Two separate strokes, each reaching 3.8 units either way from the badge centre; strokeShape
    // fuses them.
    plus.moveTo(23.5, 19.2);
    plus.lineTo(23.5, 26.8);
    plus.moveTo(19.7, 23);
    plus.lineTo(27.3, 23);
    whiteGlyph(p, strokeShape(plus, 2.6), 0.5);
}

void iconTrim(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 32);
    const QPointF pivot(16, 14.5);
    // One blade in local coordinates: pivot at the origin, tip up, handle ring down.
    QPainterPath blade;
    blade.moveTo(-2.1, 2.5);
    blade.cubicTo(-2.4, -4, -1.2, -10, 0.2, -14.5);
    blade.cubicTo(1.6, -10, 2.2, -4, 2.0, 2.5);
    blade.closeSubpath();
    QPainterPath shank;
    shank.moveTo(0, 2);
    shank.lineTo(0, 8.5);
    QPainterPath ring;
    ring.addEllipse(QPointF(0, 12.6), 3.4, 4.0);

    // QTransform applies the last call first, so a point is turned about the origin and then moved
    // to the pivot. Positive angles turn clockwise on screen: at 30 degrees the ring centre (0,
    // 12.6) lands near (9.7, 25.4), at the lower left.
    const auto place = [&](qreal angle) {
        QTransform t;
        t.translate(pivot.x(), pivot.y());
        t.rotate(angle);
        return t;
    };
    // Handles are painted before the blades so that the blade ends cover the tops of the shanks.
    // They also open wider than the blades, 30 degrees against 22, which keeps the two rings
    // apart.
    for (const qreal angle : {30.0, -30.0}) {
        const QTransform t = place(angle);
        outlinedStroke(p, t.map(shank), QColor(0xf2, 0x6a, 0x4e), 2.4, 1.2);
        outlinedStroke(p, t.map(ring), QColor(0xf2, 0x6a, 0x4e), 2.2, 1.2);
    }
    for (const qreal angle : {22.0, -22.0}) {
        const QTransform t = place(angle);
        iconShape(p, t.map(blade), QColor(0xff, 0xff, 0xff), QColor(0xa9, 0xc4, 0xc8), 1.3);
    }
    // Screw at the pivot.
    iconShape(p, circle(pivot, 1.6), QColor(0xe0, 0xe8, 0xea), QColor(0x7a, 0x90, 0x94), 1.0);
}

void iconCrop(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 32);
    // The kept region, tinted.
    const QRectF region(10.5, 10.5, 11, 11);
    p.setPen(Qt::NoPen);
    p.setBrush(vertical(region, withAlpha(colour::accentLight, 200), withAlpha(colour::accent, 160)));
    p.drawRect(region);

    // Upper mark: top edge and right side; lower mark: left side and bottom edge.
    const QPainterPath back = unite({rect({3, 7.5, 19, 3}), rect({21.5, 7.5, 3, 22})});
    const QPainterPath front = unite({rect({7.5, 2.5, 3, 22}), rect({7.5, 21.5, 22, 3})});
    iconShape(p, back, QColor(0xff, 0xff, 0xff), QColor(0xbf, 0xd9, 0xdc), 1.3);
    iconShape(p, front, QColor(0xff, 0xff, 0xff), QColor(0xbf, 0xd9, 0xdc), 1.3);
}

void iconEffect(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 32);
    // The box and the cone overlap between x 8.5 and 9.5, so the union leaves one outline without
    // a seam.
    const QPainterPath speaker = unite({roundedBox({3, 11.5, 6.5, 9.5}, 1.2),
                                        polygon({{8.5, 11.5}, {16, 5}, {16, 27.5}, {8.5, 21}})});
    iconShape(p, speaker, QColor(0xff, 0xff, 0xff), QColor(0xb7, 0xd3, 0xd6));

    // The arcs share the vertical middle of the cone, which spans y 5 to 27.5 and so centres on
    // 16.25.
    const QPointF c(15.5, 16.25);
    for (const qreal r : {5.5, 10.0}) {
        QPainterPath arc;
        const QRectF rect(c.x() - r, c.y() - r, 2 * r, 2 * r);
        // Qt measures arc angles counter-clockwise from three o'clock. Starting at -42 and
        // sweeping 84 ends at +42, an arc symmetric about the horizontal. Without arcMoveTo the
        // path would gain a line from its origin to the arc.
        arc.arcMoveTo(rect, -42);
        arc.arcTo(rect, -42, 84);
        outlinedStroke(p, arc, QColor(0x5f, 0xe6, 0xd8), 2.4, 1.2);
    }
    // Sparkle: four-pointed star.
    const QPointF s(26.5, 6);
    QPainterPath star;
    const qreal a = 5.0, b = 1.3;
    star.moveTo(s.x(), s.y() - a);
    // The control points sit only 0.52 units from the centre (1.3 * 0.4), which pulls each side
    // inwards and leaves thin points 5 units long.
    star.quadTo(s.x() + b * 0.4, s.y() - b * 0.4, s.x() + a, s.y());
    star.quadTo(s.x() + b * 0.4, s.y() + b * 0.4, s.x(), s.y() + a);
    star.quadTo(s.x() - b * 0.4, s.y() + b * 0.4, s.x() - a, s.y());
    star.quadTo(s.x() - b * 0.4, s.y() - b * 0.4, s.x(), s.y() - a);
    iconShape(p, star, QColor(0xff, 0xf4, 0xa8), colour::amber, 1.0);
}

void iconAbout(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 32);
    glossyBadge(p, QPointF(16, 16), 13, colour::sky, colour::skyDark);
    QPainterPath letter;
    // Dot and stem do not touch, the dot ending at y 11.7 and the stem starting at 13.2, so one
    // path can hold both without a union.
    letter.addEllipse(QPointF(16, 9.3), 2.4, 2.4);
    letter.addRoundedRect(QRectF(13.9, 13.2, 4.2, 11.8), 1.2, 1.2);
    whiteGlyph(p, letter, 0.7);
}

void iconHelp(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 32);
    glossyBadge(p, QPointF(16, 16), 13, QColor(0x8a, 0xe2, 0x72), colour::greenDark);
    // The font size counts in grid units here, because the text becomes a path before the Grid
    // scaling applies.
    whiteGlyph(p, textPath(QStringLiteral("?"), font(20, true), QPointF(16.3, 16.4)), 0.7);
}

void glyphMinimise(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    whiteGlyph(p, roundedBox(QRectF(3, 10.5, 10, 2.6), 1.0), 0.8);
}

void glyphClose(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    whiteGlyph(p, cross(4, 2.3), 0.8);
}

void glyphArrowUp(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    whiteGlyph(p, polygon({{8, 2}, {14.5, 9}, {10.5, 9}, {10.5, 14}, {5.5, 14}, {5.5, 9}, {1.5, 9}}), 1.0);
}

void glyphArrowDown(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    // The up arrow mirrored with y -> 16 - y. It is spelled out instead of flipping the painter,
    // which would also turn the shadow and gradient upside down.
    whiteGlyph(p, polygon({{8, 14}, {14.5, 7}, {10.5, 7}, {10.5, 2}, {5.5, 2}, {5.5, 7}, {1.5, 7}}), 1.0);
}

void glyphRemove(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    // Same cross as the close glyph but heavier, with its round ends reaching to 1.9 units from
    // the grid edge.
    whiteGlyph(p, cross(3.5, 3.2), 1.0);
}

void glyphClear(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    // Waste bin: lid with handle, tapered can with three ribs cut out.
    const QPainterPath can = polygon({{3.2, 6.3}, {12.8, 6.3}, {11.8, 15}, {4.2, 15}});
    QPainterPath ribs;
    for (const qreal x : {5.9, 7.6, 9.3})
        ribs.addRect(QRectF(x, 7.8, 0.9, 5.6));
    // The handle overlaps the lid and fuses with it, while the can starts at 6.3, leaving a 0.9
    // gap below the lid. The ribs are real holes, so the button behind shows through.
    whiteGlyph(p, unite({roundedBox({2, 3, 12, 2.4}, 0.8), roundedBox({6, 1, 4, 2.5}, 0.8), can.subtracted(ribs)}), 1.0);
}

void glyphGear(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    QPainterPath gear = circle(QPointF(8, 8), 5.3);
    for (int i = 0; i < 8; ++i) {
        QTransform t;
        t.translate(8, 8);
        t.rotate(i * 45.0);
        // One tooth, defined pointing up and turned in 45 degree steps. Its base corners lie about
        // 4.7 units from the centre, inside the 5.3 disc, so each tooth joins the body without a
        // gap.
        gear = gear.united(t.map(polygon({{-1.5, -4.5}, {1.5, -4.5}, {1.1, -7.4}, {-1.1, -7.4}})));
    }
    gear = gear.subtracted(circle(QPointF(8, 8), 2.2));
    whiteGlyph(p, gear, 0.8);
}

void glyphLog(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    QPainterPath page = polygon({{2.5, 1}, {10, 1}, {13.5, 4.5}, {13.5, 15}, {2.5, 15}});
    QPainterPath lines;
    for (const qreal y : {6.2, 8.7, 11.2})
        lines.addRect(QRectF(4.6, y, 6.8, 1.2));
    lines.addRect(QRectF(4.6, 3.7, 3.5, 1.2));
    QPainterPath fold = polygon({{10, 1}, {10, 4.5}, {13.5, 4.5}});
    // The fold area is removed from the white page and refilled below with a slightly smaller
    // tinted triangle, which leaves a thin slit along the diagonal edge.
    whiteGlyph(p, page.subtracted(lines).subtracted(fold), 0.8);
    p.save();
    p.setPen(Qt::NoPen);
    p.fillPath(polygon({{10, 1.6}, {10, 4.5}, {12.9, 4.5}}), QColor(0xb4, 0xd7, 0xda));
    p.restore();
}

void glyphPlay(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    QPainterPath tri = polygon({{5, 2.3}, {13.6, 8}, {5, 13.7}});
    // Stroking the triangle rounds its corners and adds 0.7 units all round; the union fills the
    // middle that the stroke leaves empty.
    whiteGlyph(p, strokeShape(tri, 1.4).united(tri), 0.9);
}

void glyphPause(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    QPainterPath bars;
    bars.addRoundedRect(QRectF(3.5, 2.5, 3.4, 11), 0.9, 0.9);
    bars.addRoundedRect(QRectF(9.1, 2.5, 3.4, 11), 0.9, 0.9);
    whiteGlyph(p, bars, 0.9);
}

void glyphStop(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    whiteGlyph(p, roundedBox(QRectF(3.5, 3.5, 9, 9), 1.3), 0.9);
}

void glyphCamera(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    QPainterPath body = unite({roundedBox({1, 4.3, 14, 10}, 2.0), roundedBox({5, 2.2, 6, 3.5}, 1.0)});
    // Cuts a hole of radius 3.6 and puts back a disc of radius 2.2, leaving a 1.4 wide ring open
    // around the lens. The disc lies wholly inside the hole, so addPath is enough.
    body = body.subtracted(circle(QPointF(8, 9.3), 3.6));
    body.addPath(circle(QPointF(8, 9.3), 2.2));
    whiteGlyph(p, body, 0.9);
}

void glyphFolder(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 16);
    QPainterPath back;
    back.moveTo(1.5, 3.5);
    back.lineTo(6, 3.5);
    back.lineTo(7.5, 5);
    back.lineTo(13.5, 5);
    back.lineTo(13.5, 13);
    back.lineTo(1.5, 13);
    back.closeSubpath();
    // The back is filled by hand in a flat, darker tint with its own shadow, so that the white
    // front flap drawn by whiteGlyph stands out from it.
    p.save();
    p.setPen(Qt::NoPen);
    p.fillPath(back.translated(0, 0.9), QColor(0, 30, 34, 120));
    p.fillPath(back, QColor(0xc6, 0xe2, 0xe4));
    p.restore();
    whiteGlyph(p, polygon({{3, 7}, {15, 7}, {13.5, 13}, {1.5, 13}}), 0.5);
}

// Paints nothing but still fits IconPainter, so it can be used where a painter is required and no
// picture is wanted.
void glyphNone(QPainter &, const QRectF &)
{
}

void emblem(QPainter &p, const QRectF &box)
{
    Grid g(p, box, 256);
    const QRectF tile(10, 10, 236, 236);
    // Drop shadow under the tile.
    p.setPen(Qt::NoPen);
    // Six faint layers add up to a soft edge: each has alpha 14, and where all overlap the total
    // is about 73. Each step is wider and lower, the last reaching y 253, still inside the 256
    // grid.
    for (int i = 0; i < 6; ++i) {
        p.setBrush(QColor(0, 20, 24, 14));
        p.drawRoundedRect(tile.adjusted(-i * 0.8 + 2, i + 2, i * 0.8 - 2, i + 2), 56, 56);
    }
    const QPainterPath tilePath = roundedRect(tile, 54);
    p.fillPath(tilePath, vertical(tile, QColor(0x2c, 0xb0, 0xb2), QColor(0x0a, 0x46, 0x4e)));
    p.save();
    p.setClipPath(tilePath);
    QRadialGradient glow(QPointF(128, 70), 160);
    glow.setColorAt(0, QColor(0x7c, 0xf0, 0xe0, 110));
    glow.setColorAt(1, QColor(0x7c, 0xf0, 0xe0, 0));
    p.fillRect(tile, glow);
    p.restore();

    // A circular "convert" arrow around a play sign; the arrow opens towards the play tip.
    const QPointF c(126, 128);
    const qreal r = 66;
    const QRectF orbit(c.x() - r, c.y() - r, 2 * r, 2 * r);
    QPainterPath arc;
    arc.arcMoveTo(orbit, 62);
    // Sweeps 298 degrees counter-clockwise from 62 to 360, so the arc ends at three o'clock, at
    // (192, 128), heading up. The remaining 62 degrees are the gap in front of the arrowhead.
    arc.arcTo(orbit, 62, 298);
    QPainterPathStroker stroker;
    stroker.setWidth(22);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath ring = stroker.createStroke(arc);
    const QPointF end = arc.currentPosition();
    // The head points straight up because that is the arc's direction at its end; changing the
    // sweep means turning the head too. Its base sits 4 units below the end so that it overlaps
    // the ring and fuses with it.
    ring = ring.united(polygon({end + QPointF(-27, 4), end + QPointF(27, 4), end + QPointF(0, -33)}));
    p.fillPath(ring.translated(0, 6), QColor(0, 25, 30, 90));
    p.fillPath(ring, vertical(ring.boundingRect(), QColor(0xff, 0xff, 0xff), QColor(0xc4, 0xe6, 0xe8)));

    QPainterPath tri = polygon({{106, 92}, {166, 128}, {106, 164}});
    tri = strokeShape(tri, 14).united(tri);
    p.fillPath(tri.translated(0, 4), QColor(0, 25, 30, 80));
    p.fillPath(tri, vertical(tri.boundingRect(), QColor(0xa6, 0xff, 0xcf), QColor(0x19, 0xbd, 0x8a)));

    // Glass sheen over the upper half of the tile.
    p.save();
    p.setClipPath(tilePath);
    QPainterPath sheen;
    sheen.moveTo(tile.left(), tile.top());
    sheen.lineTo(tile.right(), tile.top());
    sheen.lineTo(tile.right(), 100);
    sheen.cubicTo(180, 128, 80, 132, tile.left(), 118);
    sheen.closeSubpath();
    QLinearGradient sg(QPointF(0, tile.top()), QPointF(0, 130));
    sg.setColorAt(0, QColor(255, 255, 255, 95));
    sg.setColorAt(1, QColor(255, 255, 255, 12));
    p.fillPath(sheen, sg);
    p.restore();
    // The shadow loop left its brush set, and without clearing it both outlines below would be
    // filled. The light line is inset by 3 and its radius reduced from 54 to 51, so it stays
    // parallel to the dark edge.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 90), 3));
    p.drawRoundedRect(tile.adjusted(3, 3, -3, -3), 51, 51);
    p.setPen(QPen(QColor(0x04, 0x2a, 0x30), 3));
    p.drawPath(tilePath);
}

void screenEmblem(QPainter &p, const QRectF &box, const QColor &c)
{
    Grid g(p, box, 64);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(c, 3));
    p.drawEllipse(QPointF(32, 32), 29, 29);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath tri = polygon({{25, 19}, {46, 32}, {25, 45}});
    // Drawn as one united path so that a translucent colour covers evenly instead of darkening
    // where stroke and fill overlap.
    p.drawPath(strokeShape(tri, 4).united(tri));
}

void dropEmblem(QPainter &p, const QRectF &box, const QColor &c)
{
    Grid g(p, box, 64);
    // Film frame with sprockets and a downward arrow dropping into it.
    p.setPen(QPen(c, 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(6, 26, 52, 34), 4, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // Six columns, from x = 11 to 51, with the last hole ending at 55, inside the frame's right
    // side at 58.
    for (qreal x = 11; x < 55; x += 8) {
        p.drawRoundedRect(QRectF(x, 29.5, 4, 3.5), 1, 1);
        p.drawRoundedRect(QRectF(x, 53, 4, 3.5), 1, 1);
    }
    p.drawPath(polygon({{32, 50}, {44, 38}, {36.5, 38}, {36.5, 4}, {27.5, 4}, {27.5, 38}, {20, 38}}));
}

} // namespace skin
