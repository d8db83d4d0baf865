/*
 * Builds the main window and wires its controls to the controllers that do the work. The
 * constructor makes the controls first, then the controllers, which share m_jobs, m_paths and the
 * list's selection model by pointer; button clicks reach them through guard. FormCreate must
 * follow before the window is shown: it fills m_paths, lists the profiles and restores the last
 * choices. restoreJobList comes after that, and startButtonClick leads through the job list to
 * startRun and BatchRun. Closing or destroying the window does the clean-up in FormDestroy, once.
 */
#include "app/mainwindow.h"

#include "app/choicekeeper.h"
#include "ui/errorreport.h"
#include "app/mainwindowstyle.h"
#include "ui/accessiblekit.h"
#include "ui/accessnames.h"
#include "app/screenfit.h"
#include "ui/elidingcombobox.h"
#include "convert/batchrun.h"
#include "convert/runsettings.h"
#include "convert/statusline.h"
#include "dialogs/aboutbox.h"
#include "dialogs/trimwindow.h"
#include "destination/destinationcontroller.h"
#include "destination/helpfile.h"
#include "devices/ipodchooser.h"
#include "devices/ipodvideo.h"
#include "dialogs/logwindow.h"
#include "dialogs/editdialogs.h"
#include "jobs/joblistactions.h"
#include "jobs/joblistcontroller.h"
#include "jobs/journalrestore.h"
#include "jobs/outputrename.h"
#include "platform/processes.h"
#include "preview/mainpreview.h"
#include "profiles/profilechooser.h"
#include "profiles/saveasfrm.h"
#include "profiles/settingscontroller.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QShortcut>
#include <QThread>
#include <QTimer>
#include <QWindow>

// Turns the member's own name into the object name: QEROMUX_NAME(minBtn) sets "minBtn". Renaming a
// member therefore renames the object for whatever looks it up by name, such as a style sheet or
// findChild.
#define QEROMUX_NAME(control) control->setObjectName(QStringLiteral(#control))

