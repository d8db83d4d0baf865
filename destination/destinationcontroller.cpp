#include "destination/destinationcontroller.h"

#include "app/mainwindow.h"
#include "destination/destinationfolder.h"

#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>

namespace qeromux {

namespace {
const QString notValidFolder = QStringLiteral("Destination folder is not valid.\r\n\r\nPlease input another folder.");
}

DestinationController::DestinationController(TForm1 &form)
    : QObject(&form), m_form(form)
{
    m_form.pathdir->installEventFilter(this);
    connect(m_form.browseBtn, &QAbstractButton::clicked, this, [this] { m_form.guard([this] { m_form.browseBtnClick(); }); });
    connect(m_form.OpenBtn, &QAbstractButton::clicked, this, [this] { m_form.guard([this] { m_form.OpenBtnClick(); }); });
}

bool DestinationController::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        m_form.guard([this] { pathdirMouseUp(); });
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_form.guard([this] { pathdirKeyPress(); });
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        m_form.guard([this, key] { pathdirKeyUp(key); });
        break;
    }
    case QEvent::FocusOut: {
        // A message box or a menu taking the focus for a moment is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_form.guard([this] { pathdirExit(); });
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DestinationController::pathdirMouseUp()
{
    QDir::setCurrent(m_form.paths().defaultOutputDir);
    m_form.pathdir->selectAll();
    m_previousDestination = m_form.pathdir->text();
}

void DestinationController::pathdirKeyUp(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Delete:
        return;
    default:
        break;
    }
    QLineEdit *edit = m_form.pathdir;
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const std::optional<QString> proposal = m_form.destinationHistory().completion(edit->text().left(caret));
    if (!proposal)
        return;
    edit->setText(*proposal);
    edit->setSelection(caret, static_cast<int>(proposal->size()) - caret);
}

void DestinationController::refuseEntry()
{
    m_form.prompts().notice(&m_form, notValidFolder);
    m_form.pathdir->setText(m_previousDestination);
    browseBtnClick();
}

void DestinationController::pathdirKeyPress()
{
    QLineEdit *edit = m_form.pathdir;
    edit->setText(resolveTypedDestination(edit->text(), m_form.paths().defaultOutputDir, m_form.homeDir()));
    if (!isExistingFolder(edit->text())) {
        if (!m_form.prompts().askYesNo(&m_form, QStringLiteral("Create a new folder? "))) {
            edit->setText(m_previousDestination);
            return;
        }
        if (!QDir().mkdir(edit->text())) {
            refuseEntry();
            return;
        }
    }
    applyFolderToJobs();
}

void DestinationController::pathdirExit()
{
    if (isExistingFolder(m_form.pathdir->text()))
        m_form.destinationHistory().add(m_form.pathdir->text());
    else
        m_form.pathdir->setText(m_previousDestination);
}

void DestinationController::browseBtnClick()
{
    const QString folder = m_form.prompts().browseForFolder(&m_form, QStringLiteral("Please select a folder:"));
    if (folder.isEmpty())
        return;
    m_form.pathdir->setText(QDir::toNativeSeparators(folder));
    m_form.destinationHistory().add(m_form.pathdir->text());
    applyFolderToJobs();
}

void DestinationController::OpenBtnClick()
{
    const QString folder = m_form.pathdir->text();
    if (isExistingFolder(folder))
        m_form.openLocalPath(folder);
}

void DestinationController::settleTypedDestination()
{
    if (!m_form.pathdir->isModified())
        return;
    pathdirKeyPress();
    pathdirExit();
    m_form.pathdir->setModified(false);
}

QString DestinationController::ensureDestinationFolder()
{
    const QString folder = qeromux::ensureDestinationFolder(
        m_form.pathdir->text(), defaultDestinationFolder(m_form.homeDir()), m_form.paths().defaultOutputDir);
    m_form.pathdir->setText(folder);
    return folder;
}

void DestinationController::applyFolderToJobs()
{
    const QList<int> rows = jobsToChange(m_form.jobSelection());
    qeromux::applyFolderToJobs(m_form.jobs(), rows, m_form.pathdir->text());
}

} // namespace qeromux
