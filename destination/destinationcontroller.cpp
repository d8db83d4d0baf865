/*
 * Turns events in the destination box and clicks on its two buttons into an output folder and new
 * paths for the jobs. The box's events arrive through an event filter, the clicks through
 * connections, and both run inside the guard service. Enter resolves the typed text, creates the
 * folder after a question and then moves the jobs. Leaving the box records the folder in the
 * history, or puts the earlier text back when there is no such folder.
 */
#include "destination/destinationcontroller.h"

#include "destination/destinationfolder.h"
#include "jobs/jobedits.h"
#include "jobs/joblistmodel.h"

#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>

namespace qeromux {

namespace {
const QString notValidFolder = QStringLiteral("Destination folder is not valid.\r\n\r\nPlease input another folder.");
}

DestinationController::DestinationController(DestinationControls controls, DestinationServices services, QObject *parent)
    : QObject(parent), m_controls(controls), m_services(std::move(services))
{
    m_controls.pathdir->installEventFilter(this);
    connect(m_controls.browseBtn, &QAbstractButton::clicked, this, [this] { m_services.guard([this] { browseBtnClick(); }); });
    connect(m_controls.OpenBtn, &QAbstractButton::clicked, this, [this] { m_services.guard([this] { OpenBtnClick(); }); });
}

bool DestinationController::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        m_services.guard([this] { pathdirMouseUp(); });
        break;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter is consumed here, so the line edit never sees the press and emits no
        // returnPressed.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_services.guard([this] { pathdirKeyPress(); });
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // The typed letter went into the box at the press, so the text is already up to date when
        // a proposal is looked up.
        m_services.guard([this, key] { pathdirKeyUp(key); });
        break;
    }
    case QEvent::FocusOut: {
        // A message box or a menu taking the focus for a moment is no leaving.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            m_services.guard([this] { pathdirExit(); });
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void DestinationController::pathdirMouseUp()
{
    // The working directory belongs to the whole process, so relative paths used afterwards start
    // at the default output folder.
    QDir::setCurrent(m_services.paths->defaultOutputDir);
    m_controls.pathdir->selectAll();
    // The text to go back to is noted only here, and stays empty until the first mouse release in
    // the box.
    m_previousDestination = m_controls.pathdir->text();
}

void DestinationController::pathdirKeyUp(int key)
{
    // Keys that delete or move the caret bring no proposal; otherwise Backspace would have the
    // removed ending put straight back.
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
    QLineEdit *edit = m_controls.pathdir;
    // A selected ending left by an earlier proposal is not typed text, so only what stands before
    // it is matched. With "/home/a" typed and "/home/anna" found, caret is 7 and the last 3
    // letters are selected, ready to be typed over.
    const int caret = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const std::optional<QString> proposal = m_services.history->completion(edit->text().left(caret));
    if (!proposal)
        return;
    edit->setText(*proposal);
    edit->setSelection(caret, static_cast<int>(proposal->size()) - caret);
}

// The earlier text goes back before the dialog opens, so the dialog starts from it and a cancelled
// dialog leaves it in the box. A folder chosen there is applied by browseBtnClick, so the caller
// has nothing left to do.
void DestinationController::refuseEntry()
{
    m_services.prompts->notice(m_controls.form, notValidFolder);
    m_controls.pathdir->setText(m_previousDestination);
    browseBtnClick();
}

void DestinationController::pathdirKeyPress()
{
    QLineEdit *edit = m_controls.pathdir;
    // Written back first, so that the question, mkdir and the jobs all work with the same full
    // path.
    edit->setText(resolveTypedDestination(edit->text(), m_services.paths->defaultOutputDir, m_services.homeDir));
    if (!isExistingFolder(edit->text())) {
        if (!m_services.prompts->askYesNo(m_controls.form, createFolderQuestion(edit->text()))) {
            edit->setText(m_previousDestination);
            return;
        }
        // mkdir makes one level only, so a path whose parent folder is missing ends in
        // refuseEntry.
        if (!QDir().mkdir(edit->text())) {
            refuseEntry();
            return;
        }
    }
    applyFolderToJobs();
}

// Asks nothing and moves no jobs, unlike Enter.
void DestinationController::pathdirExit()
{
    if (isExistingFolder(m_controls.pathdir->text()))
        m_services.history->add(m_controls.pathdir->text());
    else
        m_controls.pathdir->setText(m_previousDestination);
}

void DestinationController::browseBtnClick()
{
    const QString folder = m_services.prompts->browseForFolder(m_controls.form, QStringLiteral("Please select a folder:"),
                                                               m_controls.pathdir->text());
    if (folder.isEmpty())
        return;
    m_controls.pathdir->setText(QDir::toNativeSeparators(folder));
    m_services.history->add(m_controls.pathdir->text());
    applyFolderToJobs();
}

void DestinationController::OpenBtnClick()
{
    const QString folder = m_controls.pathdir->text();
    if (isExistingFolder(folder))
        m_services.openLocalPath(folder);
}

void DestinationController::settleTypedDestination()
{
    // setText clears this flag, so a folder put in by Browse is not applied a second time.
    if (!m_controls.pathdir->isModified())
        return;
    // The order matters: the first call makes the text a full path and may create the folder, and
    // only then can the second find and record it.
    pathdirKeyPress();
    pathdirExit();
    m_controls.pathdir->setModified(false);
}

QString DestinationController::ensureDestinationFolder()
{
    // The qualified name is needed, because inside the class the bare name finds the member, which
    // takes no arguments.
    const QString folder = qeromux::ensureDestinationFolder(
        m_controls.pathdir->text(), defaultDestinationFolder(m_services.homeDir), m_services.paths->defaultOutputDir);
    m_controls.pathdir->setText(folder);
    return folder;
}

void DestinationController::applyFolderToJobs()
{
    JobListModel &jobs = *m_services.jobs;
    const QString folder = m_controls.pathdir->text();
    // No row chosen: the box speaks for the whole list, once the user agrees.
    const QList<int> rows = jobsForChoice(jobs, *m_services.selection, [&](int count) {
        return m_services.prompts->askYesNo(m_controls.form, moveJobsQuestion(count, folder));
    });
    qeromux::applyFolderToJobs(jobs, rows, folder);
    // The call above passes over locked rows without a word, so this notice is what tells the
    // user.
    if (allLocked(jobs, rows))
        m_services.prompts->notice(m_controls.form, lockedJobNotice());
}

} // namespace qeromux