namespace qeromux {

// m_skin reads the folder from m_services, since the services parameter has been moved from by
// then; this needs m_services declared before m_skin in the class. The order in the body matters
// too: an object handed over as a plain pointer or reference must exist already, while one reached
// through a lambda, such as m_profiles in the job list's services, may be made later because the
// lambda reads the member when called.
TForm1::TForm1(FormServices services, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_services(std::move(services))
    , m_skin(m_services.folders.appDir)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Qeromux"));
    setWindowIcon(QIcon(m_skin.path(QStringLiteral("qeromux.png"))));
    setFixedSize(clientSize);
    // The designed place, moved inside the screen where a scaled window would reach past it.
    if (const QScreen *shownOn = screen())
        move(placedInside(QRect(designedPlace, clientSize), shownOn->availableGeometry()));
    // Must come before the controllers: they are given the control pointers, and the selection
    // model they share is the one that setModel installs in here.
    buildControls();
    m_logFrm = new TlogFrm(this);
    m_saveasFrm = new TsaveasFrm(m_skin, this);
    const auto guarded = [this](const std::function<void()> &handler) { guard(handler); };
    // Captures the window, not m_destination, which is still unset here and is made a few
    // statements further on; nobody may call this before then.
    const auto destinationFolder = [this] { return m_destination->ensureDestinationFolder(); };
    m_jobList = new JobListController(
        {.form = this, .listview = listview, .listPanel = listPanel, .profileBox = profileBox, .VQualityBtn = VQualityBtn,
         .AQualityBtn = AQualityBtn, .trimBtn = trimBtn, .CropBtn = CropBtn, .effectBtn = effectBtn,
         .previewBtn = previewBtn, .startButton = startButton},
        {.jobs = &m_jobs, .paths = &m_paths, .prompts = m_services.prompts, .guard = guarded,
         .profilePosition = [this] { return m_profiles->positionShown(); },
         .profileFiles = [this] { return m_profiles->files(); }, .destinationFolder = destinationFolder,
         .addDialogPlace = [this] { return m_choices->addDialogPlace(); },
         .jobsAtOnce = [this] { return jobsAtOnce(); }},
        this);
    connect(m_jobList, &JobListController::logLine, m_logFrm, &TlogFrm::append);
    m_destination = new DestinationController(
        {.form = this, .pathdir = pathdir, .browseBtn = browseBtn, .OpenBtn = OpenBtn},
        {.prompts = m_services.prompts, .jobs = &m_jobs, .selection = listview->selectionModel(), .paths = &m_paths,
         .history = &m_history, .homeDir = m_services.folders.homeDir, .guard = guarded,
         .openLocalPath = [this](const QString &path) { return openLocalPath(path); }},
        this);
    m_profiles = new ProfileChooser(
        {.form = this, .profileBox = profileBox, .VQualityBtn = VQualityBtn, .AQualityBtn = AQualityBtn},
        {.prompts = m_services.prompts, .jobs = &m_jobs, .selection = listview->selectionModel(), .paths = &m_paths,
         .guard = guarded, .destinationFolder = destinationFolder},
        this);
    m_choices = new ChoiceKeeper({.profileBox = profileBox, .VQualityBtn = VQualityBtn, .AQualityBtn = AQualityBtn}, this);
    connect(m_jobList, &JobListController::addDialogPlaceKept, m_choices, &ChoiceKeeper::keepAddDialogPlace);
    // The path of the run settings is built inside the lambdas, at each call, because
    // m_paths.profileDir is filled only in FormCreate. The list of choices depends on the
    // machine's thread count alone, so it is worked out once here.
    m_settings = new SettingsController(
        m_skin,
        {.mainWindow = this, .prompts = m_services.prompts, .saveasFrm = m_saveasFrm, .profileBox = profileBox,
         .VQualityBtn = VQualityBtn, .AQualityBtn = AQualityBtn, .jobs = &m_jobs, .selection = listview->selectionModel(),
         .paths = &m_paths, .ensureDestinationFolder = destinationFolder,
         .jobsAtOnceChoices = encoderChoices(QThread::idealThreadCount()),
         .jobsAtOnce = [this] { return chosenEncoders(runSettingsPath(m_paths.profileDir)); },
         .keepJobsAtOnce = [this](int encoders) { return keepChosenEncoders(runSettingsPath(m_paths.profileDir), encoders); }},
        this);
    // onClick needs its target object to exist, so a controller's buttons are connected here,
    // after it is made, and not in buildControls, which connects handlers of the window itself.
    onClick(settingBtn, m_settings, &SettingsController::settingBtnClick);
    onClick(addButton, m_jobList, &JobListController::addButtonClick);
    // Preview and snapshots; the job list drives the preview too.
    m_preview = new MainPreview(
        {.form = this, .playpanel = playpanel, .previewBtn = previewBtn, .pauseBtn = pauseBtn, .stopBtn = stopBtn,
         .TrackBar1 = TrackBar1, .pretimeLabel = pretimeLabel, .videoNamelabel = videoNamelabel, .moveEdit = moveEdit,
         .listEdit = listEdit, .pathdir = pathdir, .jobs = &m_jobs, .selection = listview->selectionModel()},
        {.prompts = m_services.prompts, .appDir = m_services.folders.appDir,
         .killProcessByName = m_services.killProcessByName, .openUrl = m_services.openUrl, .guard = guarded},
        this);
    JobListServices listServices{
        .askYesNo = [this](const QString &text) { return m_services.prompts->askYesNo(this, text); },
        .notice = [this](const QString &text) { m_services.prompts->notice(this, text); },
        .discardFile = discardFile,
        .profileFiles = [this] { return m_profiles->files(); },
    };
    m_listActions = new JobListActions(
        m_jobs,
        {.listview = listview, .listEdit = listEdit, .videoNamelabel = videoNamelabel, .TrackBar1 = TrackBar1,
         .previewBtn = previewBtn, .pathdir = pathdir, .profileBox = profileBox, .VQualityBtn = VQualityBtn,
         .AQualityBtn = AQualityBtn, .OpenBtn = OpenBtn, .jobButtons = {startButton, trimBtn, CropBtn, effectBtn}},
        *m_preview, std::move(listServices), this);
    // m_listActions is the context object of this connection and of the listEdit ones below, so Qt
    // drops them when the destructor deletes it and the lambdas cannot run on a dead pointer.
    connect(listview, &JobListView::mouseDown, m_listActions,
            [this](Qt::MouseButton button, QPoint at) { guard([&] { m_listActions->listviewMouseDown(button, at); }); });
    onClick(mUpBtn, m_listActions, &JobListActions::mUpBtnClick);
    onClick(mDownBtn, m_listActions, &JobListActions::mDownBtnClick);
    onClick(delBtn, m_listActions, &JobListActions::delBtnClick);
    onClick(clearBtn, m_listActions, &JobListActions::clearBtnClick);
    connect(listEdit, &QLineEdit::textChanged, m_listActions, [this] { guard([this] { m_listActions->listEditChange(); }); });
    connect(listEdit, &QLineEdit::returnPressed, m_listActions, [this] { guard([this] { m_listActions->listEditKeyPress(); }); });
    connect(m_listActions, &JobListActions::editFocusLost, m_listActions, [this] { guard([this] { m_listActions->listEditExit(); }); });
    // Conversion: BatchRun owns the run, ends it when the window closes and
    // guards the session while converting.
    m_batchRun = std::make_unique<BatchRun>(
        BatchRunControls{.window = this, .startButton = startButton, .listButtons = {delBtn, mUpBtn, mDownBtn, clearBtn},
                         .ProgressBar1 = ProgressBar1, .progressEdit = progressEdit, .logBtn = logBtn,
                         .afterDoneBox = afterDoneBox, .pathdir = pathdir, .stopBtn = stopBtn, .log = m_logFrm},
        BatchRunServices{.jobs = &m_jobs, .prompts = m_services.prompts, .appDir = m_services.folders.appDir,
                         .encoderLimit = [this] { return jobsAtOnce(); },
                         .openOutput = [this] { OpenBtnClick(); }, .bringToFront = [this] { restoreRequested(); },
                         .openUrl = m_services.openUrl});
    onClick(startButton, this, &TForm1::startButtonClick);
    connect(m_jobList, &JobListController::readingStatus, m_batchRun.get(), &BatchRun::setReadingStatus);
    // Connected iPods: "Add to <name>" in the After Done box, each converted file added as its job ends.
    m_ipods = new IpodChooser(
        {.window = this, .afterDoneBox = afterDoneBox},
        {.prompts = m_services.prompts, .run = &m_batchRun->run(), .jobs = &m_jobs, .appDir = m_services.folders.appDir,
         .scratchDir = [this] { return QFileInfo(m_paths.scratchPath).absolutePath(); },
         .videoKind = [this] { return ipodVideoKind(m_paths.profileDir.isEmpty() ? QString() : runSettingsPath(m_paths.profileDir)); },
         .statusNote = [this](const QString &note) { m_batchRun->setStatusNote(note); }},
        IpodWatch::systemServices(), this);
    connect(m_preview, &MainPreview::snapshotSaved, m_batchRun.get(), &BatchRun::showSnapshotNotice);
    connect(this, &TForm1::formClosed, m_batchRun.get(), &BatchRun::windowClosed);
    m_editDialogs = new EditDialogs({.mainWindow = this, .skin = &m_skin, .jobs = &m_jobs,
                                     .selection = listview->selectionModel(), .prompts = m_services.prompts,
                                     .paths = &m_paths},
                                    this);
    onClick(CropBtn, m_editDialogs, &EditDialogs::CropBtnClick);
    onClick(effectBtn, m_editDialogs, &EditDialogs::effectBtnClick);
    onClick(previewBtn, m_preview, &MainPreview::previewBtnClick);
    onClick(pauseBtn, m_preview, &MainPreview::pauseBtnClick);
    onClick(stopBtn, m_preview, &MainPreview::stopBtnClick);
    onClick(snapshotBtn, m_preview, &MainPreview::snapshotBtnClick);
    onClick(shotDirButton, m_preview, &MainPreview::shotDirButtonClick);
    onClick(trimBtn, this, &TForm1::trimBtnClick);
    // The journal is given the job list here and, through encodersChanged, the running encoder
    // processes, so that a later start can end those left behind: see endEncoder in
    // restoreJobList.
    m_journal = new JobJournal(m_jobs, this);
    connect(m_journal, &JobJournal::writeFailed, this, &TForm1::journalWriteFailed);
    connect(m_journal, &JobJournal::writeRecovered, this, [this] { m_batchRun->setStatusWarning({}); });
    connect(m_batchRun.get(), &BatchRun::encodersChanged, m_journal, &JobJournal::setEncoderProcesses);
}

// The Crop button is connected to m_editDialogs in the constructor and does not pass here. This
// and the forwards for Effect and the preview buttons offer the same actions as calls on the form,
// outside guard; changing one leaves its button as it is.
void TForm1::CropBtnClick()
{
    m_editDialogs->CropBtnClick();
}

void TForm1::effectBtnClick()
{
    m_editDialogs->effectBtnClick();
}

// The dialog is made at the first click and kept for later ones. Waiting until then also matters
// for the scratch folder, which is read from m_paths at that moment and is known only after
// FormCreate.
void TForm1::trimBtnClick()
{
    if (!m_trimFrm)
        m_trimFrm = new TtrimFrm(m_skin, {m_services.folders.appDir, QFileInfo(m_paths.scratchPath).absolutePath(),
                                          m_services.killProcessByName,
                                          [this](const std::function<void()> &handler) { guard(handler); }},
                                 this);
    trimCurrentJob(*m_trimFrm, {.mainWindow = this, .prompts = m_services.prompts, .jobs = &m_jobs,
                                .selection = listview->selectionModel(), .previewStoppable = stopBtn->isEnabled(),
                                .preview = m_preview});
}

void TForm1::previewBtnClick()
{
    m_preview->previewBtnClick();
}

void TForm1::pauseBtnClick()
{
    m_preview->pauseBtnClick();
}

void TForm1::stopBtnClick()
{
    m_preview->stopBtnClick();
}

void TForm1::snapshotBtnClick()
{
    m_preview->snapshotBtnClick();
}

void TForm1::shotDirButtonClick()
{
    m_preview->shotDirButtonClick();
}

PreviewControl &TForm1::previewControl()
{
    return *m_preview;
}

// To be called after FormCreate, once the window is up. With no profile folder there is no journal
// path and nothing happens. The work is done by restoreJobListAtStart, which gets what it needs
// from the window as functions: log lines go to m_logFrm, restored rows to m_jobList.
void TForm1::restoreJobList()
{
    if (m_paths.profileDir.isEmpty())
        return;
    JournalRestoreServices services;
    services.prompts = m_services.prompts;
    services.form = this;
    services.log = [this](const QString &text) { m_logFrm->append(text); };
    // The pid comes from an earlier run, and the system may since have given it to another
    // program; the path of vidmill goes with it to say which program is meant.
    services.endEncoder = [this](qint64 pid) {
        platform::endProgramProcess(pid, m_paths.appDir + QStringLiteral("/vidmill"), 3000);
    };
    services.appendRows = [this](std::vector<JobRow> rows) { m_jobList->appendRows(std::move(rows)); };
    restoreJobListAtStart(*m_journal, journalPath(m_paths.profileDir), services);
}

// Reports a failed write in three places: the log, the status warning, which writeRecovered takes
// back, and a notice. The message is captured by value because the notice is shown after this
// function has returned.
void TForm1::journalWriteFailed(const QString &message)
{
    m_logFrm->append(message);
    m_batchRun->setStatusWarning(journalWarningText());
    // Once the failed write has returned: the box's own event loop lets later writes run.
    QTimer::singleShot(0, this, [this, message] { m_services.prompts->notice(this, journalWriteFailedText(message)); });
}

// Worked out anew at each call, so BatchRun and the job list, which both ask here, get their limit
// from the same source. Without a profile folder encoderLimit gets an empty path instead of one
// built on an empty folder.
int TForm1::jobsAtOnce() const
{
    const QString settings = m_paths.profileDir.isEmpty() ? QString() : runSettingsPath(m_paths.profileDir);
    return encoderLimit(settings, QThread::idealThreadCount());
}

// startRun goes along as a callback: the job list decides when to call it, so the run need not
// begin inside this click.
void TForm1::startButtonClick()
{
    // Pressed during a run, START only offers to stop it.
    if (m_batchRun->converting())
        m_batchRun->startButtonClick();
    else
        m_jobList->startWhenRead([this] { startRun(); });
}

// The typed destination is settled first, so that the approval and the run both come after it. If
// approveRun returns false, nothing is started.
void TForm1::startRun()
{
    m_destination->settleTypedDestination();
    if (m_ipods->approveRun())
        m_batchRun->startButtonClick();
}

// FormDestroy does nothing here if closeEvent already ran it; it does the work when the window
// goes without being closed, as when FormCreate returned false in main. m_batchRun is a member and
// goes after this body, but before the QWidget base deletes the child objects.
TForm1::~TForm1()
{
    FormDestroy();
    // Gone before the job list it works on, so no late focus change reaches it.
    delete m_listActions;
    m_listActions = nullptr;
}

ImageButton *TForm1::makeButton(const QString &skinName, QWidget *parent, QRect geometry, const QString &hint)
{
    auto *button = new ImageButton(m_skin.looks(skinName), parent);
    button->setGeometry(geometry);
    if (!hint.isEmpty())
        button->setToolTip(hint);
    return button;
}

// The size is taken after the bold font is set: bold text usually runs wider, and a label sized
// earlier could cut it off. The position is relative to parent.
QLabel *TForm1::makeLabel(const QString &text, QWidget *parent, QPoint at, bool bold)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("skinLabel", true);
    if (bold) {
        QFont font = label->font();
        font.setBold(true);
        label->setFont(font);
    }
    label->adjustSize();
    label->move(at);
    return label;
}

