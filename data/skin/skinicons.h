#pragma once

// Vector icons of the skin. Each painter draws into the given box; the box is
// a square design grid (tool icons 32 units, small glyphs 16 units).

#include <QPainter>
#include <QRectF>

namespace skin {

using IconPainter = void (*)(QPainter &p, const QRectF &box);

// Tool row: colourful outlined icons on the dark header.
void iconAdd(QPainter &p, const QRectF &box);
void iconTrim(QPainter &p, const QRectF &box);
void iconCrop(QPainter &p, const QRectF &box);
void iconEffect(QPainter &p, const QRectF &box);
void iconAbout(QPainter &p, const QRectF &box);
void iconHelp(QPainter &p, const QRectF &box);

// White glyphs for glossy buttons.
void glyphMinimise(QPainter &p, const QRectF &box);
void glyphClose(QPainter &p, const QRectF &box);
void glyphArrowUp(QPainter &p, const QRectF &box);
void glyphArrowDown(QPainter &p, const QRectF &box);
void glyphRemove(QPainter &p, const QRectF &box);
void glyphClear(QPainter &p, const QRectF &box);
void glyphGear(QPainter &p, const QRectF &box);
void glyphLog(QPainter &p, const QRectF &box);
void glyphPlay(QPainter &p, const QRectF &box);
void glyphPause(QPainter &p, const QRectF &box);
void glyphStop(QPainter &p, const QRectF &box);
void glyphCamera(QPainter &p, const QRectF &box);
void glyphFolder(QPainter &p, const QRectF &box);
void glyphNone(QPainter &p, const QRectF &box);

// The product emblem (rounded tile with a play ring), drawn into a square box.
void emblem(QPainter &p, const QRectF &box);

// Faint line-art pictures for the idle preview screen and the empty job list.
void screenEmblem(QPainter &p, const QRectF &box, const QColor &c);
void dropEmblem(QPainter &p, const QRectF &box, const QColor &c);

} // namespace skin
