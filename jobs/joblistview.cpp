#include "jobs/joblistview.h"

#include <QMouseEvent>

namespace qeromux {

void JobListView::mousePressEvent(QMouseEvent *event)
{
    QTreeView::mousePressEvent(event);
    emit mouseDown(event->button(), event->position().toPoint());
}

} // namespace qeromux