// Creates the controls at fixed positions, nearly all in one 795 by 562 panel. The order of
// creation is also the stacking order, as a later sibling is drawn above an earlier one: listview
// over listPanel, progressEdit over ProgressBar1. Names, tab order, keys and the clicks the window
// handles itself come last, when all the controls exist.
void TForm1::buildControls()
{
    styleMainWindow(*this, m_skin.path(QString()));
    suiImagePanel1 = new ImagePanel(m_skin.pixmap(QStringLiteral("background.png")), this);
    suiImagePanel1->setObjectName(QStringLiteral("suiImagePanel1"));
    suiImagePanel1->setGeometry(0, 0, 795, 562);
    QWidget *panel = suiImagePanel1;

    appLabel = makeLabel(QStringLiteral("Qeromux"), panel, {12, 10}, true);
    appLabel->setVisible(false);
    minBtn = makeButton(QStringLiteral("min"), panel, {735, 6, 28, 20});
    closeBtn = makeButton(QStringLiteral("close"), panel, {764, 7, 20, 18});

    addButton = makeButton(QStringLiteral("add"), panel, {20, 31, 63, 61}, QStringLiteral("add  movies"));
    // The toolbar captions start at (0, 0); FormCreate moves each one onto its button.
    addLabel = makeLabel(QStringLiteral("Add"), panel, {0, 0});
    addLabel->setToolTip(QStringLiteral("add  movies"));
    trimBtn = makeButton(QStringLiteral("trim"), panel, {93, 31, 63, 61}, QStringLiteral("select  start time  and end  time"));
    trimLabel = makeLabel(QStringLiteral("Trim"), panel, {0, 0});
    trimLabel->setToolTip(QStringLiteral("select  start time  and end  time"));
    CropBtn = makeButton(QStringLiteral("crop"), panel, {155, 31, 63, 61}, QStringLiteral("set  the region"));
    cropLabel = makeLabel(QStringLiteral("Crop"), panel, {0, 0});
    cropLabel->setToolTip(QStringLiteral("set  the region"));
    effectBtn = makeButton(QStringLiteral("effect"), panel, {211, 31, 63, 61});
    effectLabel = makeLabel(QStringLiteral("Effect"), panel, {0, 0});
    aboutBtn = makeButton(QStringLiteral("about"), panel, {340, 31, 63, 61});
    aboutLabel = makeLabel(QStringLiteral("About"), panel, {0, 0});
    helpBtn = makeButton(QStringLiteral("help"), panel, {401, 31, 60, 61}, QStringLiteral("what can I help you?"));
    helpLabel = makeLabel(QStringLiteral("Help"), panel, {0, 0});
    helpLabel->setToolTip(QStringLiteral("what can I help you?"));
    trimBtn->setEnabled(false);
    CropBtn->setEnabled(false);
    effectBtn->setEnabled(false);

    listPanel = new ImagePanel(m_skin.pixmap(QStringLiteral("listpanel.png")), panel);
    listPanel->setObjectName(QStringLiteral("listPanel"));
    // Ends at 99 + 338 = 437, below the list's end at 97 + 318 = 415. The strip left over carries
    // the four row buttons, which run from 415 to 436.
    listPanel->setGeometry(15, 99, 481, 338);
    listview = new JobListView(panel);
    listview->setObjectName(QStringLiteral("listview"));
    listview->setGeometry(14, 97, 481, 318);
    // Gives the view a new selection model, which is why the constructor asks for selectionModel()
    // only after this function. Setting another model later would leave the controllers with the
    // old selection.
    listview->setModel(&m_jobs);
    listview->setRootIsDecorated(false);
    listview->setItemsExpandable(false);
    listview->setSelectionMode(QAbstractItemView::ExtendedSelection);
    listview->setSelectionBehavior(QAbstractItemView::SelectRows);
    listview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listview->setUniformRowHeights(true);
    listview->setAllColumnsShowFocus(true);
    listview->setAlternatingRowColors(true);
    // The columns fit the list: Source takes what the others leave, a long name
    // shortened in the middle (the whole path is its tooltip), so Status stays in sight.
    listview->header()->setStretchLastSection(false);
    listview->header()->setSectionResizeMode(JobListModel::SourceColumn, QHeaderView::Stretch);
    listview->header()->setSectionResizeMode(JobListModel::FileSizeColumn, QHeaderView::ResizeToContents);
    listview->setTextElideMode(Qt::ElideMiddle);
    listview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // These three take 66 + 110 + 76 = 252 of the list's 481 pixels, so at most 229 are left for
    // the rest, with Source getting what the size column does not need.
    listview->setColumnWidth(JobListModel::DurationColumn, 66);
    listview->setColumnWidth(JobListModel::DestinationColumn, 110);
    listview->setColumnWidth(JobListModel::StatusColumn, 76);
    {
        // The selection stays drawn when the list loses the focus.
        QPalette palette = listview->palette();
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
        listview->setPalette(palette);
    }
    listview->setVisible(false);
    listEdit = new QLineEdit(QStringLiteral(" "), panel);
    listEdit->setObjectName(QStringLiteral("listEdit"));
    listEdit->setGeometry(488, 64, 305, 25);
    listEdit->setVisible(false);

    // Wide enough for each caption beside its picture.
    mUpBtn = makeButton(QStringLiteral("moveup"), panel, {78, 415, 84, 21});
    mUpBtn->setText(QStringLiteral("  Move Up"));
    mDownBtn = makeButton(QStringLiteral("movedown"), panel, {170, 415, 84, 21});
    mDownBtn->setText(QStringLiteral("    MoveDown"));
    delBtn = makeButton(QStringLiteral("remove"), panel, {262, 415, 84, 21});
    delBtn->setText(QStringLiteral("     Remove"));
    clearBtn = makeButton(QStringLiteral("clear"), panel, {354, 415, 84, 21});
    clearBtn->setText(QStringLiteral("Clear"));

    Label10 = makeLabel(QStringLiteral("Profile:"), panel, {16, 468});
    profileBox = new ProfileBox(panel);
    profileBox->setObjectName(QStringLiteral("profileBox"));
    profileBox->setGeometry(58, 464, 208, 21);
    profileBox->setMaxVisibleItems(20);
    Label1 = makeLabel(QStringLiteral("Video Quality:"), panel, {268, 468});
    VQualityBtn = new QComboBox(panel);
    VQualityBtn->setObjectName(QStringLiteral("VQualityBtn"));
    VQualityBtn->setGeometry(349, 464, 73, 21);
    Label2 = makeLabel(QStringLiteral("Audio Quality:"), panel, {430, 466});
    AQualityBtn = new QComboBox(panel);
    AQualityBtn->setObjectName(QStringLiteral("AQualityBtn"));
    AQualityBtn->setGeometry(513, 462, 72, 21);
    // Index 1 is Normal, the level shown until ChoiceKeeper brings back a remembered one.
    // ChoiceKeeper saves and finds the levels by their text, so a word changed here no longer
    // matches what was saved, and the box then stays on Normal.
    for (QComboBox *quality : {VQualityBtn, AQualityBtn}) {
        quality->addItems({QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Low")});
        quality->setCurrentIndex(1);
    }
    settingBtn = makeButton(QStringLiteral("setting"), panel, {586, 460, 25, 25}, QStringLiteral("Advanced Profile Settings"));

    Label13 = makeLabel(QStringLiteral("Destination:"), panel, {16, 501});
    pathdir = new QLineEdit(panel);
    pathdir->setObjectName(QStringLiteral("pathdir"));
    pathdir->setGeometry(88, 498, 241, 22);
    browseBtn = makeButton(QStringLiteral("browse"), panel, {329, 497, 48, 23});
    browseBtn->setText(QStringLiteral("Browse"));
    OpenBtn = makeButton(QStringLiteral("open"), panel, {383, 497, 39, 23});
    OpenBtn->setText(QStringLiteral("Open"));
    Label14 = makeLabel(QStringLiteral("After  Done :"), panel, {432, 502});
    afterDoneBox = new ElidingComboBox(panel);
    afterDoneBox->setObjectName(QStringLiteral("afterDoneBox"));
    afterDoneBox->setGeometry(513, 499, 96, 21);
    afterDoneBox->addItems({QStringLiteral("No Action"), QStringLiteral("Browse Output"), QStringLiteral("Turn Off"),
                            QStringLiteral("Hibernate"), QStringLiteral("Stand By")});

    // The start button lies on the window itself, above the picture panel.
    startButton = makeButton(QStringLiteral("start"), this, {612, 456, 172, 98}, QStringLiteral("encoder"));
    {
        // Only the disabled picture is exchanged; the rest of the set goes back to the button as
        // it was.
        ButtonLooks looks = m_skin.looks(QStringLiteral("start"));
        looks.disabled = m_skin.pixmap(QStringLiteral("start-a.bmp"));
        startButton->setLooks(looks);
    }
    startButton->setEnabled(false);

    ProgressBar1 = new TextProgressBar(panel);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(11, 534, 578, 22);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    // The bar's own text is off because progressEdit lies over it: its corner (18, 538) is inside
    // the bar, which spans 11 to 589 across and 534 to 556 down.
    ProgressBar1->setTextVisible(false);
    progressEdit = makeLabel(QStringLiteral("Please   add   file(s)"), panel, {18, 538});
    logBtn = makeButton(QStringLiteral("log"), panel, {589, 534, 22, 22}, QStringLiteral("View Log"));

    playpanel = new ImagePanel(m_skin.pixmap(QStringLiteral("playpanel.png")), panel);
    playpanel->setObjectName(QStringLiteral("playpanel"));
    playpanel->setGeometry(516, 125, 263, 196);
    videoNamelabel = makeLabel(QStringLiteral("Preview the source file"), panel, {525, 106}, true);
    pretimeLabel = makeLabel(QStringLiteral("00:00:00 / 00:00:00"), panel, {600, 336});
    TrackBar1 = new QSlider(Qt::Horizontal, panel);
    TrackBar1->setObjectName(QStringLiteral("TrackBar1"));
    TrackBar1->setGeometry(536, 360, 233, 20);
    TrackBar1->setRange(0, 100);
    TrackBar1->setEnabled(false);
    moveEdit = makeLabel(QStringLiteral("00:00:00"), panel, {684, 348});
    moveEdit->setVisible(false);
    previewBtn = makeButton(QStringLiteral("play"), panel, {559, 383, 29, 28}, QStringLiteral("Play"));
    previewBtn->setEnabled(false);
    // Lies on exactly the same spot as previewBtn, so only one of the two should be visible at a
    // time; at the start that is Play.
    pauseBtn = makeButton(QStringLiteral("pause"), panel, {559, 383, 29, 28}, QStringLiteral("Pause"));
    pauseBtn->setEnabled(false);
    pauseBtn->setVisible(false);
    stopBtn = makeButton(QStringLiteral("stop"), panel, {599, 383, 29, 28}, QStringLiteral("Stop"));
    stopBtn->setEnabled(false);
    snapshotBtn = makeButton(QStringLiteral("snapshot"), panel, {676, 383, 29, 28}, QStringLiteral("Snapshot"));
    shotDirButton = makeButton(QStringLiteral("shotdir"), panel, {717, 383, 29, 28}, QStringLiteral(" Open Snapshot Folder"));

    // makeButton and makeLabel are not told the member's name, so these object names follow here;
    // the controls built with new above got theirs at once.
    QEROMUX_NAME(appLabel);
    QEROMUX_NAME(minBtn);
    QEROMUX_NAME(closeBtn);
    QEROMUX_NAME(addButton);
    QEROMUX_NAME(addLabel);
    QEROMUX_NAME(trimBtn);
    QEROMUX_NAME(trimLabel);
    QEROMUX_NAME(CropBtn);
    QEROMUX_NAME(cropLabel);
    QEROMUX_NAME(effectBtn);
    QEROMUX_NAME(effectLabel);
    QEROMUX_NAME(aboutBtn);
    QEROMUX_NAME(aboutLabel);
    QEROMUX_NAME(helpBtn);
    QEROMUX_NAME(helpLabel);
    QEROMUX_NAME(mUpBtn);
    QEROMUX_NAME(mDownBtn);
    QEROMUX_NAME(delBtn);
    QEROMUX_NAME(clearBtn);
    QEROMUX_NAME(Label10);
    QEROMUX_NAME(Label1);
    QEROMUX_NAME(Label2);
    QEROMUX_NAME(settingBtn);
    QEROMUX_NAME(Label13);
    QEROMUX_NAME(browseBtn);
    QEROMUX_NAME(OpenBtn);
    QEROMUX_NAME(Label14);
    QEROMUX_NAME(startButton);
    QEROMUX_NAME(progressEdit);
    QEROMUX_NAME(logBtn);
    QEROMUX_NAME(videoNamelabel);
    QEROMUX_NAME(pretimeLabel);
    QEROMUX_NAME(moveEdit);
    QEROMUX_NAME(previewBtn);
    QEROMUX_NAME(pauseBtn);
    QEROMUX_NAME(stopBtn);
    QEROMUX_NAME(snapshotBtn);
    QEROMUX_NAME(shotDirButton);
#undef QEROMUX_NAME

    // Each box is called by its label, never by the value it holds.
    nameFromLabel(profileBox, Label10);
    nameFromLabel(VQualityBtn, Label1);
    nameFromLabel(AQualityBtn, Label2);
    nameFromLabel(pathdir, Label13, QStringLiteral("Destination folder"));
    nameFromLabel(afterDoneBox, Label14);
    nameControl(listview, QStringLiteral("Job list"));
    nameControl(listEdit, QStringLiteral("Destination file name"));
    nameControl(TrackBar1, QStringLiteral("Preview position"));

    // Screen readers name each picture button and read its hint; Tab goes
    // through them in the order the window is read.
    const std::pair<ImageButton *, const char *> buttonNames[] = {
        {addButton, "Add"},        {trimBtn, "Trim"},          {CropBtn, "Crop"},
        {effectBtn, "Effect"},     {mUpBtn, "Move Up"},        {mDownBtn, "Move Down"},
        {delBtn, "Remove"},        {clearBtn, "Clear"},        {settingBtn, "Settings"},
        {browseBtn, "Browse"},     {OpenBtn, "Open"},          {startButton, "Start converting"},
        {logBtn, "Log"},           {previewBtn, "Play"},       {pauseBtn, "Pause"},
        {stopBtn, "Stop"},         {snapshotBtn, "Snapshot"},  {shotDirButton, "Open Snapshot Folder"},
        {helpBtn, "Help"},         {aboutBtn, "About"},        {minBtn, "Minimize"},
        {closeBtn, "Close"}};
    // simplified() folds the doubled spaces of the hints, so "select  start time  and end  time"
    // is read as "select start time and end time". A button without a hint gets an empty
    // description.
    for (const auto &[button, name] : buttonNames) {
        button->setAccessibleName(QString::fromLatin1(name));
        button->setAccessibleDescription(button->toolTip().simplified());
    }
    // Tab follows the window as it is read: the toolbar, the list and its buttons,
    // the preview, the settings, START; the window's own buttons come last.
    const QList<QWidget *> tabOrder{addButton,    trimBtn,     CropBtn,      effectBtn,  aboutBtn,    helpBtn,
                                    listview,     mUpBtn,      mDownBtn,     delBtn,     clearBtn,    TrackBar1,
                                    previewBtn,   pauseBtn,    stopBtn,      snapshotBtn, shotDirButton, profileBox,
                                    VQualityBtn,  AQualityBtn, settingBtn,   pathdir,    browseBtn,   OpenBtn,
                                    afterDoneBox, startButton, progressEdit, logBtn,     minBtn,      closeBtn};
    // setTabOrder puts its second widget right after its first, so the pairs are worked from front
    // to back to form one chain: Add to Trim, Trim to Crop, and so on.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    addButton->setFocus(); // the window opens with the first step in hand, not its minimise button
    // Keys that press a button as the mouse does: nothing while it is disabled.
    const std::pair<QList<QKeySequence>, ImageButton *> buttonKeys[] = {
        {{QKeySequence::Open}, addButton},
        {{QKeySequence(Qt::Key_F1)}, helpBtn},
        // During a run START offers to stop it, and so does its key.
        {{QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}, startButton}};
    // click() emits the button's clicked signal and so goes through guard, the same path as the
    // mouse. One button can have several sequences, since Return and the keypad's Enter are
    // different keys to Qt.
    for (const auto &[keys, button] : buttonKeys) {
        auto *shortcut = new QShortcut(this);
        shortcut->setKeys(keys);
        connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
    // Delete in the list removes the selected rows, as Remove does.
    auto *removeKey = new QShortcut(QKeySequence::Delete, listview, nullptr, nullptr, Qt::WidgetShortcut);
    // The WidgetShortcut context limits the key to the list having the focus, so Delete in pathdir
    // or listEdit still edits the text.
    connect(removeKey, &QShortcut::activated, delBtn, &QAbstractButton::click);


    onClick(minBtn, this, &TForm1::minBtnClick);
    onClick(closeBtn, this, &TForm1::closeBtnClick);
    onClick(logBtn, this, &TForm1::logBtnClick);
    onClick(helpBtn, this, &TForm1::helpBtnClick);
    onClick(aboutBtn, this, &TForm1::aboutBtnClick);
    connect(suiImagePanel1, &ImagePanel::mousePressed, this,
            [this](Qt::MouseButton button) { guard([&] { suiImagePanel1MouseDown(button); }); });
}

// Runs a handler through runGuarded, which gets the prompts and this window as owner. main uses it
// too, for dropped files and the restored list. A new connection should go through here or through
// onClick, to be treated like the others.
void TForm1::guard(const std::function<void()> &handler)
{
    runGuarded(*m_services.prompts, this, handler);
}

// The constructor above can use this because the template is instantiated within this file; a call
// from another source file would have no definition to work with.
template<typename Target>
void TForm1::onClick(ImageButton *button, Target *target, void (Target::*handler)())
{
    // target is the context object, so the connection ends with it. The inner lambda refers to the
    // outer one's copies, so it must have run by the time guard returns.
    connect(button, &ImageButton::clicked, target, [this, target, handler] { guard([&] { (target->*handler)(); }); });
}

// setParent hides a widget, so show() is needed after it. The caption lets the mouse through, or a
// click on the word would miss the button. The position is relative to the button: for Add at (20,
// 31) the word lands at (40, 73) in the panel.
void TForm1::placeCaptionOnButton(QLabel *caption, ImageButton *button)
{
    caption->setParent(button);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    caption->move(20, 42);
    caption->show();
    caption->raise();
}

// Cuts the frameless window to rounded corners with a mask. The mask belongs to the size it was
// made for, so resizeEvent calls this again; otherwise a larger window would be clipped to the old
// outline.
void TForm1::applyRoundedOutline()
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, width(), height()), 7.5, 7.5);
    setMask(QRegion(outline.toFillPolygon().toPolygon()));
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    applyRoundedOutline();
    QWidget::resizeEvent(event);
}

