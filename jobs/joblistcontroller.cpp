#include "jobs/joblistcontroller.h"

#include "app/choicekeeper.h"
#include "app/mainwindow.h"
#include "destination/destinationcontroller.h"
#include "destination/logwindow.h"
#include "profiles/profilechooser.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QThread>

namespace qeromux {

namespace {

QStringList localFiles(const QMimeData *mime)
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    return files;
}

} // namespace

JobListController::JobListController(TForm1 &form)
    : QObject(&form), m_form(form),
      m_sources(new SourceQueue(
          form.jobs(), [&form](const std::function<void()> &step) { form.guard(step); },
          QThread::idealThreadCount(), this))
{
    // Files are dropped on the list or the panel behind it, nowhere else.
    for (QWidget *target : {static_cast<QWidget *>(m_form.listview->viewport()), static_cast<QWidget *>(m_form.listPanel)}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

AddContext JobListController::addContext() const
{
    AddContext context;
    context.appDir = m_form.paths().appDir;
    context.scratchPath = m_form.paths().scratchPath;
    context.profileName = m_form.profileBox->currentText();
    context.profilePosition = m_form.profileChooser().positionShown();
    context.videoQuality = m_form.VQualityBtn->currentIndex();
    context.audioQuality = m_form.AQualityBtn->currentIndex();
    context.files = m_form.profileChooser().files();
    context.destinationFolder = [this] { return m_form.destinationController().ensureDestinationFolder(); };
    return context;
}

void JobListController::addFiles(const QStringList &files, std::function<void(bool completed)> done)
{
    SourceQueue::Add add;
    add.files = files;
    add.context = addContext();
    if (!files.isEmpty()) {
        // Every file of the pick goes to the folder shown at the pick, whatever row is
        // pressed while the files are probed.
        const QString folder = m_form.destinationController().ensureDestinationFolder();
        add.context.destinationFolder = [folder] { return folder; };
    }
    add.reports = {
        [this](const QString &text) { m_form.prompts().notice(&m_form, text); },
        [this](const QString &text) { m_form.prompts().inform(&m_form, text); },
        [this](const QString &text) { m_form.logFrm()->append(text); },
    };
    add.added = [this](int) { rowAdded(); };
    add.done = std::move(done);
    m_sources->add(std::move(add));
}

void JobListController::rowAdded()
{
    m_form.listview->viewport()->update();
    // The first row of an empty list enables the job buttons.
    if (!m_form.trimBtn->isEnabled()) {
        m_form.trimBtn->setEnabled(true);
        m_form.CropBtn->setEnabled(true);
        m_form.effectBtn->setEnabled(true);
        m_form.startButton->setEnabled(true);
        m_form.previewBtn->setEnabled(true);
    }
}

void JobListController::appendRows(std::vector<JobRow> rows)
{
    for (JobRow &row : rows) {
        m_form.jobs().append(std::move(row));
        rowAdded();
    }
    updateListVisibility();
}

void JobListController::addButtonClick()
{
    m_form.listview->setVisible(true);
    // Files are probed while the window goes on; the list is settled once the last is taken.
    // The dialog opens where the last accepted one was left, at this or an earlier start.
    SourceDialogPlace place = m_form.choices().addDialogPlace();
    const QStringList chosen = m_form.prompts().chooseSourceFiles(&m_form, place);
    if (!chosen.isEmpty())
        m_form.choices().keepAddDialogPlace(place);
    addFiles(chosen, [this](bool completed) {
        updateListVisibility();
        if (completed)
            QFile::remove(m_form.paths().scratchPath);
    });
}

void JobListController::dropFiles(const QStringList &files)
{
    m_form.listview->setVisible(true);
    addFiles(files, [this](bool) { updateListVisibility(); });
}

bool JobListController::isAdding() const
{
    return m_sources->isBusy();
}

void JobListController::updateListVisibility()
{
    m_form.listview->setVisible(m_form.jobs().count() > 0);
}

bool JobListController::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDropEvent *>(event);
        if (!localFiles(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList files = localFiles(drop->mimeData());
        if (files.isEmpty())
            break;
        drop->acceptProposedAction();
        m_form.guard([this, files] { dropFiles(files); });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qeromux
