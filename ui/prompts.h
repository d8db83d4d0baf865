#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qeromux {

// Where the open dialog for sources opens: its folder and the file-type filter
// in force. Empty texts leave the dialog's own defaults.
struct SourceDialogPlace
{
    QString folder;
    QString filter;
};

// The file types the open dialog for sources offers, the first in force unless
// another was chosen: the video files ffmpeg reads commonly, Flash Video, all.
QStringList sourceFileFilters();

// Where the open dialog for sources opens when no place was kept: the user's
// videos folder, else the home folder.
QString firstSourceFolder(const QString &homeDir);

// The button a question's box has ready for Return.
enum class DefaultAnswer { No, Yes };

// Every question and notice the program puts to the user goes through here,
// so tests can answer them without a message box.
class Prompts
{
public:
    virtual ~Prompts() = default;
    // Yes/No box whose top-left corner is at (form left + 310, form top + 150); true only for Yes.
    // No is the default unless saying No would lose the user's work.
    virtual bool askYesNo(QWidget *form, const QString &text, DefaultAnswer preferred = DefaultAnswer::No) = 0;
    // Plain notice with an OK button at the system's place.
    virtual void notice(QWidget *owner, const QString &text, const QString &title = QStringLiteral("Qeromux")) = 0;
    // Information box with a single Yes button, placed like the questions.
    virtual void inform(QWidget *form, const QString &text) = 0;
    // The general error report's box.
    virtual void error(QWidget *owner, const QString &text) = 0;
    // The folder browser, opened at folder: one existing folder, or empty for Cancel.
    virtual QString browseForFolder(QWidget *owner, const QString &prompt, const QString &folder) = 0;
    // The open dialog for sources: the chosen files in the dialog's order, empty for
    // Cancel. It opens at place, and an accepted dialog leaves its own place there.
    virtual QStringList chooseSourceFiles(QWidget *owner, SourceDialogPlace &place) = 0;
};

class MessageBoxPrompts : public Prompts
{
public:
    bool askYesNo(QWidget *form, const QString &text, DefaultAnswer preferred = DefaultAnswer::No) override;
    void notice(QWidget *owner, const QString &text, const QString &title) override;
    void inform(QWidget *form, const QString &text) override;
    void error(QWidget *owner, const QString &text) override;
    QString browseForFolder(QWidget *owner, const QString &prompt, const QString &folder) override;
    QStringList chooseSourceFiles(QWidget *owner, SourceDialogPlace &place) override;
};

} // namespace qeromux
