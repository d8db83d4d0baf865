// The job list's own operations on a small set of controls, with a recording
// preview: presses, showing a job, moves, Remove and Clear, the name editor.

#include "../app/scriptedprompts.h"
#include "ui/errorreport.h"
#include "jobs/joblistactions.h"
#include "jobs/joblistview.h"
#include "preview/previewcontrol.h"
#include "profiles/profilebox.h"
#include "tools/timecode.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest>

#include <memory>

using namespace qeromux;

namespace {

// Records what the list asks of the preview; a length that is no time text fails
// as the real preview's does.
class RecordingPreview : public PreviewControl
{
public:
    // The calls in the order they came, so a test can compare the whole list and catch an extra,
    // absent or misplaced call. Tests that press first and then check another step clear it in
    // between.
    QStringList calls;
    QString snapshotDir;
    // Answers both hasPlayer() and playerRunning(), so a test sets one flag to stand for an
    // adopted, running player.
    bool player = false;

    void stopPreview() override { calls << QStringLiteral("stop"); }
    void loadPreviewSource(const TStartRecord &job) override
    {
        // The call is logged before the length is parsed, so a job with a bad length still leaves
        // its load entry.
        calls << QStringLiteral("load ") + job.sourcePath;
        // The seconds are dropped; only the exception counts. A length of "--:--:--" throws here,
        // which stops the caller at the same point as a failed load would.
        timeTextToSeconds(job.duration);
    }
    void resetPreview() override { calls << QStringLiteral("reset"); }
    bool hasPlayer() const override { return player; }
    bool playerRunning() const override { return player; }
    void setSnapshotDir(const QString &folder) override
    {
        // The folder is kept apart from the log entry, so call sequences can be compared without
        // the temporary path in them.
        calls << QStringLiteral("snapshotDir");
        snapshotDir = folder;
    }
};

// Column widths of the list: the Destination column spans 240 to 360.
constexpr int destinationLeft = 100 + 60 + 80;

// The controls the operations drive, wired as the main window wires them.
struct ListHost
{
    // Declared first and therefore destroyed last: the folder outlives the objects below that hold
    // paths in it.
    QTemporaryDir root;
    // Must stay above the widget pointers, whose initializers pass &window as parent. The window
    // owns those widgets, so nothing here deletes them.
    QWidget window;
    JobListModel jobs;
    ScriptedPrompts prompts;
    RecordingPreview preview;
    // Paths handed to the discard service, in order. The service also removes the file, so a test
    // can check both the request and its effect on disk.
    QStringList discarded;
    JobListView *listview = new JobListView(&window);
    QLineEdit *listEdit = new QLineEdit(QStringLiteral(" "), &window);
    QLabel *videoNamelabel = new QLabel(QStringLiteral("clip.flv"), &window);
    QSlider *TrackBar1 = new QSlider(Qt::Horizontal, &window);
    QPushButton *previewBtn = new QPushButton(QStringLiteral("Play"), &window);
    QLineEdit *pathdir = new QLineEdit(&window);
    ProfileBox *profileBox = new ProfileBox(&window);
    QComboBox *VQualityBtn = new QComboBox(&window);
    QComboBox *AQualityBtn = new QComboBox(&window);
    QPushButton *OpenBtn = new QPushButton(QStringLiteral("Open"), &window);
    QList<QWidget *> jobButtons{new QPushButton(&window), new QPushButton(&window), new QPushButton(&window),
                                new QPushButton(&window)};
    // Holds pointers to the controls and uses jobs and preview. Being declared after them, it is
    // destroyed before them.
    std::unique_ptr<JobListActions> actions;
    int handlersRun = 0; // change signals of the controls a press sets by code

