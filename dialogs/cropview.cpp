/*
 * Draws the crop preview from a stored still, note and layout. The setters only store a value and
 * ask for a repaint; paintEvent derives the geometry anew each time, so it follows the widget's
 * size. Positions are worked out in source pixels and then mapped with one scale and one origin,
 * which keeps still, margins and borders aligned. The painting order matters, as each layer covers
 * the one before it.
 */
#include "dialogs/cropview.h"

#include <QPainter>
#include <QPainterPath>

namespace qeromux {

CropView::CropView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("cropView"));
}

void CropView::setStill(const QImage &still)
{
    m_still = still;
    update();
}

void CropView::setNote(const QString &note)
{
    m_note = note;
    update();
}

void CropView::setCropLayout(const CropLayout &layout)
{
    m_layout = layout;
    update();
}

QRectF CropView::frameOverSource(const CropLayout &layout)
{
    const QRectF kept(layout.kept);
    // Also keeps the divisions below from dividing by zero.
    if (kept.isEmpty() || layout.picture.isEmpty())
        return kept;
    // Source pixels per output pixel, taken separately for each direction because scaling may
    // change the proportions. With 1920x1080 kept, a 1280x720 picture and pads of 120 above and
    // below, both factors are 1.5 and the frame grows by 180 at top and bottom.
    const double sx = kept.width() / layout.picture.width();
    const double sy = kept.height() / layout.picture.height();
    return kept.adjusted(-layout.pads.left() * sx, -layout.pads.top() * sy, layout.pads.right() * sx,
                         layout.pads.bottom() * sy);
}

void CropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x10, 0x24, 0x27));
    painter.setPen(QColor(0xd9, 0xf1, 0xef));
    if (m_layout.source.isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                         m_note.isEmpty() ? QStringLiteral("The picture size of this file is unknown.") : m_note);
        return;
    }

    // Source pixels to widget pixels: the source and the output frame both fit.
    const QRectF source(QPointF(0, 0), QSizeF(m_layout.source));
    const QRectF frame = frameOverSource(m_layout);
    // Neither contains the other in general: margins make the source reach past the frame, borders
    // make the frame reach past the source.
    const QRectF all = source.united(frame);
    const QRectF area = QRectF(rect()).adjusted(6, 6, -6, -6);
    const double scale = std::min(area.width() / all.width(), area.height() / all.height());
    // Centres the united area. Its top left can be negative when borders stick out above or left
    // of the source, so that offset is taken off again.
    const QPointF origin = area.center() - QPointF(all.width() * scale / 2, all.height() * scale / 2)
                           - all.topLeft() * scale;
    const auto map = [&](const QRectF &r) {
        return QRectF(origin + r.topLeft() * scale, r.size() * scale);
    };

    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF shown = map(source);
    if (!m_still.isNull())
        painter.drawImage(shown, m_still);
    else
        painter.fillRect(shown, QColor(0x33, 0x4d, 0x50));

    // The cut-away margins, dimmed.
    const QRectF kept = map(QRectF(m_layout.kept));
    // Subtracting the kept area leaves only the margins to dim. With nothing kept, the whole
    // picture is dimmed.
    QPainterPath outside;
    outside.addRect(shown);
    QPainterPath inside;
    inside.addRect(kept);
    painter.fillPath(outside.subtracted(inside), QColor(0, 0, 0, 170));

    if (!m_layout.kept.isEmpty()) {
        // The black borders the encoder adds, then the frame it writes.
        const QRectF out = map(frame);
        QPainterPath borders;
        borders.addRect(out);
        borders = borders.subtracted(inside);
        painter.fillPath(borders, QBrush(QColor(0, 0, 0, 200)));
        painter.fillPath(borders, QBrush(QColor(0xff, 0xb0, 0x30, 110), Qt::BDiagPattern));
        painter.setPen(QPen(QColor(0xff, 0xb0, 0x30), 1.5, Qt::DashLine));
        // Inset by half the pen width, so the line stays inside the frame's edge; the kept outline
        // below does the same with 1 for its pen of 2.
        painter.drawRect(out.adjusted(0.75, 0.75, -0.75, -0.75));
        painter.setPen(QPen(QColor(0x6e, 0xe6, 0xcf), 2));
        painter.drawRect(kept.adjusted(1, 1, -1, -1));
    }
    if (!m_note.isEmpty() && m_still.isNull()) {
        painter.setPen(QColor(0xd9, 0xf1, 0xef));
        painter.drawText(shown, Qt::AlignCenter | Qt::TextWordWrap, m_note);
    }
}

} // namespace qeromux
