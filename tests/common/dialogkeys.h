#pragma once

// A key struck in a field of a shown modal dialog, as a user strikes it there.

#include <QApplication>
#include <QDialog>
#include <QTest>

namespace dialogkeys {

// Gives the dialog's field named field the focus, strikes key in it and tells how
// the dialog closed: its result, -1 while it stays open, -2 when no such field
// takes the focus.
inline int closedByKey(QDialog &dialog, const QString &field, Qt::Key key)
{
    QApplication::setActiveWindow(&dialog); // the offscreen platform activates no window itself
    auto *target = dialog.findChild<QWidget *>(field);
    if (!target)
        return -2;
    target->setFocus();
    if (QApplication::focusWidget() != target)
        return -2;
    QTest::keyClick(target, key);
    return dialog.isVisible() ? -1 : dialog.result();
}

} // namespace dialogkeys