// Second stage of setting up, to be called once, after the constructor and before show(). False
// means that deriveUserFolders gave no folders; main then ends without showing the window, and the
// destructor still cleans up.
bool TForm1::FormCreate()
{
    appLabel->setVisible(true);
    addButton->setEnabled(true);
    applyRoundedOutline();
    placeCaptionOnButton(addLabel, addButton);
    placeCaptionOnButton(trimLabel, trimBtn);
    placeCaptionOnButton(cropLabel, CropBtn);
    placeCaptionOnButton(effectLabel, effectBtn);
    placeCaptionOnButton(aboutLabel, aboutBtn);
    placeCaptionOnButton(helpLabel, helpBtn);

    const auto showMessage = [this](const QString &text) { m_services.prompts->notice(this, text); };
    const std::optional<UserPaths> paths = deriveUserFolders(m_services.folders, showMessage);
    if (!paths)
        return false;
    // Assigned in place: the controllers hold the address of m_paths and see the folders from now
    // on.
    m_paths = *paths;
    // The names must be listed before restore, which looks the remembered profile up among them;
    // the other way round it would not find the name and fall back to position 0.
    m_profiles->loadProfileNames();
    m_choices->restore(m_paths.profileDir);

    pathdir->setText(QDir::toNativeSeparators(defaultDestinationFolder(m_services.folders.homeDir)));
    m_history.setUp(m_paths.destinationIniPath, pathdir->text());
    return true;
}

