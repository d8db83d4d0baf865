// The trim dialog without a player: opening on the current job, the time fields in
// overwrite mode, the change rules with their undo, the bar's buttons, OK and Cancel.

#include "app/mainwindow.h"
#include "dialogs/trimtimes.h"
#include "dialogs/trimwindow.h"
#include "tests/app/formfixture.h"
#include "tools/converterror.h"
#include "tools/timecode.h"

#include <QMessageBox>
#include <QtTest>

using namespace qeromux;

namespace {

// Appends a ready job straight to the window's list and returns its row. Without a length the job
// counts as untrimmed, its selection being as long as the clip. The paths are plain text and no
// file is made for them.
int addRow(TForm1 &w, const QString &duration, const QString &start = QStringLiteral("00:00:00"), QString length = {})
{
    JobRow row;
    row.caption = QStringLiteral("clip.flv");
    row.duration = duration;
    row.status = JobStatus::ready();
    row.record.sourcePath = QStringLiteral("/v/clip.flv");
    row.record.duration = duration;
    row.record.startTime = start;
    row.record.selLength = length.isEmpty() ? duration : length;
    row.record.destPath = QStringLiteral("/o/clip.mp4");
    const int at = w.jobs().append(row);
    // The row bypasses the window's own way of adding files, so the button is enabled by hand.
    ui(w).trimBtn->setEnabled(true);
    return at;
}

// Runs the Trim button; `inside` runs while the dialog is open and closes it.
void withTrimDialog(TForm1 &w, const std::function<void(TtrimFrm &)> &inside)
{
    // A failing QVERIFY in the lambda leaves just the lambda. This flag carries the outcome to the
    // outer function, so a dialog that did not open is noticed there as well.
    bool ran = false;
    QTimer::singleShot(0, &w, [&] {
        auto *dialog = w.findChild<TtrimFrm *>();
        QVERIFY(dialog && dialog->isVisible());
        // Set before the caller's part runs, so a check that fails in there is not mistaken for a
        // dialog that did not open.
        ran = true;
        inside(*dialog);
        // A failed check can leave the caller's part before it has closed the dialog; without this
        // the click would wait for ever.
        if (dialog->isVisible())
            dialog->reject();
    });
    w.guard([&] { w.trimBtnClick(); });
    QVERIFY(ran);
}

// A fresh dialog on its own, loaded as opening it would.
struct LooseDialog
{
    // Declared before the dialog and therefore destroyed after it, because the dialog's services
    // call into this form.
    FormFixture f;
    std::unique_ptr<TtrimFrm> dialog;
    explicit LooseDialog(const QString &duration = QStringLiteral("00:02:30"))
    {
        // The check for files answers no to every path, which keeps a player out of these tests.
        // Handlers of the dialog run through the form's guard, so the tests can look for errors in
        // f.prompts. The lambda holds this object's address, so a LooseDialog has to stay where it
        // was built.
        dialog = std::make_unique<TtrimFrm>(Skin(qEnvironmentVariable("QEROMUX_APP_DIR")),
                                            TrimServices{QString(), QString(), [](const QString &) { return false; },
                                                         [this](const std::function<void()> &h) { f.form->guard(h); }});
        // The job fields must be filled before FormActivate, which turns them into the times on
        // show. A test that changes them later has to call it again.
        dialog->jobSourcePath = QStringLiteral("/v/clip.flv");
        dialog->jobDuration = duration;
        dialog->jobStartTime = QStringLiteral("00:00:00");
        dialog->jobSelLength = duration;
        dialog->FormActivate();
    }
};

} // namespace

