#pragma once

#include <QPlainTextEdit>
#include <QWidget>

namespace qeromux {

// The log window: a read-only memo that only ever grows. Shown and hidden by
// the main window's log button; text arrives whether it is shown or not.
class TlogFrm : public QWidget
{
    Q_OBJECT
public:
    explicit TlogFrm(QWidget *parent = nullptr);

    // Appends at the end without touching what is there, and puts the caret at
    // the end, so a poll costs only its new text.
    void append(const QString &text);
    QString text() const { return Memo1->toPlainText(); }
    QPlainTextEdit *memo() const { return Memo1; }

private:
    QPlainTextEdit *Memo1;
};

// The size the log opens at: wide enough for a command line of characters
// charWidth wide, within nine tenths of the screen, and never narrower than
// it used to be.
QSize logWindowSize(int charWidth, QSize screen);

} // namespace qeromux
