/*
 * Drives the main window through its own slots, simulated mouse and key events and direct calls,
 * then checks what the user would see and what the surrounding services were asked to do. A test
 * that needs the window builds its own Fixture and calls FormCreate before anything else, so no
 * window state passes from one test to the next. The fixture's prompts hold scripted answers and
 * collect the questions, notices and errors raised, while its lists of opened addresses and killed
 * programs are compared afterwards. Work that finishes through the event loop, such as a
 * conversion, an add or a late opener failure, is waited for with the QTRY macros.
 */
#include "ui/errorreport.h"
#include "app/mainwindow.h"
#include "jobs/joblistcontroller.h"
#include "dialogs/aboutbox.h"
#include "dialogs/logwindow.h"
#include "formfixture.h"
#include "convert/batchrun.h"
#include "platform/processes.h"
#include "tests/convert/samplejob.h"
#include "tests/convert/scriptedencoder.h"
#include "tests/common/jobstatuses.h"

#include <QtTest>

using namespace qeromux;

using Fixture = FormFixture;

namespace {
// The colour of a label's letters as drawn: "blue", "red" or "none".
QString inkOf(QWidget *label)
{
    // Grabbing renders the label as it would be painted, so the result follows the colour really
    // drawn and not a palette or style setting. A pixel counts only when one channel leads both
    // others by more than 100: (0, 0, 255) counts as blue, while black, white and grey have equal
    // channels and count for neither. Pale edge pixels from smoothed letters drop out the same
    // way.
    const QImage image = label->grab().toImage();
    int blue = 0, red = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            blue += c.blue() > c.red() + 100 && c.blue() > c.green() + 100;
            red += c.red() > c.blue() + 100 && c.red() > c.green() + 100;
        }
    }
    // Equal counts, including zero of both, give "none", so a label with neither colour cannot
    // pass for a coloured one.
    return blue > red ? QStringLiteral("blue") : red > blue ? QStringLiteral("red") : QStringLiteral("none");
}
} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void controlsAtStart_data()
    {
        // The columns must be declared before the first row, and each row must stream its values
        // in this order and with these types. The name doubles as the row's title, so a failure
        // tells which control it concerns.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        const auto row = [](const char *name, bool enabled, bool visible) {
            QTest::newRow(name) << QString::fromLatin1(name) << enabled << visible;
        };
        // Nothing to work on yet: the job buttons wait for a first job.
        row("addButton", true, true);
        row("trimBtn", false, true);
        row("CropBtn", false, true);
        row("effectBtn", false, true);
        row("helpBtn", true, true);
        // The list itself starts hidden although the panel named in the next row is visible. Tests
        // that need the list to take focus have to show it first.
        row("listview", true, false);
        row("listPanel", true, true);
        row("listEdit", true, false);
        row("delBtn", true, true);
        row("profileBox", true, true);
        row("pathdir", true, true);
        row("startButton", false, true);
        row("ProgressBar1", true, true);
        row("TrackBar1", false, true);
        row("moveEdit", true, false);
        row("previewBtn", false, true);
        // Pause is the one button here that is both disabled and hidden at the start; the stop
        // button is disabled but still on view.
        row("pauseBtn", false, false);
        row("stopBtn", false, true);
        row("snapshotBtn", true, true);
        row("playpanel", true, true);
    }
    void controlsAtStart()
    {
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        // isVisible() is true only when the ancestors are shown as well, so without this call the
        // rows expecting a visible control would fail.
        f.form->show();
        auto *control = f.form->findChild<QWidget *>(name);
        // findChild gives null when no widget has that object name. Stopping here turns a renamed
        // control into a plain failure and not a crash on the next line.
        QVERIFY(control);
        QCOMPARE(control->isEnabled(), enabled);
        QCOMPARE(control->isVisible(), visible);
    }

    // What a user sees of the layout: every control lies inside the window, a
    // press at the middle of each control that takes presses reaches that control
    // (none hides another), and START lies on top of the picture behind it.
    void layoutAtStart()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A control's own geometry is relative to its parent. Mapping its top left corner to the
        // window puts nested controls into the same coordinates as w.rect() and childAt().
        const auto rectOf = [&w](QWidget *control) { return QRect(control->mapTo(&w, QPoint(0, 0)), control->size()); };
        // childAt returns the innermost visible child at the point and passes over widgets
        // transparent to the mouse. A hit on something inside the control counts too, as with the
        // line edit within an editable combo box.
        const auto reaches = [&w](QPoint at, QWidget *control) {
            QWidget *hit = w.childAt(at);
            return hit && (hit == control || control->isAncestorOf(hit));
        };
        int pressable = 0;
        const QList<QWidget *> controls = w.findChildren<QWidget *>();
        for (QWidget *control : controls) {
            // isVisibleTo asks about the window as ancestor, leaving out controls hidden at the
            // start. Unnamed widgets, such as the inner parts Qt makes for its own controls, are
            // skipped because a failure could not name them.
            if (!control->isVisibleTo(&w) || control->objectName().isEmpty() || control->isWindow())
                continue;
            // findChildren searches all levels, so it also finds controls inside dialogs that have
            // the window as parent. Their positions have nothing to do with this window's
            // rectangle.
            if (control->window() != &w)
                continue;
            QVERIFY2(w.rect().contains(rectOf(control)), qPrintable(control->objectName()));
            if (!qobject_cast<QAbstractButton *>(control) && !qobject_cast<QComboBox *>(control)
                && !qobject_cast<QLineEdit *>(control) && !qobject_cast<QSlider *>(control))
                continue;
            ++pressable;
            QVERIFY2(reaches(rectOf(control).center(), control), qPrintable(control->objectName()));
        }
        // Guards against an empty pass: if the filters above dropped nearly everything, the loop
        // would check nothing and still succeed.
        QVERIFY(pressable > 20);
        const QRect start = rectOf(ui(w).startButton);
        // The centre and four points 8 pixels in from the corners are tried, so a neighbour or
        // picture covering just one corner of the button is noticed as well.
        for (const QPoint &at : {start.center(), start.topLeft() + QPoint(8, 8), start.bottomRight() - QPoint(8, 8),
                                 start.topRight() + QPoint(-8, 8), start.bottomLeft() + QPoint(8, -8)})
            QVERIFY2(reaches(at, ui(w).startButton), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }

    // What a user notices of a fresh window: its shape, the hint over the empty
    // progress bar, the choices it starts with, where the files will go, and
    // the captions readable on their buttons.
    void textsAtStart()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        const FormControls c = ui(w);
        QCOMPARE(w.size(), QSize(795, 562));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(c.progressEdit->text(), QStringLiteral("Please   add   file(s)"));
        QCOMPARE(c.VQualityBtn->currentText(), QStringLiteral("Normal"));
        QCOMPARE(c.afterDoneBox->currentText(), QStringLiteral("No Action"));
        QCOMPARE(c.pathdir->text(), f.home() + QStringLiteral("/QERO"));
        // The default folder must also stand in the history of destinations, not just in the edit
        // field.
        QVERIFY(w.destinationHistory().contains(c.pathdir->text()));
        QCOMPARE(w.paths().profileDir, f.home() + QStringLiteral("/Documents/QERO/Qeromux/profile"));
        int captions = 0;
        for (const ImageButton *button : w.findChildren<ImageButton *>()) {
            // Only direct children are taken because a caption's geometry is in its parent's
            // coordinates; that makes it comparable with the button's own rectangle.
            for (const QLabel *caption : button->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
                ++captions;
                QVERIFY2(button->rect().contains(caption->geometry()), qPrintable(caption->text()));
                // A label lying on a button would otherwise be the widget under the pointer, and
                // the press would go to it first.
                QVERIFY2(caption->testAttribute(Qt::WA_TransparentForMouseEvents), qPrintable(caption->text()));
            }
        }
        QVERIFY(captions >= 4);
        // The rounded outline cuts the corners and keeps the middle.
        QVERIFY(!w.mask().contains(QPoint(0, 0)));
        // The window is 795 by 562, so its last pixel is (794, 561). The next check uses x = 397,
        // the middle of 0 to 794, on the top edge.
        QVERIFY(!w.mask().contains(QPoint(794, 561)));
        QVERIFY(w.mask().contains(QPoint(397, 0)));
    }

    // Only a press on the background drags the window; controls keep theirs,
    // also those that let a press pass (labels, panels, disabled controls, a
    // right or middle press on a button).
    void onlyTheBackgroundDrags_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("drags");
        // An empty name stands for the background panel itself; the other rows name a child to
        // look up.
        QTest::newRow("background, left") << QString() << Qt::LeftButton << true;
        QTest::newRow("background, right") << QString() << Qt::RightButton << true;
        QTest::newRow("listPanel") << QStringLiteral("listPanel") << Qt::LeftButton << false;
        QTest::newRow("playpanel") << QStringLiteral("playpanel") << Qt::LeftButton << false;
        QTest::newRow("label") << QStringLiteral("Label10") << Qt::LeftButton << false;
        QTest::newRow("progress bar") << QStringLiteral("ProgressBar1") << Qt::LeftButton << false;
        QTest::newRow("disabled button") << QStringLiteral("trimBtn") << Qt::LeftButton << false;
        QTest::newRow("disabled slider") << QStringLiteral("TrackBar1") << Qt::LeftButton << false;
        QTest::newRow("button, right") << QStringLiteral("addButton") << Qt::RightButton << false;
        QTest::newRow("button, middle") << QStringLiteral("logBtn") << Qt::MiddleButton << false;
    }
    void onlyTheBackgroundDrags()
    {
        QFETCH(QString, name);
        QFETCH(Qt::MouseButton, button);
        QFETCH(bool, drags);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // The spy must be connected before the press. It watches the panel's signal, so a press
        // that a child leaves unhandled and Qt passes up to the parent would be counted if the
        // panel reported it.
        QSignalSpy dragged(ui(*f.form).suiImagePanel1, &ImagePanel::mousePressed);
        QWidget *target = name.isEmpty() ? ui(*f.form).suiImagePanel1 : f.form->findChild<QWidget *>(name);
        QVERIFY(target);
        // For the background a point near the top edge is pressed; for the other rows the middle
        // of the control, in that control's own coordinates.
        const QPoint at = name.isEmpty() ? QPoint(300, 12) : target->rect().center();
        QTest::mousePress(target, button, {}, at);
        QTest::mouseRelease(target, button, {}, at);
        QCOMPARE(dragged.count(), drags ? 1 : 0);
    }

    void closeWithoutConversionAsksNothing()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.form->show();
        QSignalSpy closed(f.form.get(), &TForm1::formClosed);
        f.form->closeBtnClick();
        QVERIFY(f.prompts.questions.isEmpty());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!f.form->isVisible());
        // The comparison covers order and repeats: each program name is expected twice, with the
        // encoder first and last. Merging or reordering the calls made on closing changes this
        // list.
        QCOMPARE(f.killed, (QStringList{QStringLiteral("vidmill.exe"), QStringLiteral("preview.exe"),
                                        QStringLiteral("preview.exe"), QStringLiteral("vidmill.exe")}));
        QVERIFY(QFileInfo::exists(f.form->paths().destinationIniPath));
    }

    void closeDuringConversion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the window") << false;
        QTest::newRow("Yes ends it") << true;
    }
    void closeDuringConversion()
    {
        QFETCH(bool, yes);
        // A stand-in encoder that converts until it is ended.
        ScriptedEncoder encoder(QStringLiteral("printf 'time=1.00 bitrate=\\n'\nexec sleep 30"));
        // Declared after the encoder, so the fixture and its window are destroyed before the
        // script they run.
        Fixture f(encoder.path());
        QVERIFY(f.form->FormCreate());
        f.form->show();
        JobRow row;
        // The row goes straight into the job list as ready, so no file has to be read first. The
        // sample lasts eight seconds, which matters for the percentage expected below.
        row.status = JobStatus::ready();
        row.record = sampleJob(QStringLiteral("/in/a.flv"), f.root.filePath(QStringLiteral("a.mp4")), QStringLiteral("00:00:08"));
        f.form->jobs().append(row);
        f.form->startButtonClick();
        // The script reports time=1.00 of eight seconds: 1 / 8 is 12.5 percent, kept as 12.
        // Waiting for this status also makes sure that the encoder is running before its process
        // id is taken.
        QTRY_COMPARE(f.form->jobs().row(0).status, JobStatus::converting(12));
        // Taken before closing, since the run may no longer list the process afterwards. The
        // script ends in exec, so sleep replaces the shell and does not live on as a child under
        // another id.
        const qint64 pid = f.form->batchRun().encoderPids().value(0);
        f.prompts.answers = {yes};
        f.form->closeBtnClick();
        QCOMPARE(f.prompts.questions,
                 QStringList{QStringLiteral("The current conversion will fail if you exit Qeromux now.\r\n\r\nDo you want to continue?")});
        QCOMPARE(f.form->isVisible(), !yes);
        // Window and conversion go together: answering No must leave both alive, answering Yes
        // must end both.
        QCOMPARE(f.form->batchRun().converting(), !yes);
        if (yes) {
            QCOMPARE(f.killed.first(), QStringLiteral("vidmill.exe"));
            QVERIFY(!platform::processRuns(pid)); // the run ended its own encoder
        } else {
            QVERIFY(f.killed.isEmpty());
            // After No the encoder would go on sleeping for up to 30 seconds, so the test stops
            // the run itself and waits until the process is gone.
            f.form->batchRun().stop();
            QTRY_VERIFY(!platform::processRuns(pid));
        }
    }

    void historyWrittenAgainAtExit()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        const QString ini = f.form->paths().destinationIniPath;
        // Removing the file first proves that the one read below was written by closing and not
        // left over from FormCreate.
        QVERIFY(QFile::remove(ini));
        f.form->destinationHistory().add(QStringLiteral("/media/Films"));
        f.form->close(); // any way of closing runs the exit steps
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The folder added last comes first, ahead of the default one, and each entry ends with a
        // carriage return and line feed, the last one included.
        QCOMPARE(file.readAll(), (QStringLiteral("/media/Films\r\n") + f.home() + QStringLiteral("/QERO\r\n")).toUtf8());
    }

    // Every picture button has a name and its hint for screen readers, is
    // reached by Tab and pressed by Space and Enter.
    void imageButtonsByKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Space") << int(Qt::Key_Space);
        QTest::newRow("Enter") << int(Qt::Key_Return);
    }
    void imageButtonsByKeyboard()
    {
        QFETCH(int, key);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.form->show();
        // Keyboard focus takes effect only in an active window, so waiting for mere exposure would
        // not be enough here.
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QList<ImageButton *> buttons = f.form->findChildren<ImageButton *>();
        buttons.removeIf([&f](const ImageButton *button) { return button->window() != f.form.get(); }); // the dialogs' own
        QVERIFY(buttons.size() >= 20);
        QSet<QString> names;
        for (ImageButton *button : buttons) {
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->objectName()));
            // simplified() turns line breaks and runs of spaces in the hint into single spaces, so
            // a hint of several lines is compared as one line of speech.
            QCOMPARE(button->accessibleDescription(), button->toolTip().simplified());
            // Exactly TabFocus: a mouse click on a picture button must not take the focus away
            // from where it was.
            QCOMPARE(button->focusPolicy(), Qt::TabFocus);
            names.insert(button->accessibleName());
        }
        // A set drops duplicates, so equal sizes mean that no two buttons share a name.
        QCOMPARE(names.size(), buttons.size());
        // Tab goes from Move Up to Move Down; the key presses the one in focus.
        auto *up = f.form->findChild<ImageButton *>(QStringLiteral("mUpBtn"));
        auto *log = f.form->findChild<ImageButton *>(QStringLiteral("logBtn"));
        up->setFocus(Qt::TabFocusReason);
        QTest::keyClick(up, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("mDownBtn"));
        log->setFocus(Qt::TabFocusReason);
        QSignalSpy clicked(log, &QAbstractButton::clicked);
        QTest::keyClick(log, Qt::Key(key));
        // The click may arrive after the key event has returned, hence the wait; the spy must then
        // hold exactly one.
        QTRY_COMPARE(clicked.size(), 1);
    }

    // Delete in the list removes the selected rows, as Remove does.
    void deleteKeyRemovesSelectedRows()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        for (const char *name : {"p.flv", "q.flv", "r.flv"}) {
            JobRow row;
            row.caption = QString::fromLatin1(name);
            f.form->jobs().append(row);
        }
        auto *list = f.form->findChild<QTreeView *>(QStringLiteral("listview"));
        // The list is hidden in a fresh window, and a hidden widget cannot hold the focus that the
        // Delete key needs.
        list->setVisible(true);
        f.form->show();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        // Index 1 is q.flv. Once it is removed, r.flv moves from row 2 to row 1, which the last
        // check relies on.
        f.form->jobSelection().select(f.form->jobs().index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Delete);
        QCOMPARE(f.form->jobs().count(), 2);
        QCOMPARE(f.form->jobs().row(1).caption, QStringLiteral("r.flv"));
    }

    void logButtonShowsAndHides()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        TlogFrm *log = f.form->logFrm();
        QCOMPARE(log->windowTitle(), QStringLiteral("LOG"));
        QCOMPARE(log->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("You are welcome!"));
        // Text added while the window is hidden must be kept and be there when it is shown.
        log->append(QStringLiteral("while hidden\n"));
        f.form->logBtnClick();
        QVERIFY(log->isVisible());
        QVERIFY(log->text().contains(QStringLiteral("while hidden")));
        f.form->logBtnClick();
        QVERIFY(!log->isVisible());
        log->append(QStringLiteral("more"));
        f.form->logBtnClick();
        // append adds no line break of its own: "while hidden" brought one and "more" did not, so
        // the text ends right after "more".
        QCOMPARE(log->text(), QStringLiteral("You are welcome!\nwhile hidden\nmore"));
        // The cursor stands behind the last character after showing the window, so the newest text
        // is where the view is.
        QCOMPARE(log->memo()->textCursor().position(), log->text().size());
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("openSucceeds");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no help") << QStringList{} << true << QString() << QStringLiteral(" Help file is constructing !");
        // b.chm is created first but a.chm must be opened, so the choice goes by name and not by
        // order of creation.
        QTest::newRow("first of two chm") << QStringList{QStringLiteral("b.chm"), QStringLiteral("a.chm")} << true
                                          << QStringLiteral("a.chm") << QString();
        QTest::newRow("shipped html help") << QStringList{QStringLiteral("help/index.html")} << true
                                           << QStringLiteral("help/index.html") << QString();
        // The file is handed to the opener even in this row; the notice comes from the opener's
        // failure. Its %1 is filled in later, because the temporary folder's path is known only at
        // run time.
        QTest::newRow("opening fails") << QStringList{QStringLiteral("Qeromux.chm")} << false
                                       << QStringLiteral("Qeromux.chm") << QStringLiteral("Can't open %1/Qeromux.chm !");
    }
    void help()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, openSucceeds);
        QFETCH(QString, opened);
        QFETCH(QString, notice);
        QTemporaryDir appDir;
        for (const QString &file : files) {
            // Creates the subfolder for names such as help/index.html; opening a file for writing
            // does not create missing folders.
            QDir().mkpath(QFileInfo(appDir.filePath(file)).absolutePath());
            QFile(appDir.filePath(file)).open(QIODevice::WriteOnly);
        }
        Fixture f(appDir.path());
        f.openSucceeds = openSucceeds;
        QVERIFY(f.form->FormCreate());
        f.form->helpBtnClick();
        QCOMPARE(f.opened.isEmpty() ? QString() : f.opened.first().toLocalFile(), opened.isEmpty() ? QString() : appDir.filePath(opened));
        // No expected notice means an empty list, not a list holding an empty text, so an unwanted
        // blank message would fail too.
        QCOMPARE(f.prompts.notices, notice.isEmpty() ? QStringList{} : QStringList{notice.contains(QLatin1String("%1")) ? notice.arg(appDir.path()) : notice});
    }

    // The program's opener is the desktop's xdg-open, not waited for: its failure, which
    // comes only when it ends (no program for the path: exit 3), is said afterwards.
    void programOpenerFailsLate_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("said");
        QTest::newRow("opened") << 0 << false;
        QTest::newRow("no method available") << 3 << true;
        QTest::newRow("the chosen program failed") << 4 << true;
    }
    void programOpenerFailsLate()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, said);
        QTemporaryDir bin;
        {
            // The inner block closes the file at its end. The script must be fully written and no
            // longer open for writing before it can be started.
            QFile opener(bin.filePath(QStringLiteral("xdg-open")));
            QVERIFY(opener.open(QIODevice::WriteOnly));
            // The delay of 0.3 seconds leaves time to check that the call returned with no notice
            // yet.
            opener.write(QStringLiteral("#!/bin/sh\nsleep 0.3\nexit %1\n").arg(exitCode).toUtf8());
        }
        QVERIFY(QFile::setPermissions(bin.filePath(QStringLiteral("xdg-open")),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The test's folder goes in front so that its xdg-open is found first; the old path stays
        // behind it because the script still needs sleep.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        ScriptedPrompts prompts;
        const FormServices services = programServices(prompts);
        const QString folder = bin.path() + QStringLiteral("/my clips");
        const bool started = openLocalPath(services, nullptr, folder);
        // Restored before the checks, since a failing QVERIFY leaves the function at once and the
        // changed PATH would then reach the later tests.
        qputenv("PATH", path);
        QVERIFY(started);
        QVERIFY(prompts.notices.isEmpty()); // the window is not held while the opener runs
        const QStringList expected = said ? QStringList{QStringLiteral("Can't open %1 !").arg(folder)} : QStringList{};
        QTRY_COMPARE(prompts.notices, expected);
        // With no notice expected, the comparison above succeeds at once, before the opener has
        // ended. Half a second outlasts its 0.3 seconds, so a wrong notice would show up here, as
        // would a second one in the failing rows.
        QTest::qWait(500);
        QCOMPARE(prompts.notices, expected);
    }

    // What the user sees of the about box, opened from the main window: its place,
    // texts and link colours, and the pages its links open through the desktop.
    void aboutBox()
    {
        // The box is centred across the window and set 94 pixels below its top: (795 - 435) / 2 =
        // 180.
        QCOMPARE(TaboutFrm::placeOver(QRect(100, 50, 795, 562), 435), QPoint(100 + 180, 50 + 94));
        // An odd difference is rounded down, (795 - 500) / 2 = 147, and the result -153 stays as
        // it is: a window partly off to the left does not have its box pulled back.
        QCOMPARE(TaboutFrm::placeOver(QRect(-300, 10, 795, 562), 500), QPoint(-300 + 147, 104));

        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.form->show();
        QStringList seen;
        QString colours;
        QPoint at;
        // Queued before the button's handler runs, because the box keeps that handler busy in its
        // own event loop and the timer fires inside it. Findings are gathered in local variables
        // and compared after the box has closed, as a failed check in here would leave only the
        // lambda.
        QTimer::singleShot(0, f.form.get(), [&] {
            TaboutFrm *about = f.form->aboutFrm();
            // Returning early leaves the gathered values empty, so the comparisons below fail if
            // the box never appeared.
            if (!about || !about->isVisible())
                return;
            at = about->frameGeometry().topLeft();
            for (const QLabel *label : std::initializer_list<const QLabel *>{about->Label1, about->Label2, about->supportLabel, about->Label3, about->HomepageLabel})
                seen << label->text();
            colours = inkOf(about->supportLabel);
            // The enter and leave handlers are called directly, so the colours do not depend on
            // where the real pointer is.
            about->supportLabelMouseEnter();
            colours += QLatin1Char(' ') + inkOf(about->supportLabel);
            about->supportLabelMouseLeave();
            colours += QLatin1Char(' ') + inkOf(about->supportLabel);
            QTest::mouseClick(about->supportLabel, Qt::LeftButton);
            QTest::mouseClick(about->HomepageLabel, Qt::LeftButton);
            // Ends the box's event loop; without it aboutBtnClick would not return.
            about->reject();
        });
        f.form->aboutBtnClick();

        TaboutFrm *about = f.form->aboutFrm();
        QCOMPARE(about->windowTitle(), QStringLiteral("Qeromux"));
        QCOMPARE(seen, (QStringList{QStringLiteral("Qeromux Version 2.58.16"), QStringLiteral("Support:"),
                                    QStringLiteral(QEROMUX_SUPPORT_URL), QStringLiteral("Homepage:"),
                                    QStringLiteral(QEROMUX_HOMEPAGE_URL)}));
        QCOMPARE(colours, QStringLiteral("blue red blue"));
        QCOMPARE(at.y(), f.form->frameGeometry().top() + 94);
        // The home-page link leads to the product's page, not the address shown.
        QCOMPARE(f.opened, (QList<QUrl>{QUrl(QStringLiteral(QEROMUX_SUPPORT_URL)), QUrl(QStringLiteral(QEROMUX_PRODUCT_URL))}));
    }

    // The general error report, reached through a real handler: an add whose probe
    // report gives a picture size that is not a number stops at that file with the
    // message; the files after it are not added, and the program goes on.
    void handlerErrorsAreReported()
    {
        // The program folder with its data, and a vidmill that reports as told.
        QTemporaryDir appDir;
        const QDir installed(QString::fromLocal8Bit(qgetenv("QEROMUX_APP_DIR")));
        QDirIterator files(installed.path(), QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString file = installed.relativeFilePath(files.next());
            // These programs are left out. QFile::copy never overwrites, and vidmill is written as
            // a script below.
            if (file == u"vidmill" || file == u"preview" || file == u"qeromux")
                continue;
            QDir().mkpath(QFileInfo(appDir.filePath(file)).absolutePath());
            QVERIFY(QFile::copy(installed.filePath(file), appDir.filePath(file)));
        }
        QFile script(appDir.filePath(QStringLiteral("vidmill")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script looks at its fourth argument: a path containing "bad" gets a width of "abcd"
        // before the x, others get 320. Both reports give the same duration, so only the size
        // differs.
        script.write("#!/bin/sh\n"
                     "case \"$4\" in\n"
                     "  *bad*) printf 'Duration: 00:00:05.00, start: 0.000\\nResolution: abcdx 240\\n' ;;\n"
                     "  *) printf 'Duration: 00:00:05.00, start: 0.000\\nResolution:  320x 240\\n' ;;\n"
                     "esac\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        Fixture f(appDir.path());
        QVERIFY(f.form->FormCreate());
        QStringList sources;
        for (const char *name : {"first.flv", "bad.flv", "third.flv"}) {
            sources << f.root.filePath(QString::fromLatin1(name));
            QFile source(sources.last());
            QVERIFY(source.open(QIODevice::WriteOnly));
        }
        // One entry for each press of the add button: first all three files, then the third alone.
        f.prompts.fileChoices = {sources, {sources.last()}};

        emit ui(*f.form).addButton->clicked(); // as a click: through the window's own wiring
        // Adding goes on through the event loop after the click returns, so the list may be
        // inspected only once the controller says it is done.
        QTRY_VERIFY(!f.form->jobListController().isAdding());
        QCOMPARE(f.prompts.errors, QStringList{QStringLiteral("'abcd' is not a valid integer value")});
        QCOMPARE(f.form->jobs().count(), 1);
        QCOMPARE(f.form->jobs().row(0).caption, QStringLiteral("first.flv"));

        // The second add shows that the error left the controller able to work: third.flv, dropped
        // the first time, now becomes row 1 and no further error is recorded.
        emit ui(*f.form).addButton->clicked();
        QTRY_VERIFY(!f.form->jobListController().isAdding());
        QCOMPARE(f.form->jobs().count(), 2);
        QCOMPARE(f.form->jobs().row(1).caption, QStringLiteral("third.flv"));
        QCOMPARE(f.prompts.errors.size(), 1);
    }
};

// Supplies main with a QApplication, which widgets need. The moc output is included after it
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