// The tests go from the time conversions to the dialog and on to the Trim button. Where the main
// window matters, withTrimDialog opens the dialog as a click would and the job record is checked
// afterwards; where just the fields and the bar matter, a LooseDialog is loaded without the
// window's part. Throughout, start, end and length have to agree: edit1 plus Edit3 gives edit2,
// and the bar's selection shows the same times in seconds.
class TestTrimDialog : public QObject
{
    Q_OBJECT
private slots:
    // Valid times run from 0 to 86399, as 23 * 3600 + 59 * 60 + 59 = 86399. The dashes are also
    // what a job has as its duration when the length is unknown.
    void times_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("seconds"); // -1: not a time
        QTest::newRow("zero") << QStringLiteral("00:00:00") << 0;
        QTest::newRow("last of a day") << QStringLiteral("23:59:59") << 86399;
        QTest::newRow("hour 24") << QStringLiteral("24:00:00") << -1;
        QTest::newRow("minute 60") << QStringLiteral("00:60:00") << -1;
        QTest::newRow("letters") << QStringLiteral("--:--:--") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void times()
    {
        QFETCH(QString, text);
        QFETCH(int, seconds);
        // A negative expectation stands for a text that must throw. There is no number to turn
        // back into text then, so the row ends here.
        if (seconds < 0) {
            QVERIFY_THROWS_EXCEPTION(ConvertError, timeOfDaySeconds(text));
            return;
        }
        QCOMPARE(timeOfDaySeconds(text), seconds);
        // The way back must give the same text, leading zeros included.
        QCOMPARE(timeOfDayText(seconds), text);
        // A sum past the day is reported, not wrapped.
        QVERIFY_THROWS_EXCEPTION(ConvertError, timeOfDayText(86400));
    }

