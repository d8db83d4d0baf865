#include "dialogs/logwindow.h"

#include "ui/accessnames.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QScreen>
#include <QTextCursor>
#include <QVBoxLayout>

namespace qeromux {

TlogFrm::TlogFrm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , Memo1(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("logFrm"));
    setWindowTitle(QStringLiteral("LOG"));
    setMinimumSize(160, 100);
    setWindowOpacity(235.0 / 255.0);

    Memo1->setObjectName(QStringLiteral("Memo1"));
    nameControl(Memo1, QStringLiteral("Log"));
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
    // Wide enough for a job's command line where the screen allows; the user
    // may make it larger or smaller, and it keeps that size while hidden.
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = logWindowSize(QFontMetrics(Memo1->font()).horizontalAdvance(QLatin1Char('x')), screen.size());
    resize(size);
    move(screen.left() + qBound(0, 700, qMax(0, screen.width() - size.width())), screen.top() + 182);
}

QSize logWindowSize(int charWidth, QSize screen)
{
    // A command line with a source and an output path runs to some 200 characters;
    // the margin covers the scroll bar and the frame.
    constexpr int columns = 200;
    constexpr int margin = 40;
    return {qBound(397, columns * charWidth + margin, qMax(397, screen.width() * 9 / 10)), 366};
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