// Clean-up shared by closeEvent and the destructor. The flag is set before any work, so a second
// call does nothing, even one that comes while the first is still under way.
void TForm1::FormDestroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_preview->endAtExit();
    m_journal->discard(); // a clean end leaves nothing to restore
    m_services.killProcessByName(QStringLiteral("preview.exe"));
    m_services.killProcessByName(QStringLiteral("vidmill.exe"));
    // The path is empty when FormCreate did not get its folders; there is then no file to save to.
    if (!m_paths.destinationIniPath.isEmpty())
        m_history.save(m_paths.destinationIniPath);
}

void TForm1::minBtnClick()
{
    showMinimized();
}

// Outside a run the window closes without a question. During a run the user is asked first, and a
// No returns before anything is touched. After a Yes the encoder is ended and BatchRun told before
// close() leads to closeEvent, whose formClosed tells BatchRun a second time.
void TForm1::closeBtnClick()
{
    if (m_batchRun->converting()) {
        if (!m_services.prompts->askYesNo(
                this, QStringLiteral("The current conversion will fail if you exit Qeromux now.\r\n\r\nDo you want to continue?")))
            return;
        m_services.killProcessByName(QStringLiteral("vidmill.exe"));
        m_batchRun->windowClosed(); // no further job, no action after the run
    }
    m_services.killProcessByName(QStringLiteral("vidmill.exe"));
    m_services.killProcessByName(QStringLiteral("preview.exe"));
    close();
}

