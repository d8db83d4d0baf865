#include "dialogs/logwindow.h"

#include <QFontDatabase>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qeromux {

TlogFrm::TlogFrm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Memo1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("logFrm"));
    setWindowTitle(QStringLiteral("LOG"));
    resize(397, 366); // the user may make it larger or smaller
    setMinimumSize(160, 100);
    move(700, 182);
    setWindowOpacity(235.0 / 255.0);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    // A caret the keys move, so the log scrolls and selects from the keyboard too.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)); // encoder output lines up in columns
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setPlainText(QStringLiteral("You are welcome!\n"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
}

void TlogFrm::append(const QString &text)
{
    if (text.isEmpty())
        return;
    QTextCursor cursor(Memo1->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text);
    Memo1->moveCursor(QTextCursor::End);
}

} // namespace qeromux
