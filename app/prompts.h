#pragma once

#include <QString>

class QWidget;

namespace qeromux {

// Every question and notice the program puts to the user goes through here,
// so tests can answer them without a message box.
class Prompts
{
public:
    virtual ~Prompts() = default;
    // Yes/No box whose top-left corner is at (form left + 310, form top + 150); true only for Yes.
    virtual bool askYesNo(QWidget *form, const QString &text) = 0;
    // Plain notice with an OK button at the system's place.
    virtual void notice(QWidget *owner, const QString &text, const QString &title = QStringLiteral("Qeromux")) = 0;
    // The general error report's box.
    virtual void error(QWidget *owner, const QString &text) = 0;
};

class MessageBoxPrompts : public Prompts
{
public:
    bool askYesNo(QWidget *form, const QString &text) override;
    void notice(QWidget *owner, const QString &text, const QString &title) override;
    void error(QWidget *owner, const QString &text) override;
};

} // namespace qeromux