    // The order matters: controls get their starting values and the config file is written first,
    // then the actions are built, and the counting connections come last so that this setup does
    // not count in handlersRun.
    ListHost()
    {
        window.resize(760, 420);
        listview->setGeometry(0, 0, 481, 318);
        listview->setModel(&jobs);
        listview->setRootIsDecorated(false);
        // Several rows can be selected at once, which the tests for moving and removing more than
        // one job rely on.
        listview->setSelectionMode(QAbstractItemView::ExtendedSelection);
        listview->setSelectionBehavior(QAbstractItemView::SelectRows);
        // The view must not open an editor of its own on a press; the name is edited in listEdit,
        // which the actions place over the cell.
        listview->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // Keeps the last column at its given width instead of letting it grow to fill the view, so
        // the widths below are the real ones.
        listview->header()->setStretchLastSection(false);
        // The loop runs to ColumnCount, so this needs a width for each model column. The first
        // three add up to destinationLeft: 100 + 60 + 80 = 240, and the fourth ends at 360.
        const int widths[] = {100, 60, 80, 120, 60};
        for (int column = 0; column < JobListModel::ColumnCount; ++column)
            listview->setColumnWidth(column, widths[column]);
        listEdit->hide();
        pathdir->setGeometry(0, 330, 300, 22);
        OpenBtn->setGeometry(310, 330, 60, 22);
        // The positions matter to the tests: 0 is the iPod profile and 1 the iPhone profile.
        profileBox->setProfileNames({QStringLiteral("iPod (*.mp4)"), QStringLiteral("iPhone (*.mp4)")});
        for (QComboBox *quality : {VQualityBtn, AQualityBtn}) {
            quality->addItems({QStringLiteral("High"), QStringLiteral("Normal"), QStringLiteral("Low")});
            // Both boxes start at Normal, so a level of High or Low after a press shows that the
            // actions set it.
            quality->setCurrentIndex(1);
        }
        TrackBar1->setRange(0, 100);
        // A value other than 0 makes it visible whether showing a job put the slider back to the
        // start.
        TrackBar1->setValue(5);
        TrackBar1->setEnabled(false);
        previewBtn->setEnabled(false);
        // VBRN and ABRN are the rates that count as Normal for a profile. The iPhone section has a
        // usable video rate but an audio rate without digits, so a job with that profile fails
        // only once the audio level is worked out.
        writeConfig(QStringLiteral("[iPod (*.mp4)]\r\nVBRN=768 kbps\r\nABRN=128 kbps\r\n"
                                   "[iPhone (*.mp4)]\r\nVBRN=2000 kbps\r\nABRN=no number\r\n"));
        // The folder shown differs from the folder "out" in the jobs' own paths, so a test can
        // tell which of the two an operation used. It is created because some tests put files in
        // it.
        pathdir->setText(root.filePath(QStringLiteral("shown")));
        QDir().mkpath(pathdir->text());

        // The services are given by position: the yes/no question, the notice, the discarding of a
        // file, and the profile files. They capture this, so the actions may not outlive the host.
        JobListServices services{
            [this](const QString &text) { return prompts.askYesNo(&window, text); },
            [this](const QString &text) { static_cast<Prompts &>(prompts).notice(&window, text); },
            [this](const QString &path) { discarded << path; return QFile::remove(path); },
            [this] { return ProfileFiles{root.path(), root.filePath(QStringLiteral("config.ini")), root.filePath(QStringLiteral("user.ini"))}; },
        };
        actions = std::make_unique<JobListActions>(jobs,
                                                   JobListControls{listview, listEdit, videoNamelabel, TrackBar1, previewBtn, pathdir,
                                                                   profileBox, VQualityBtn, AQualityBtn, OpenBtn, jobButtons},
                                                   preview, std::move(services));
        JobListActions *a = actions.get();
        // The handlers run inside guard(), because an exception must not travel out through Qt's
        // event delivery. An error thrown by a handler ends up in prompts.errors, where the tests
        // look for it.
        QObject::connect(listview, &JobListView::mouseDown, &window,
                         [this, a](Qt::MouseButton button, QPoint at) { guard([&] { a->listviewMouseDown(button, at); }); });
        QObject::connect(listEdit, &QLineEdit::textChanged, &window, [this, a] { guard([a] { a->listEditChange(); }); });
        QObject::connect(listEdit, &QLineEdit::returnPressed, &window, [this, a] { guard([a] { a->listEditKeyPress(); }); });
        // This signal comes from the actions, not from the line edit: they decide when the edit
        // has lost its focus, and the end of the edit then runs guarded like the other handlers.
        QObject::connect(a, &JobListActions::editFocusLost, &window, [this, a] { guard([a] { a->listEditExit(); }); });
        // These stand in for the handlers that would write a changed control back into a job.
        // Showing a job must leave the count alone.
        for (QComboBox *box : {static_cast<QComboBox *>(profileBox), VQualityBtn, AQualityBtn})
            QObject::connect(box, &QComboBox::currentIndexChanged, &window, [this] { ++handlersRun; });
        QObject::connect(pathdir, &QLineEdit::textChanged, &window, [this] { ++handlersRun; });
        QObject::connect(TrackBar1, &QSlider::valueChanged, &window, [this] { ++handlersRun; });
    }

    // WriteOnly truncates, so the text replaces the whole file. The data reaches the disk when
    // file is destroyed at the end of the function.
    void writeConfig(const QString &text)
    {
        QFile file(root.filePath(QStringLiteral("config.ini")));
        if (file.open(QIODevice::WriteOnly))
            file.write(text.toUtf8());
    }
    template<typename F>
    void guard(F &&handler)
    {
        runGuarded(prompts, &window, std::forward<F>(handler));
    }
    // Focus checks hold only in the active window, and isVisible() only in a shown one, so tests
    // that need either call this first. It returns false when the window does not become active in
    // time.
    bool showActive()
    {
        window.show();
        window.activateWindow();
        return QTest::qWaitForWindowActive(&window);
    }