// close() and a close from the window manager both end here, and the event is accepted without a
// question; the one about a running conversion belongs to closeBtnClick. formClosed comes last
// because it lets go of the quit lock taken in endWithWindow, after which the program may end.
void TForm1::closeEvent(QCloseEvent *event)
{
    FormDestroy();
    m_logFrm->close();
    event->accept();
    emit formClosed();
}

// windowHandle() is null until the window has its native counterpart, and then there is nothing to
// move. startSystemMove leaves the dragging to the window system, so no mouse moves are followed
// here.
void TForm1::suiImagePanel1MouseDown(Qt::MouseButton)
{
    // Any mouse button drags the window by its background.
    if (QWindow *window = windowHandle())
        window->startSystemMove();
}

void TForm1::logBtnClick()
{
    m_logFrm->setVisible(!m_logFrm->isVisible());
}

void TForm1::helpBtnClick()
{
    const QString help = findHelpFile(m_paths.appDir);
    if (help.isEmpty()) {
        m_services.prompts->notice(this, QStringLiteral(" Help file is constructing !"), QString());
        return;
    }
    openLocalPath(help);
}

// The box is made once and reused. Its place is worked out before each exec(), since the main
// window may have moved in the meantime.
void TForm1::aboutBtnClick()
{
    if (!m_aboutFrm) {
        m_aboutFrm = new TaboutFrm(m_skin.path(QStringLiteral("logo.png")),
                                   [this](const QUrl &url) { m_services.openUrl(url); }, this);
    }
    m_aboutFrm->move(TaboutFrm::placeOver(frameGeometry(), m_aboutFrm->frameGeometry().width()));
    m_aboutFrm->exec();
}

