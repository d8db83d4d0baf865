/*
 * Each call builds its box on the stack and blocks in exec(), whose own event loop keeps the
 * program alive until the user answers.
 */
#include "app/prompts.h"

#include <QMessageBox>
#include <QWidget>

namespace qeromux {

bool MessageBoxPrompts::askYesNo(QWidget *form, const QString &text)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Qeromux"), text, QMessageBox::Yes | QMessageBox::No, form);
    // Enter pressed on an unread box then answers No, so Yes takes a deliberate choice.
    box.setDefaultButton(QMessageBox::No);
    if (form) {
        const QPoint at = form->frameGeometry().topLeft() + QPoint(310, 150);
        box.move(at); // the window manager may still place it elsewhere
    }
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxPrompts::notice(QWidget *owner, const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::Ok, owner);
    box.exec();
}

void MessageBoxPrompts::error(QWidget *owner, const QString &text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Ok, owner);
    box.exec();
}

} // namespace qeromux
