#include "jobs/joblistview.h"

#include "ui/imagebutton.h"

#include <QMouseEvent>
#include <QPainter>

namespace qeromux {

void JobListView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    emit mouseDown(event->button(), event->position().toPoint());
}

// The focused row's frame comes and goes with the focus.
void JobListView::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    viewport()->update();
}

void JobListView::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    viewport()->update();
}

void JobListView::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QTreeView::drawRow(painter, option, index);
    // The style's own focus mark is a faint dotted line; the row that Up, Down and
    // Space act on gets the skin's frame across the whole row instead.
    if (hasFocus() && index.row() == currentIndex().row())
        paintFocusFrame(*painter, QRect(0, option.rect.top(), viewport()->width(), option.rect.height()), focusFrameDark);
}

} // namespace qeromux