void TForm1::addButtonClick()
{
    m_jobList->addButtonClick();
}

void TForm1::profileBoxSelect()
{
    m_profiles->profileBoxSelect();
}

void TForm1::VQualityBtnSelect()
{
    m_profiles->VQualityBtnSelect();
}

void TForm1::AQualityBtnSelect()
{
    m_profiles->AQualityBtnSelect();
}

void TForm1::browseBtnClick()
{
    m_destination->browseBtnClick();
}

// BatchRun calls this too, through its openOutput function.
void TForm1::OpenBtnClick()
{
    m_destination->OpenBtnClick();
}

void TForm1::settingBtnClick()
{
    m_settings->settingBtnClick();
}

// The view's own signal reaches m_listActions through guard, as connected in the constructor.
// Calls made here skip guard, so an exception from the handler goes on to the caller.
void TForm1::listviewMouseDown(Qt::MouseButton button, QPoint position)
{
    m_listActions->listviewMouseDown(button, position);
}

void TForm1::mUpBtnClick()
{
    m_listActions->mUpBtnClick();
}

void TForm1::mDownBtnClick()
{
    m_listActions->mDownBtnClick();
}

void TForm1::delBtnClick()
{
    m_listActions->delBtnClick();
}

void TForm1::clearBtnClick()
{
    m_listActions->clearBtnClick();
}

void TForm1::listEditChange()
{
    m_listActions->listEditChange();
}

void TForm1::listEditKeyPress()
{
    m_listActions->listEditKeyPress();
}

void TForm1::listEditExit()
{
    m_listActions->listEditExit();
}

// Called when a later copy is started and by BatchRun through bringToFront. Only the minimised bit
// is cleared, so other state flags survive. show() covers a hidden window, raise() puts it on top
// and activateWindow() asks for the keyboard focus; none of them replaces the others.
void TForm1::restoreRequested()
{
    if (isMinimized())
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

} // namespace qeromux
