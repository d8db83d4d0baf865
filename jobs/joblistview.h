#pragma once

#include <QTreeView>

namespace qeromux {

// The job list's view. Tells of every mouse press once the view has updated
// its own selection for it, with the position in the viewport's coordinates.
class JobListView : public QTreeView
{
    Q_OBJECT
public:
    using QTreeView::QTreeView;

signals:
    void mouseDown(Qt::MouseButton button, QPoint position);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

} // namespace qeromux