    // Opening the dialog and confirming it without a change must leave the job's times exactly as
    // they were.
    void untrimmedJobOpensWholeAndOkKeepsIt()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        w.show();
        addRow(w, QStringLiteral("00:02:30"));
        withTrimDialog(w, [&](TtrimFrm &d) {
            QCOMPARE(d.edit1->text(), QStringLiteral("00:00:00"));
            QCOMPARE(d.edit2->text(), QStringLiteral("00:02:30"));
            QCOMPARE(d.Edit3->text(), QStringLiteral("00:02:30"));
            // The bar counts in seconds, so 00:02:30 makes 150 steps, and an untrimmed job selects
            // the whole of it.
            QCOMPARE(d.TrackBar1->maximum(), 150);
            QCOMPARE(d.TrackBar1->selectionStart(), 0);
            QCOMPARE(d.TrackBar1->selectionEnd(), 150);
            // The dialog is centred over the window from side to side and sits 94 pixels below its
            // top edge. Both sizes include the window frame, as pos() does.
            QCOMPARE(d.pos(), QPoint(w.frameGeometry().left() + (w.frameGeometry().width() - d.frameGeometry().width()) / 2,
                                     w.frameGeometry().top() + 94));
            d.BitBtn3->click();
        });
        QCOMPARE(w.jobs().record(0).startTime, QStringLiteral("00:00:00"));
        QCOMPARE(w.jobs().record(0).selLength, QStringLiteral("00:02:30"));
        // Nothing was selected by the test, so the click itself must have chosen the only row.
        // With two rows it refuses instead, as refusals() shows.
        QCOMPARE(w.jobSelection().selectedRows().size(), 1); // the single row was selected first
    }

    // The same edit is made twice, first cancelled and then confirmed, so the job's times tell the
    // two buttons apart.
    void okStoresCancelForgets()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        w.show();
        addRow(w, QStringLiteral("00:02:30"));
        const auto typeStartAt20 = [](TtrimFrm &d) {
            d.edit1->setFocus();
            // Position 6 of hh:mm:ss is the tens of seconds. A 2 there makes the start 00:00:20,
            // and the length drops from 2:30 to 2:10 while the end stays.
            d.edit1->setSelection(6, 1);
            QTest::keyClick(d.edit1, Qt::Key_2);
            QCOMPARE(d.edit1->text(), QStringLiteral("00:00:20"));
            QCOMPARE(d.Edit3->text(), QStringLiteral("00:02:10"));
        };
        withTrimDialog(w, [&](TtrimFrm &d) {
            typeStartAt20(d);
            // This is Cancel; BitBtn3, used below, is OK.
            d.BitBtn5->click();
        });
        QCOMPARE(w.jobs().record(0).startTime, QStringLiteral("00:00:00"));
        QCOMPARE(w.jobs().record(0).selLength, QStringLiteral("00:02:30"));
        withTrimDialog(w, [&](TtrimFrm &d) {
            // Reopened: the job's stored times again, not the cancelled ones.
            QCOMPARE(d.edit1->text(), QStringLiteral("00:00:00"));
            QCOMPARE(d.Edit3->text(), QStringLiteral("00:02:30"));
            typeStartAt20(d);
            d.BitBtn3->click();
        });
        QCOMPARE(w.jobs().record(0).startTime, QStringLiteral("00:00:20"));
        QCOMPARE(w.jobs().record(0).selLength, QStringLiteral("00:02:10"));
        QCOMPARE(f.prompts.errors, QStringList{});
    }

    // Positions count the characters of hh:mm:ss: 0 and 1 are hours, 3 and 4 minutes, 6 and 7
    // seconds, with colons at 2 and 5. The field starts at zero and the clip is 2:30 long, so a
    // row also shows whether a refused key still moves the selection.
    void keys_data()
    {
        QTest::addColumn<int>("at");       // the one selected character before the key
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text"); // edit1 afterwards (it starts at 00:00:00)
        QTest::addColumn<int>("selected"); // selection start afterwards
        QTest::newRow("digit replaces") << 6 << int(Qt::Key_2) << QStringLiteral("00:00:20") << 7;
        // 70 minutes is no time, so the text stays, yet the selection moves on as after an
        // accepted digit. A letter, further down, moves nothing.
        QTest::newRow("7 over tens of minutes") << 3 << int(Qt::Key_7) << QStringLiteral("00:00:00") << 4;
        QTest::newRow("7 over tens of seconds") << 6 << int(Qt::Key_7) << QStringLiteral("00:00:00") << 7;
        QTest::newRow("a letter") << 4 << int(Qt::Key_A) << QStringLiteral("00:00:00") << 4;
        // The digit is written past the colon, to position 3, and the selection then goes on to 4.
        // The text looks unchanged because a 0 replaces a 0.
        QTest::newRow("digit on colon goes to the next digit") << 2 << int(Qt::Key_0) << QStringLiteral("00:00:00") << 4;
        // The same with a digit that shows: the 4 lands on position 6 and gives 40 seconds.
        QTest::newRow("digit on the second colon") << 5 << int(Qt::Key_4) << QStringLiteral("00:00:40") << 7;
        QTest::newRow("colon on colon steps over") << 5 << int(Qt::Key_Colon) << QStringLiteral("00:00:00") << 6;
        QTest::newRow("colon on a digit") << 4 << int(Qt::Key_Colon) << QStringLiteral("00:00:00") << 4;
        // Backspace steps back without erasing, so the text keeps its eight characters.
        QTest::newRow("backspace moves left") << 4 << int(Qt::Key_Backspace) << QStringLiteral("00:00:00") << 3;
        QTest::newRow("backspace at the start") << 0 << int(Qt::Key_Backspace) << QStringLiteral("00:00:00") << 0;
        QTest::newRow("delete deletes nothing") << 4 << int(Qt::Key_Delete) << QStringLiteral("00:00:00") << 4;
    }
    void keys()
    {
        QFETCH(int, at);
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(int, selected);
        LooseDialog loose;
        TtrimFrm &d = *loose.dialog;
        d.edit1->setSelection(at, 1);
        QTest::keyClick(d.edit1, Qt::Key(key));
        QCOMPARE(d.edit1->text(), text);
        QCOMPARE(d.edit1->selectionStart(), selected);
        // One character must stay selected after every key, refused or not, as it is the one the
        // next key will replace.
        QCOMPARE(d.edit1->selectedText().size(), 1);
        QCOMPARE(loose.f.prompts.errors, QStringList{});
    }

    // A whole time typed over the field without its colons, from the first digit.
    void typedWithoutColons_data()
    {
        // Six digits work because a digit typed on a colon goes to the next place, and typed
        // colons work because they step over the one already there. In the last row the 3 would
        // make a start of 3:00 in a clip of 2:30, so it is undone and the zeros after it change
        // nothing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("six digits") << "000130" << "00:01:30";
        QTest::newRow("with its colons") << "00:01:30" << "00:01:30";
        QTest::newRow("past the length is held back") << "000300" << "00:00:00";
    }
    void typedWithoutColons()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        LooseDialog loose;
        TtrimFrm &d = *loose.dialog;
        d.show();
        // The keys are typed into a visible window here, so the test waits until it is on the
        // screen before it sets the focus.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.edit1->setFocus();
        d.edit1->setSelection(0, 1);
        QTest::keyClicks(d.edit1, typed);
        QCOMPARE(d.edit1->text(), text);
        QCOMPARE(loose.f.prompts.errors, QStringList{});
    }

    // A box of the program over the dialog (the error report of a field that is no
    // time) is no leaving of the dialog: times typed but not confirmed stay.
    void boxOverTheDialogKeepsTypedTimes()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        w.show();
        addRow(w, QStringLiteral("00:02:30"));
        withTrimDialog(w, [&](TtrimFrm &d) {
            QVERIFY(QTest::qWaitForWindowActive(&d));
            d.edit1->setFocus();
            d.edit1->setSelection(6, 1);
            QTest::keyClick(d.edit1, Qt::Key_2);
            QCOMPARE(d.edit1->text(), QStringLiteral("00:00:20"));
            bool shown = false;
            // exec() below blocks, so the look at the box and its closing have to be queued first.
            // The delay gives the box time to become the active window, without which the dialog
            // would not have lost its place.
            QTimer::singleShot(300, &d, [&] {
                QWidget *box = QApplication::activeModalWidget();
                shown = box && box != &d && box->isActiveWindow();
                // Had the box not appeared, the active modal widget could be the dialog itself,
                // which must stay open for the checks that follow.
                if (box && box != &d)
                    box->close();
            });
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Qeromux"), QStringLiteral("'30:00:20' is not a valid time"),
                            QMessageBox::Ok, &d);
            box.exec();
            QVERIFY(shown);
            d.activateWindow(); // as the window system gives the focus back
            // Activation is up to the window system and may take a moment, so this is tried
            // repeatedly.
            QTRY_VERIFY(d.isActiveWindow());
            QCOMPARE(d.edit1->text(), QStringLiteral("00:00:20"));
            QCOMPARE(d.Edit3->text(), QStringLiteral("00:02:10"));
            d.BitBtn3->click();
        });
        QCOMPARE(w.jobs().record(0).startTime, QStringLiteral("00:00:20"));
    }

    // Each refused digit must leave the fields, the length and the bar as they were before the
    // key.
    void refusedChangeIsUndone()
    {
        LooseDialog loose;
        TtrimFrm &d = *loose.dialog;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Position 4 is the single minutes, so the start becomes 1:00 and 1:30 of the 2:30 remain.
        d.edit1->setSelection(4, 1);
        QTest::keyClick(d.edit1, Qt::Key_1); // start 00:01:00
        QCOMPARE(d.Edit3->text(), QStringLiteral("00:01:30"));
        // The focus is put in the other field first. Keys sent straight to edit2 do not move it,
        // so when edit2 has it afterwards, the dialog has put it there.
        d.edit1->setFocus();
        // An end before the start: the digit is undone and the focus stays in the end field.
        d.edit2->setSelection(4, 1);
        // The end would become 00:00:30, before the start at 00:01:00.
        QTest::keyClick(d.edit2, Qt::Key_0);
        QCOMPARE(d.edit2->text(), QStringLiteral("00:02:30"));
        QVERIFY(d.edit2->hasFocus());
        QCOMPARE(d.Edit3->text(), QStringLiteral("00:01:30"));
        // A start past the length is undone too.
        d.edit1->setSelection(1, 1);
        // The start would become 03:01:00, far past the clip's 2:30.
        QTest::keyClick(d.edit1, Qt::Key_3);
        QCOMPARE(d.edit1->text(), QStringLiteral("00:01:00"));
        QCOMPARE(d.TrackBar1->selectionStart(), 60);
    }

    void barButtons_data()
    {
        // Positions are seconds on the bar, where the selection runs from 30 to 90. A point
        // exactly on the other end is refused like one beyond it, since start and end would be
        // equal and nothing would be left to convert.
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("start"); // Set Start Point, else Set End Point
        QTest::addColumn<QString>("edit1");
        QTest::addColumn<QString>("edit2");
        // The selection is 00:00:30 to 00:01:30 before each button.
        QTest::newRow("start inside") << 45 << true << QStringLiteral("00:00:45") << QStringLiteral("00:01:30");
        QTest::newRow("start at the end") << 90 << true << QStringLiteral("00:00:30") << QStringLiteral("00:01:30");
        QTest::newRow("start past the end") << 120 << true << QStringLiteral("00:00:30") << QStringLiteral("00:01:30");
        QTest::newRow("end inside") << 60 << false << QStringLiteral("00:00:30") << QStringLiteral("00:01:00");
        QTest::newRow("end at the start") << 30 << false << QStringLiteral("00:00:30") << QStringLiteral("00:01:30");
        QTest::newRow("end before the start") << 10 << false << QStringLiteral("00:00:30") << QStringLiteral("00:01:30");
    }
    void barButtons()
    {
        QFETCH(int, position);
        QFETCH(bool, start);
        QFETCH(QString, edit1);
        QFETCH(QString, edit2);
        LooseDialog loose;
        TtrimFrm &d = *loose.dialog;
        // The end is not given but follows from start and length: 0:30 plus 1:00 is 1:30. The
        // second FormActivate is needed because the dialog was first loaded with the whole clip.
        d.jobStartTime = QStringLiteral("00:00:30");
        d.jobSelLength = QStringLiteral("00:01:00");
        d.FormActivate();
        QCOMPARE(d.Edit3->text(), QStringLiteral("00:01:00"));
        d.TrackBar1->setValue(position);
        // Moving the bar must show the new position as text, before a button makes use of it.
        QCOMPARE(d.StaticText1->text(), secondsToTimeText(position));
        if (start)
            d.startBtnClick();
        else
            d.endBtnClick();
        QCOMPARE(d.edit1->text(), edit1);
        QCOMPARE(d.edit2->text(), edit2);
        // The bar's selection has to match the fields after a refusal as well, not just after an
        // accepted change.
        QCOMPARE(d.TrackBar1->selectionStart(), timeOfDaySeconds(edit1));
        QCOMPARE(d.TrackBar1->selectionEnd(), timeOfDaySeconds(edit2));

        // Reset goes back to the whole clip, not to the 0:30 to 1:30 the job was opened with.
        d.resetBtnClick();
        QCOMPARE(d.edit1->text(), QStringLiteral("00:00:00"));
        QCOMPARE(d.edit2->text(), QStringLiteral("00:02:30"));
        QCOMPARE(d.Edit3->text(), QStringLiteral("00:02:30"));
    }

    // A job without a usable length is refused before the dialog opens. 24:00:00 is 86400 seconds,
    // one more than the time fields can show.
    void refusals_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing to trim") << 0 << QString() << QStringLiteral("First select a file in the filelist!");
        // With more than one row the click does not guess which is meant, so this gives the same
        // notice as an empty list.
        QTest::newRow("two rows, none selected") << 2 << QStringLiteral("00:00:10") << QStringLiteral("First select a file in the filelist!");
        QTest::newRow("unknown length") << 1 << QStringLiteral("--:--:--")
                                        << QStringLiteral("The length of clip.flv is unknown, so it cannot be trimmed.");
        QTest::newRow("a day long") << 1 << QStringLiteral("24:00:00")
                                    << QStringLiteral("clip.flv is 24 hours or longer, beyond what the trim times can hold.");
    }
    void refusals()
    {
        QFETCH(int, rows);
        QFETCH(QString, duration);
        QFETCH(QString, message);
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        for (int i = 0; i < rows; ++i)
            addRow(w, duration);
        w.guard([&] { w.trimBtnClick(); });
        // Comparing whole lists also checks that there is exactly one notice. A refusal is a
        // notice and must not arrive as an error.
        QCOMPARE(f.prompts.notices, QStringList{message});
        QCOMPARE(f.prompts.errors, QStringList{});
        auto *dialog = w.findChild<TtrimFrm *>();
        // It does not matter whether the dialog object exists by now, as long as it is not on the
        // screen.
        QVERIFY(!dialog || !dialog->isVisible());
    }
};

QTEST_MAIN(TestTrimDialog)
#include "tst_trimdialog.moc"
