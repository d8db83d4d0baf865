#include "jobs/joblistcontroller.h"

#include "jobs/joblistmodel.h"
#include "jobs/joblistview.h"
#include "platform/heldnames.h"
#include "platform/paths.h"
#include "tools/vidmill/sourcecache.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTimer>

#include <memory>
#include <utility>

namespace qeromux {

namespace {

// The local files a drag carries. A name that is no UTF-8 is reached through a
// stand-in in standInDir, made only when the files are dropped.
QStringList localFiles(const QMimeData *mime, const QString &standInDir = QString())
{
    QStringList files;
    if (!mime || !mime->hasUrls())
        return files;
    const QList<QUrl> urls = mime->urls();
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        const QString held = standInDir.isEmpty() ? QString() : platform::heldPath(platform::localFileBytes(url), standInDir);
        files << (held.isEmpty() ? url.toLocalFile() : held);
    }
    return files;
}

} // namespace

JobListController::JobListController(JobListControllerControls controls, JobListControllerServices services, QObject *parent)
    : QObject(parent), m_controls(controls), m_services(std::move(services)),
      m_sources(new SourceQueue(*m_services.jobs, m_services.guard, m_services.jobsAtOnce, this))
{
    connect(m_sources, &SourceQueue::progress, this,
            [this](int taken, int total) { emit readingStatus(readingStatusText(taken, total)); });
    connect(m_sources, &SourceQueue::idle, this, &JobListController::readingEnded);
    const QString readings = platform::sourceReadingsDir();
    m_sources->keepReadings(readings, [readings](const QString &pending) {
        vidmill::SourceCache(readings).keepPending(pending);
    });
    // Files are dropped on the list or the panel behind it, nowhere else.
    for (QWidget *target : {static_cast<QWidget *>(m_controls.listview->viewport()), m_controls.listPanel}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

AddContext JobListController::addContext() const
{
    AddContext context;
    context.appDir = m_services.paths->appDir;
    context.scratchPath = m_services.paths->scratchPath;
    context.profileName = m_controls.profileBox->currentText();
    context.profilePosition = m_services.profilePosition();
    context.videoQuality = m_controls.VQualityBtn->currentIndex();
    context.audioQuality = m_controls.AQualityBtn->currentIndex();
    context.files = m_services.profileFiles();
    context.destinationFolder = m_services.destinationFolder;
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
        const QString folder = m_services.destinationFolder();
        add.context.destinationFolder = [folder] { return folder; };
    }
    // The files that could not be taken are told in one box once the last file is
    // read (readingEnded), not a box each that the user must answer one after the other.
    add.reports = {
        [](const AddFailure &) {},
        [this](const QString &text) { emit logLine(text); },
    };
    add.added = [this](int) { rowAdded(); };
    add.done = std::move(done);
    m_sources->add(std::move(add));
}

void JobListController::readingEnded(const QList<AddFailure> &failures)
{
    if (!failures.isEmpty())
        m_services.prompts->inform(m_controls.form, addFailuresText(failures));
    if (std::function<void()> start = std::exchange(m_startWhenRead, {}))
        m_services.guard(start);
}

void JobListController::startWhenRead(std::function<void()> start)
{
    if (!isAdding()) {
        start();
        return;
    }
    const QString question =
        startWhileReadingQuestion(m_sources->taken(), m_sources->total(), m_services.jobs->count());
    if (m_services.prompts->askYesNo(m_controls.form, question)) {
        m_startWhenRead = {};
        start();
    } else if (isAdding()) {
        m_startWhenRead = std::move(start);
    } else {
        start(); // the last file was read while the question was up
    }
}

void JobListController::rowAdded()
{
    m_controls.listview->viewport()->update();
    // The first row of an empty list enables the job buttons.
    if (!m_controls.trimBtn->isEnabled()) {
        m_controls.trimBtn->setEnabled(true);
        m_controls.CropBtn->setEnabled(true);
        m_controls.effectBtn->setEnabled(true);
        m_controls.startButton->setEnabled(true);
        m_controls.previewBtn->setEnabled(true);
    }
}

void JobListController::appendRows(std::vector<JobRow> rows)
{
    for (JobRow &row : rows) {
        m_services.jobs->append(std::move(row));
        rowAdded();
    }
    updateListVisibility();
}

void JobListController::addButtonClick()
{
    m_controls.listview->setVisible(true);
    // Files are probed while the window goes on; the list is settled once the last is taken.
    // The dialog opens where the last accepted one was left, at this or an earlier start.
    SourceDialogPlace place = m_services.addDialogPlace();
    const QStringList chosen = m_services.prompts->chooseSourceFiles(m_controls.form, place);
    if (!chosen.isEmpty())
        emit addDialogPlaceKept(place);
    addFiles(chosen, [this](bool completed) {
        updateListVisibility();
        if (completed)
            QFile::remove(m_services.paths->scratchPath);
    });
}

void JobListController::dropFiles(const QStringList &files)
{
    m_controls.listview->setVisible(true);
    addFiles(files, [this](bool) { updateListVisibility(); });
}

bool JobListController::isAdding() const
{
    return m_sources->isBusy();
}

void JobListController::updateListVisibility()
{
    m_controls.listview->setVisible(m_services.jobs->count() > 0);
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
        const QStringList files = localFiles(drop->mimeData(), m_services.paths->standInDir);
        if (files.isEmpty())
            break;
        drop->acceptProposedAction();
        m_services.guard([this, files] { dropFiles(files); });
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qeromux