    // A row as adding a source makes it, its output in the folder out.
    int addJob(const QString &name, const QString &duration = QStringLiteral("00:00:10"))
    {
        JobRow row;
        row.caption = name + QStringLiteral(".flv");
        row.fileSize = QStringLiteral("1 MB");
        row.duration = duration;
        row.destination = name + QStringLiteral(".mp4");
        row.status = JobStatus::ready();
        row.record.sourcePath = QStringLiteral("/videos/") + row.caption;
        // The length is stored twice: the row's copy is for display, while the record's copy is
        // the one the preview parses.
        row.record.duration = duration;
        row.record.profileName = QStringLiteral("iPod (*.mp4)");
        row.record.outExt = QStringLiteral(".mp4");
        row.record.videoBitRate = QStringLiteral("768 kbps");
        row.record.audioBitRate = QStringLiteral("128 kbps");
        // The start time and the volume take the number of jobs before this one is added. The
        // third job gets 00:00:02 and 102, so a record can be matched to its job after rows have
        // moved.
        row.record.startTime = QStringLiteral("00:00:0%1").arg(jobs.count());
        row.record.volume = 100 + jobs.count();
        // Only names the folder "out"; nothing creates it here, so a test that needs the output
        // file to exist has to make the folder itself.
        row.record.destPath = root.filePath(QStringLiteral("out/")) + row.destination;
        return jobs.append(row);
    }
    void addJobs(const QStringList &names)
    {
        for (const QString &name : names)
            addJob(name);
        // A child widget counts as hidden until it is shown, even when its window is not on
        // screen. Without this, a later isHidden() check could not tell that an operation hid the
        // list.
        listview->show();
    }
    QStringList captions() const
    {
        QStringList list;
        // Cutting four characters takes off ".flv", so "P.flv" is compared as "P".
        for (int i = 0; i < jobs.count(); ++i)
            list << jobs.row(i).caption.chopped(4);
        return list;
    }
    QStringList selected() const
    {
        QStringList list;
        for (const int row : selectedRows(*listview->selectionModel()))
            list << jobs.row(row).caption.chopped(4);
        return list;
    }
    // Replaces the selection through the selection model. No mouse event is sent, so the row of
    // the last press and the preview log stay as they were. Names not in the list are ignored.
    void select(const QStringList &names)
    {
        listview->selectionModel()->clearSelection();
        for (int i = 0; i < jobs.count(); ++i) {
            if (names.contains(jobs.row(i).caption.chopped(4)))
                listview->selectionModel()->select(jobs.index(i, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // A point in viewport coordinates at the middle height of the row. The row must be scrolled
    // into view, or a press there misses the viewport.
    QPoint at(int row, int x) const { return {x, listview->visualRect(jobs.index(row, 0)).center().y()}; }
    void press(QPoint position, Qt::MouseButton button = Qt::LeftButton)
    {
        // Item views get their mouse events on the viewport, not on the view itself. Press and
        // release are both sent so the view does not stay in a pressed state for the next step.
        QTest::mousePress(listview->viewport(), button, {}, position);
        QTest::mouseRelease(listview->viewport(), button, {}, position);
    }
};

} // namespace

// Each test builds its own ListHost, so no job, file or answer carries over from one to the next.
// A slot whose name ends in _data supplies the rows for the slot of the same name.
class TestJobListActions : public QObject
{
    Q_OBJECT
private slots:
    // Where a press lands: the job is shown, the editor opens, or nothing is under it.
    void pressPositions_data()
    {
        QTest::addColumn<int>("x");
        QTest::addColumn<bool>("belowRows");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("on the source") << 20 << false << Qt::LeftButton << QStringLiteral("show");
        QTest::newRow("right button") << 20 << false << Qt::RightButton << QStringLiteral("show");
        // The cell's edges do not open the editor: x = 240 and x = 360 show the job, while 241 to
        // 359 edit the name. These four rows pin both borders.
        QTest::newRow("left edge of Destination") << destinationLeft << false << Qt::LeftButton << QStringLiteral("show");
        QTest::newRow("one pixel right of it") << destinationLeft + 1 << false << Qt::LeftButton << QStringLiteral("edit");
        QTest::newRow("last pixel of Destination") << destinationLeft + 119 << false << Qt::LeftButton << QStringLiteral("edit");
        QTest::newRow("right edge of Destination") << destinationLeft + 120 << false << Qt::LeftButton << QStringLiteral("show");
        // The button makes no difference; the column alone decides between showing and editing.
        QTest::newRow("right button in Destination") << destinationLeft + 10 << false << Qt::RightButton << QStringLiteral("edit");
        QTest::newRow("below the rows") << 20 << true << Qt::LeftButton << QStringLiteral("none");
    }
    void pressPositions()
    {
        QFETCH(int, x);
        QFETCH(bool, belowRows);
        QFETCH(Qt::MouseButton, button);
        QFETCH(QString, outcome);
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R")});
        QVERIFY(h.showActive());
        // For a miss the point lies 30 pixels under the third and last row; otherwise it is on the
        // middle row, so an operation that wrongly takes the first or last row is noticed.
        const QPoint position = belowRows ? QPoint(x, h.listview->visualRect(h.jobs.index(2, 0)).bottom() + 30) : h.at(1, x);
        h.press(position, button);
        QVERIFY2(h.prompts.errors.isEmpty(), qPrintable(h.prompts.errors.join(u'\n')));
        // A miss resets the row to -1 and puts the prompt text on the label, but asks nothing of
        // the preview.
        if (outcome == u"none") {
            QCOMPARE(h.actions->editRow(), -1);
            QVERIFY(h.listEdit->isHidden());
            QCOMPARE(h.videoNamelabel->text(), QStringLiteral("Preview the source file"));
            QVERIFY(h.preview.calls.isEmpty());
            return;
        }
        // Both showing and editing remember the pressed row, so this check stands before the two
        // cases part.
        QCOMPARE(h.actions->editRow(), 1);
        if (outcome == u"show") {
            // The old preview is stopped before the new source is loaded, and the snapshot folder
            // follows only after a successful load.
            QCOMPARE(h.preview.calls, (QStringList{QStringLiteral("stop"), QStringLiteral("load /videos/Q.flv"), QStringLiteral("snapshotDir")}));
            QVERIFY(h.listEdit->isHidden());
            return;
        }
        QVERIFY(h.preview.calls.isEmpty());
        QVERIFY(h.listEdit->isVisible());
        // The editor becomes a child of the viewport, so its geometry is in the same coordinates
        // as the cell's rectangle.
        QCOMPARE(h.listEdit->parentWidget(), h.listview->viewport());
        QCOMPARE(h.listEdit->text(), QStringLiteral("Q.mp4"));
        QVERIFY(h.listEdit->hasFocus());
        const QRect cell = h.listview->visualRect(h.jobs.index(1, JobListModel::DestinationColumn));
        // The editor starts one pixel left of and above the cell, at x = 239, and is two pixels
        // taller, but keeps the column's width of 120.
        QCOMPARE(h.listEdit->geometry(), QRect(destinationLeft - 1, cell.top() - 1, 120, cell.height() + 2));
    }

    // A press below the rows leaves the name label alone while a player is adopted.
    void pressBelowWithPlayer()
    {
        ListHost h;
        h.addJobs({QStringLiteral("P")});
        h.preview.player = true;
        // With a single job, y = 200 is well below the last row.
        h.press(QPoint(20, 200));
        QCOMPARE(h.videoNamelabel->text(), QStringLiteral("clip.flv"));
    }

    // Showing a job fills the controls from it without running their handlers or changing it.
    void showJob_data()
    {
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<QString>("videoBitRate");
        QTest::addColumn<QString>("audioBitRate");
        QTest::addColumn<int>("profileIndex");
        QTest::addColumn<QString>("videoLevel");
        QTest::addColumn<QString>("audioLevel");
        // The names match regardless of case, giving position 0. The rates are compared with that
        // profile's Normal rates: 1500 is above 768, so High, and 96 is below 128, so Low.
        QTest::newRow("listed profile, other letter case")
            << QStringLiteral("IPOD (*.MP4)") << QStringLiteral("1500 kbps") << QStringLiteral("96 kbps") << 0 << QStringLiteral("High")
            << QStringLiteral("Low");
        QTest::newRow("Normal rates") << QStringLiteral("iPod (*.mp4)") << QStringLiteral("768 kbps") << QStringLiteral("128 kbps") << 0
                                      << QStringLiteral("Normal") << QStringLiteral("Normal");
        // Without a section to compare with, built-in rates apply: 1200 kbps then reads as Normal
        // and 160 kbps as High. The profile box shows no entry, position -1.
        QTest::newRow("profile no longer listed: the defaults count")
            << QStringLiteral("Gone (*.mp4)") << QStringLiteral("1200 kbps") << QStringLiteral("160 kbps") << -1
            << QStringLiteral("Normal") << QStringLiteral("High");
    }
    void showJob()
    {
        QFETCH(QString, profileName);
        QFETCH(QString, videoBitRate);
        QFETCH(QString, audioBitRate);
        QFETCH(int, profileIndex);
        QFETCH(QString, videoLevel);
        QFETCH(QString, audioLevel);
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q")});
        // Starts on the other profile, so both expected results, 0 and -1, need a real change of
        // the box.
        h.profileBox->showPosition(1);
        h.jobs.updateRecord(1, [&](TStartRecord &job) {
            job.profileName = profileName;
            job.videoBitRate = videoBitRate;
            job.audioBitRate = audioBitRate;
            // This folder need not exist: the path shown is cut from the text of destPath, with
            // the slash kept at its end.
            job.destPath = QStringLiteral("/elsewhere/out/Q.mp4");
        });
        // The showPosition() call above may have been counted, so counting starts afresh right
        // before the press.
        h.handlersRun = 0;
        h.press(h.at(1, 20));
        QVERIFY2(h.prompts.errors.isEmpty(), qPrintable(h.prompts.errors.join(u'\n')));
        QCOMPARE(h.pathdir->text(), QStringLiteral("/elsewhere/out/"));
        QCOMPARE(h.profileBox->positionShown(), profileIndex);
        QCOMPARE(h.VQualityBtn->currentText(), videoLevel);
        QCOMPARE(h.AQualityBtn->currentText(), audioLevel);
        QCOMPARE(h.preview.snapshotDir, QStringLiteral("/elsewhere/out/"));
        QCOMPARE(h.TrackBar1->value(), 0);
        QVERIFY(h.TrackBar1->isEnabled());
        QVERIFY(h.previewBtn->isEnabled());
        // The folder, the profile and the slider have all changed by now, so a count of 0 means
        // their change signals were held back and not that there was nothing to signal.
        QCOMPARE(h.handlersRun, 0);
        // Nothing is written back from the controls: "IPOD (*.MP4)" keeps its spelling although
        // the box now shows "iPod (*.mp4)".
        const TStartRecord &job = h.jobs.record(1);
        QCOMPARE(job.profileName.text(), profileName);
        QCOMPARE(job.videoBitRate.text(), videoBitRate);
        QCOMPARE(job.destPath, QStringLiteral("/elsewhere/out/Q.mp4"));
    }

    // A job that cannot be shown: the error is reported and the rest of the step skipped.
    void showJobFailures_data()
    {
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("profileName");
        QTest::addColumn<QString>("videoBitRate");
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("stepsDone"); // 0: nothing after the load, 1: folder and profile, 2: and the video level
        // The length fails inside the load, before the folder, the profile or the levels are
        // touched.
        QTest::newRow("no length") << QStringLiteral("--:--:--") << QStringLiteral("iPod (*.mp4)") << QStringLiteral("1500 kbps")
                                   << QStringLiteral("'--' is not a valid integer value") << 0;
        // The part before the space is read as the number, so "fast" is what the error quotes. The
        // folder and the profile are already set by then.
        QTest::newRow("bit rate without a number") << QStringLiteral("00:00:10") << QStringLiteral("iPod (*.mp4)")
                                                   << QStringLiteral("fast kbps") << QStringLiteral("'fast' is not a valid integer value") << 1;
        // The job's own rates are fine here. The video level is set first, 1500 against 2000
        // giving Low, and then the profile's audio rate yields an empty number.
        QTest::newRow("profile's ABRN without a number") << QStringLiteral("00:00:10") << QStringLiteral("iPhone (*.mp4)")
                                                         << QStringLiteral("1500 kbps") << QStringLiteral("'' is not a valid integer value") << 2;
    }
    void showJobFailures()
    {
        QFETCH(QString, duration);
        QFETCH(QString, profileName);
        QFETCH(QString, videoBitRate);
        QFETCH(QString, error);
        QFETCH(int, stepsDone);
        ListHost h;
        h.addJob(QStringLiteral("P"), duration);
        h.listview->show();
        h.jobs.updateRecord(0, [&](TStartRecord &job) {
            job.profileName = profileName;
            job.videoBitRate = videoBitRate;
            // A valid rate, so an audio failure can come only from the profile's side.
            job.audioBitRate = QStringLiteral("64 kbps");
        });
        // The job names another profile in the first two cases, which makes it visible whether the
        // step got as far as the profile box.
        h.profileBox->showPosition(1);
        const QString pathBefore = h.pathdir->text();
        h.press(h.at(0, 20));
        QCOMPARE(h.prompts.errors, QStringList{error});
        QCOMPARE(h.pathdir->text(), stepsDone >= 1 ? h.root.filePath(QStringLiteral("out/")) : pathBefore);
        QCOMPARE(h.profileBox->currentText(), stepsDone >= 1 ? profileName : QStringLiteral("iPhone (*.mp4)"));
        QCOMPARE(h.VQualityBtn->currentText(), stepsDone >= 2 ? QStringLiteral("Low") : QStringLiteral("Normal"));
        // None of the three cases gets past the audio level, so this box keeps its starting value.
        QCOMPARE(h.AQualityBtn->currentText(), QStringLiteral("Normal"));
        // The snapshot folder and the slider come after the levels; a failure at any of the three
        // points leaves both as they were.
        QVERIFY(!h.preview.calls.contains(QStringLiteral("snapshotDir")));
        QCOMPARE(h.TrackBar1->value(), 5);
        QCOMPARE(h.jobs.record(0).videoBitRate.text(), videoBitRate);
        QCOMPARE(h.jobs.row(0).destination, QStringLiteral("P.mp4"));
    }

    // Only the first selected row moves, one place, with its record; the selection stays.
    void moves_data()
    {
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<bool>("up");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("Q up") << QStringList{QStringLiteral("Q")} << true << QStringList{QStringLiteral("Q"), QStringLiteral("P"), QStringLiteral("R")};
        QTest::newRow("Q down") << QStringList{QStringLiteral("Q")} << false << QStringList{QStringLiteral("P"), QStringLiteral("R"), QStringLiteral("Q")};
        QTest::newRow("first row up") << QStringList{QStringLiteral("P")} << true << QStringList{QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R")};
        QTest::newRow("last row down") << QStringList{QStringLiteral("R")} << false << QStringList{QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R")};
        // P alone trades places with Q although R is selected too, so the order becomes Q, P, R.
        QTest::newRow("P and R down") << QStringList{QStringLiteral("P"), QStringLiteral("R")} << false
                                      << QStringList{QStringLiteral("Q"), QStringLiteral("P"), QStringLiteral("R")};
        QTest::newRow("Q and R up") << QStringList{QStringLiteral("Q"), QStringLiteral("R")} << true
                                    << QStringList{QStringLiteral("Q"), QStringLiteral("P"), QStringLiteral("R")};
        QTest::newRow("nothing selected") << QStringList{} << true << QStringList{QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R")};
    }
    void moves()
    {
        QFETCH(QStringList, selected);
        QFETCH(bool, up);
        QFETCH(QStringList, order);
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R")});
        QVERIFY(h.showActive());
        h.select(selected);
        up ? h.actions->mUpBtnClick() : h.actions->mDownBtnClick();
        QCOMPARE(h.captions(), order);
        // The expected selection is the new order with the unselected names taken out: the
        // selection follows the jobs by name, not the row numbers they had.
        QCOMPARE(h.selected(), [&] { QStringList s = order; s.removeIf([&](const QString &n) { return !selected.contains(n); }); return s; }());
        for (int row = 0; row < h.jobs.count(); ++row) {
            // Each record went with its row: its own source, trim, volume and output.
            const TStartRecord &job = h.jobs.record(row);
            // The place in "PQR" is the order of adding, from which addJob() made the start time
            // and volume. After "Q up", row 0 holds Q, so it must carry 00:00:01 and 101.
            const int added = QStringLiteral("PQR").indexOf(order.at(row));
            QCOMPARE(job.sourcePath, QStringLiteral("/videos/%1.flv").arg(order.at(row)));
            QCOMPARE(job.startTime, QStringLiteral("00:00:0%1").arg(added));
            QCOMPARE(job.volume, 100 + added);
            QCOMPARE(job.destPath, h.root.filePath(QStringLiteral("out/%1.mp4").arg(order.at(row))));
        }
        // A move must leave the view repainting; with updates still off, the list would stay
        // frozen on screen.
        QVERIFY(h.listview->updatesEnabled());
        // The list takes the focus even when the selected row is already at the end and cannot
        // move, but not when nothing is selected.
        if (!selected.isEmpty())
            QVERIFY(h.listview->hasFocus());
    }

    // The moved row is brought into view; the row under the last press is forgotten when it moves.
    void moveScrollsAndForgetsEditRow()
    {
        ListHost h;
        QStringList names;
        // Forty rows are far more than the view can show, so the last ones need scrolling. The
        // padding to two digits gives names of equal length, J00 to J39.
        for (int i = 0; i < 40; ++i)
            names << QStringLiteral("J%1").arg(i, 2, 10, QLatin1Char('0'));
        h.addJobs(names);
        QVERIFY(h.showActive());
        h.listview->scrollToTop();
        // The view is at the top while the last row moves, so the row can be visible afterwards
        // only because the move scrolled to it.
        h.select({QStringLiteral("J39")});
        h.actions->mUpBtnClick();
        QCOMPARE(h.jobs.row(38).caption, QStringLiteral("J39.flv"));
        QVERIFY(h.listview->viewport()->rect().contains(h.listview->visualRect(h.jobs.index(38, 0))));

        h.listview->scrollToTop();
        h.press(h.at(1, 20)); // J01 shown
        h.select({QStringLiteral("J02")});
        h.actions->mUpBtnClick(); // J02 passes J01: the pressed row keeps its job
        // J02 went from row 2 to row 1 and pushed the pressed job from 1 to 2; the remembered row
        // has to follow, or a later edit would reach the wrong job.
        QCOMPARE(h.actions->editRow(), 2);
        QCOMPARE(h.jobs.row(2).caption, QStringLiteral("J01.flv"));
        h.select({QStringLiteral("J01")});
        h.actions->mDownBtnClick();
        // Here the pressed job itself is moved, and the remembered row is dropped instead of being
        // followed.
        QCOMPARE(h.actions->editRow(), -1);
    }

    // Remove takes the selected rows and Clear takes all of them. In both cases an emptied list
    // disables the job buttons and hides itself, while a list with jobs left keeps both as they
    // are.
    void removeAndClear()
    {
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R"), QStringLiteral("S")});
        for (QWidget *button : std::as_const(h.jobButtons))
            button->setEnabled(true);
        h.press(h.at(1, 20));
        h.actions->delBtnClick(); // the press selected Q
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("P"), QStringLiteral("R"), QStringLiteral("S")}));
        QCOMPARE(h.actions->editRow(), -1);

        // The press above logged its own calls; they are cleared so that only those of the next
        // Remove are compared.
        h.preview.calls.clear();
        h.listview->selectionModel()->clearSelection();
        h.actions->delBtnClick();
        QCOMPARE(h.captions().size(), 3);
        // Remove resets the preview even when nothing is selected and no row goes.
        QCOMPARE(h.preview.calls, QStringList{QStringLiteral("reset")});

        h.select({QStringLiteral("R")});
        h.actions->delBtnClick();
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("P"), QStringLiteral("S")}));
        for (QWidget *button : std::as_const(h.jobButtons))
            QVERIFY(button->isEnabled());
        QVERIFY(!h.listview->isHidden());

        // All selected rows go in one step, unlike a move, which takes only the first.
        h.select({QStringLiteral("P"), QStringLiteral("S")});
        h.actions->delBtnClick();
        QCOMPARE(h.jobs.count(), 0);
        for (QWidget *button : std::as_const(h.jobButtons))
            QVERIFY(!button->isEnabled());
        QVERIFY(h.listview->isHidden());

        // A fresh host, since the first one's list is already empty and hidden.
        ListHost c;
        c.addJobs({QStringLiteral("P"), QStringLiteral("Q")});
        for (QWidget *button : std::as_const(c.jobButtons))
            button->setEnabled(true);
        c.actions->clearBtnClick(); // nothing selected: Clear still empties the list
        QCOMPARE(c.jobs.count(), 0);
        QCOMPARE(c.preview.calls, QStringList{QStringLiteral("reset")});
        for (QWidget *button : std::as_const(c.jobButtons))
            QVERIFY(!button->isEnabled());
        QVERIFY(c.listview->isHidden());
    }

