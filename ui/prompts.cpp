/*
 * Puts questions, notices and file choices to the user through modal Qt dialogs; each call blocks
 * until the user answers and returns the result directly. Questions and information boxes share
 * one placement helper, while notices and errors leave their position to Qt. The class holds no
 * state of its own: what carries over from one source dialog to the next is the place the caller
 * passes in by reference.
 */
#include "ui/prompts.h"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

namespace qeromux {

namespace {

// With a form framed at (100, 50) the box is moved to (410, 200); without a form Qt picks the
// position.
int execAtQuestionPlace(QMessageBox &box, QWidget *form)
{
    if (form)
        box.move(form->frameGeometry().topLeft() + QPoint(310, 150)); // the window manager may still place it elsewhere
    return box.exec();
}

} // namespace

bool MessageBoxPrompts::askYesNo(QWidget *form, const QString &text, DefaultAnswer preferred)
{
    QMessageBox box(QMessageBox::Question, QStringLiteral("Qeromux"), text, QMessageBox::Yes | QMessageBox::No, form);
    box.setDefaultButton(preferred == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Escape counts as No here, so dismissing the box gives false even when Yes is the default
    // button.
    return execAtQuestionPlace(box, form) == QMessageBox::Yes;
}

void MessageBoxPrompts::inform(QWidget *form, const QString &text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Qeromux"), text, QMessageBox::Yes, form);
    execAtQuestionPlace(box, form);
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

QStringList sourceFileFilters()
{
    // A kept filter is matched against these texts exactly, so rewording one sends users who had
    // it back to the first entry.
    return {QStringLiteral("Video files (*.flv *.mp4 *.m4v *.mov *.mkv *.webm *.avi *.wmv *.mpg *.mpeg *.ts *.m2ts *.3gp "
                           "*.ogv)"),
            QStringLiteral("Flash Video Format(*.flv)"), QStringLiteral("All Files(*)")};
}

QString firstSourceFolder(const QString &homeDir)
{
    const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // The emptiness test is needed because QDir treats an empty path as the current directory,
    // which would pass exists().
    return !videos.isEmpty() && QDir(videos).exists() ? videos : homeDir;
}

QString MessageBoxPrompts::browseForFolder(QWidget *owner, const QString &prompt, const QString &folder)
{
    return QFileDialog::getExistingDirectory(owner, prompt, QDir(folder).exists() ? folder : QDir::currentPath());
}

QStringList MessageBoxPrompts::chooseSourceFiles(QWidget *owner, SourceDialogPlace &place)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList filters = sourceFileFilters();
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.contains(place.filter) ? place.filter : filters.first());
    dialog.setDirectory(!place.folder.isEmpty() && QDir(place.folder).exists() ? place.folder
                                                                                : firstSourceFolder(QDir::homePath()));
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setSizeGripEnabled(true);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    // Reached only on acceptance, so cancelling keeps the caller's previous folder and filter.
    place = {dialog.directory().absolutePath(), dialog.selectedNameFilter()};
    return dialog.selectedFiles();
}

} // namespace qeromux