    // Typing in the cell: each keystroke shows, Enter ends the edit, the name is completed and settled.
    void editing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("existing");
        // The answers given to the yes/no questions, in turn.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("name");   // empty: refused, the old name stays
        QTest::addColumn<int>("questions");
        QTest::newRow("plain name") << QStringLiteral("holiday") << QStringList{} << QList<bool>{} << QStringLiteral("holiday.mp4") << 0;
        // The job's own extension replaces a typed one, so the file name always fits the output
        // format.
        QTest::newRow("other extension") << QStringLiteral("holiday.avi") << QStringList{} << QList<bool>{} << QStringLiteral("holiday.mp4") << 0;
        // Answering No keeps the existing file and puts "(new)" before the extension; answering
        // Yes keeps the name and discards the file.
        QTest::newRow("clash, No") << QStringLiteral("holiday") << QStringList{QStringLiteral("holiday.mp4")} << QList<bool>{false}
                                   << QStringLiteral("holiday(new).mp4") << 1;
        QTest::newRow("clash, Yes") << QStringLiteral("holiday") << QStringList{QStringLiteral("holiday.mp4")} << QList<bool>{true}
                                    << QStringLiteral("holiday.mp4") << 1;
        // A name that would lead out of the folder shown is refused with a notice and no question.
        QTest::newRow("a folder in the name") << QStringLiteral("../holiday") << QStringList{} << QList<bool>{} << QString() << 0;
        QTest::newRow("two dots") << QStringLiteral("..") << QStringList{} << QList<bool>{} << QString() << 0;
    }
    void editing()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, existing);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, name);
        QFETCH(int, questions);
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q")});
        QVERIFY(h.showActive());
        const QString folder = h.pathdir->text();
        // Opening for writing creates an empty file, and the temporary QFile closes it at once.
        // That is enough for the name to clash.
        for (const QString &file : existing)
            QVERIFY(QFile(folder + u'/' + file).open(QIODevice::WriteOnly));
        h.prompts.answers = answers;
        // Both rows are selected beforehand, so the check after the edit shows that the press left
        // only Q selected.
        h.select({QStringLiteral("P"), QStringLiteral("Q")});
        h.press(h.at(1, destinationLeft + 50));
        QVERIFY(h.listEdit->hasFocus());
        // The first key then replaces the old name instead of being added to it.
        h.listEdit->selectAll();
        QStringList cells;
        QObject::connect(&h.jobs, &JobListModel::dataChanged, &h.window, [&] { cells << h.jobs.row(1).destination; });
        for (const QChar c : typed) {
            QTest::keyClick(h.listEdit, c.toLatin1());
            QCOMPARE(h.jobs.row(1).destination, h.listEdit->text()); // each keystroke shows at once
        }
        QCOMPARE(h.jobs.record(1).destPath, h.root.filePath(QStringLiteral("out/Q.mp4"))); // not before the end
        // Return arrives through the returnPressed connection made in the host.
        QTest::keyClick(h.listEdit, Qt::Key_Return);
        QVERIFY(h.listEdit->isHidden());
        QCOMPARE(h.selected(), QStringList{QStringLiteral("Q")});
        QCOMPARE(h.prompts.questions, QStringList(questions, QStringLiteral("File exists,rewrite?")));
        QVERIFY(h.OpenBtn->hasFocus());
        // After a refusal both the cell and the record have the old name again, although the cell
        // had followed the typing.
        if (name.isEmpty()) {
            QCOMPARE(h.prompts.notices.size(), 1);
            QCOMPARE(h.jobs.row(1).destination, QStringLiteral("Q.mp4"));
            QCOMPARE(h.jobs.record(1).destPath, h.root.filePath(QStringLiteral("out/Q.mp4")));
            return;
        }
        QVERIFY(h.prompts.notices.isEmpty());
        QCOMPARE(h.jobs.row(1).destination, name);
        QCOMPARE(h.listEdit->text(), name);
        QCOMPARE(h.jobs.record(1).destPath, folder + u'/' + name); // the folder shown, not the job's own
        // Only the answer Yes discards anything, and then just the file that has the new name.
        QCOMPARE(h.discarded, answers.contains(true) ? QStringList{folder + u'/' + name} : QStringList{});
        // The other job was selected when the edit began, yet its name stays its own.
        QCOMPARE(h.jobs.row(0).destination, QStringLiteral("P.mp4"));
    }

    // The list's buttons take no focus, so they end an open edit themselves before acting.
    void buttonsEndAnEditFirst()
    {
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q")});
        QVERIFY(h.showActive());
        h.select({QStringLiteral("Q")});
        h.press(h.at(1, destinationLeft + 50));
        h.listEdit->setText(QStringLiteral("x"));
        // Called directly, without a mouse press or a change of focus, so only the operation
        // itself can end the edit.
        h.actions->mUpBtnClick();
        QVERIFY(h.listEdit->isHidden());
        QCOMPARE(h.captions(), (QStringList{QStringLiteral("Q"), QStringLiteral("P")}));
        // The edit was settled while Q was still in row 1, and the finished name then moved up
        // with it. Moving first would have put the name on P's row.
        QCOMPARE(h.jobs.row(0).destination, QStringLiteral("x.mp4"));
        QCOMPARE(h.jobs.record(0).destPath, h.pathdir->text() + QStringLiteral("/x.mp4"));
        QCOMPARE(h.actions->editRow(), -1);
    }

    // A job's own output name, left as it was or given back with Escape, ends the edit
    // without a question even when a run already wrote that file.
    void unchangedNameAsksNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending"); // "press": a press elsewhere on the list; "escape"
        QTest::newRow("left as it was") << QString() << "press";
        // "Q.avi" becomes "Q.mp4" once the extension is replaced, which is the job's own name
        // again and so no clash.
        QTest::newRow("retyped with another extension") << QStringLiteral("Q.avi") << "press";
        QTest::newRow("typed, then Escape") << QStringLiteral("holiday") << "escape";
        QTest::newRow("emptied, then Escape") << QStringLiteral(" ") << "escape";
    }
    void unchangedNameAsksNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q")});
        QVERIFY(h.showActive());
        const QString output = h.jobs.record(1).destPath;
        // The folder was only named when the job was added, so it is made here before the output
        // file can be created.
        QVERIFY(QDir().mkpath(QFileInfo(output).path()));
        QVERIFY(QFile(output).open(QIODevice::WriteOnly)); // converted before
        // The folder shown has to be the job's own; with the default folder the result would be a
        // different path and the unchanged name would not lead back to this file.
        h.pathdir->setText(QFileInfo(output).path());
        // A No stands ready: if the question were asked, the name would turn into "Q(new).mp4" and
        // the checks below would fail.
        h.prompts.answers = {false};
        h.press(h.at(1, destinationLeft + 50));
        QVERIFY(h.listEdit->hasFocus());
        if (!typed.isEmpty()) {
            h.listEdit->selectAll();
            QTest::keyClicks(h.listEdit, typed);
            // The cell follows the typing even for a single blank, so the old name found later was
            // really brought back.
            QCOMPARE(h.jobs.row(1).destination, typed);
        }
        if (ending == u"escape")
            QTest::keyClick(h.listEdit, Qt::Key_Escape);
        else
            h.press(h.at(0, 20));
        QVERIFY(h.listEdit->isHidden());
        QCOMPARE(h.prompts.questions, QStringList());
        QCOMPARE(h.prompts.notices, QStringList());
        QCOMPARE(h.jobs.row(1).destination, QStringLiteral("Q.mp4"));
        QCOMPARE(h.jobs.record(1).destPath, output);
        QVERIFY(h.discarded.isEmpty());
        QVERIFY(QFileInfo::exists(output));
    }

    // A press on a control that takes no focus (the window's image buttons) ends the
    // edit before that control's handler runs; a press on the editor itself does not.
    void pressOnAnyControlEndsEditFirst()
    {
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q")});
        auto *start = new QPushButton(QStringLiteral("Start"), &h.window);
        // Without a focus policy the press leaves the focus in the editor, so losing focus cannot
        // be what ends the edit.
        start->setFocusPolicy(Qt::NoFocus);
        start->setGeometry(400, 330, 60, 22);
        QStringList seenByHandler;
        QObject::connect(start, &QPushButton::clicked, &h.window, [&] {
            // Captures the state at the moment the handler runs. An edit still open would add "
            // editing" to the text or leave the old path in it.
            seenByHandler << h.jobs.record(1).destPath + (h.listEdit->isVisible() ? QStringLiteral(" editing") : QString());
        });
        QVERIFY(h.showActive());
        h.press(h.at(1, destinationLeft + 50));
        h.listEdit->selectAll();
        QTest::keyClicks(h.listEdit, QStringLiteral("renamed"));
        QTest::mouseClick(h.listEdit, Qt::LeftButton);
        QVERIFY(h.listEdit->isVisible()); // a press in the editor goes on editing
        QTest::mouseClick(start, Qt::LeftButton);
        // One entry means one click reached the handler, and its path shows that the new name was
        // already settled under the folder shown.
        QCOMPARE(seenByHandler, QStringList{h.pathdir->text() + QStringLiteral("/renamed.mp4")});
        QVERIFY(h.listEdit->isHidden());
        QCOMPARE(h.jobs.row(1).destination, QStringLiteral("renamed.mp4"));
    }

    // A press elsewhere on the list ends the edit first, then shows the pressed job.
    void pressWhileEditing()
    {
        ListHost h;
        h.addJobs({QStringLiteral("P"), QStringLiteral("Q")});
        QVERIFY(h.showActive());
        h.press(h.at(1, destinationLeft + 50));
        QVERIFY(h.listEdit->hasFocus());
        h.listEdit->setText(QString()); // emptied: the source's name comes back
        // The change handler copies the empty text to the cell at once; the name is completed only
        // when the edit ends.
        QCOMPARE(h.jobs.row(1).destination, QString());
        h.press(h.at(0, 20));
        QVERIFY(h.listEdit->isHidden());
        QCOMPARE(h.jobs.row(1).destination, QStringLiteral("Q.mp4"));
        // The folder tells the order. Q was settled under "shown", the folder displayed during the
        // edit; had P been displayed first, the path box would have held "out/" and Q would have
        // gone there.
        QCOMPARE(h.jobs.record(1).destPath, h.root.filePath(QStringLiteral("shown/Q.mp4")));
        QCOMPARE(h.actions->editRow(), 0);
        QCOMPARE(h.preview.calls.last(), QStringLiteral("snapshotDir"));
        QCOMPARE(h.pathdir->text(), h.root.filePath(QStringLiteral("out/")));
    }
};

// Supplies main() with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT defined in a .cpp file has its meta-object code generated into
// that .moc file.
QTEST_MAIN(TestJobListActions)
#include "tst_joblistactions.moc"
