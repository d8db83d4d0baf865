// The crop and volume dialogs on the main window's jobs: what they show, what OK
// and Cancel leave in the job, the current-job rule, and the drawn output frame.

#include "convert/encodercommand.h"
#include "dialogs/editedjob.h"
#include "editdialogfixture.h"
#include "tests/common/dialogkeys.h"
#include "tests/common/programfolder.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <map>

using namespace qeromux;

// Drives the crop, volume and trim dialogs through the main window's button handlers and compares
// the job records before and after. A test builds its own EditDialogFixture, adds jobs, then hands
// inDialog a handler and a callback that works on the open modal dialog. The handler returns once
// the dialog has closed, so the stored record is checked after inDialog. A failed check inside a
// callback leaves just that callback; inDialog then rejects a dialog that is still visible, so the
// modal loop ends. The crop tests also compare the drawn layout with the encoder command line
// built from the same job.
class TestEditDialogs : public QObject
{
    Q_OBJECT

private slots:
    // The tools run from a copy of the program folder that no other test reaches.
    void initTestCase() { QVERIFY(programfolder::useOwn()); }
    // Qt Test calls a slot ending in _data first and then runs the slot of the same name once per
    // row, so the columns and the QFETCH names and types of such a pair must change together.
    void cropCases_data();
    void cropCases();
    void currentJobRule_data();
    void currentJobRule();
    void dialogsMadeOnceAndPlaced();
    void marginsTypedOrStepped_data();
    void marginsTypedOrStepped();
    void drawnFrameMatchesEncoderCommand_data();
    void drawnFrameMatchesEncoderCommand();
    void volumeBubble_data();
    void volumeBubble();
    void volumeFirstOpeningAndFocus();
    void volumeResetOkAndCancel();
    void enterAndEscape_data();
    void enterAndEscape();
};

void TestEditDialogs::cropCases_data()
{
    QTest::addColumn<int>("zoom");
    QTest::addColumn<QStringList>("margins"); // top, left, right, bottom as stored
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("closeWith");
    QTest::addColumn<int>("storedZoom");
    QTest::addColumn<QStringList>("storedMargins");

    // Four empty strings mean no margins. The dialog shows an empty margin as 0, and OK writes 0
    // back as an empty string, so an untouched job keeps empty text and not "0".
    const QStringList none{{}, {}, {}, {}};
    QTest::newRow("new job opens Keep Original and zeros, OK stores the same")
        << 1 << none << "check new" << "ok" << 1 << none;
    // The arrows move by 2, so five steps up from 0 give 10.
    QTest::newRow("top raised to 10 stores only the top")
        << 1 << none << "top up 5" << "ok" << 1 << QStringList{QStringLiteral("10"), {}, {}, {}};
    // Reset selects index 1, so the job must start on another shape, here 3, for the change to
    // show.
    QTest::newRow("Reset then OK empties every margin and keeps the original shape")
        << 3 << QStringList{QStringLiteral("10"), QStringLiteral("4"), {}, {}} << "reset" << "ok" << 1 << none;
    QTest::newRow("16:9 alone keeps the margins")
        << 1 << QStringList{{}, QStringLiteral("20"), QStringLiteral("20"), {}} << "zoom 16:9" << "ok" << 2
        << QStringList{{}, QStringLiteral("20"), QStringLiteral("20"), {}};
    // The action moves the zoom from 3 to 2 and steps the margins from 10, 0, 0, 6 to 12, 2, 2, 8.
    // The stored columns repeat the starting values, so a single leaked field fails the row.
    QTest::newRow("Cancel after changes leaves the job")
        << 3 << QStringList{QStringLiteral("10"), {}, {}, QStringLiteral("6")} << "change all" << "cancel" << 3
        << QStringList{QStringLiteral("10"), {}, {}, QStringLiteral("6")};
    QTest::newRow("closing from the title bar is Cancel")
        << 0 << none << "change all" << "close" << 0 << none;
}

void TestEditDialogs::cropCases()
{
    QFETCH(int, zoom);
    QFETCH(QStringList, margins);
    QFETCH(QString, action);
    QFETCH(QString, closeWith);
    QFETCH(int, storedZoom);
    QFETCH(QStringList, storedMargins);

    EditDialogFixture f;
    f.addJob(f.root.filePath(QStringLiteral("a.flv")));
    f.addJob(f.root.filePath(QStringLiteral("b.flv")));
    // The second job is made current, so that an edit landing on the first row by mistake is
    // noticed below.
    f.select(1);
    f.editJob(1, [&](TStartRecord &job) {
        job.zoomMode = zoom;
        job.cropTop = margins[0];
        job.cropLeft = margins[1];
        job.cropRight = margins[2];
        job.cropBottom = margins[3];
    });
    // A copy, since job() returns a reference into the model; a reference would compare the record
    // with itself at the end.
    const TStartRecord other = f.job(0);
    // Created after the job has been prepared, so the count covers what the dialog does and not
    // the setup edit.
    QSignalSpy edited(&f.jobs(), &JobListModel::recordChanged);

    const bool shown = f.inDialog([&] { f.form->CropBtnClick(); }, [&](QDialog &dialog) {
        // The cast is unchecked: it holds because CropBtnClick is the handler passed in just
        // before. A callback must cast to the type its own handler opens.
        auto &crop = static_cast<TCropFrm &>(dialog);
        QCOMPARE(crop.zoomCombox->currentIndex(), zoom);
        const QSpinBox *edits[] = {crop.Upedit, crop.leftedit, crop.rightedit, crop.downedit};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(edits[i]->value(), margins[i].isEmpty() ? 0 : margins[i].toInt());
        // The names match the action column of cropCases_data. A name that matches no branch
        // changes nothing, so a new action needs a branch here.
        if (action == u"check new") {
            QCOMPARE(crop.zoomCombox->currentText(), QStringLiteral("Keep Original"));
        } else if (action == u"top up 5") {
            for (int i = 0; i < 5; ++i)
                crop.Upedit->stepUp();
        } else if (action == u"reset") {
            QTest::mouseClick(crop.suiButton1, Qt::LeftButton);
            QCOMPARE(crop.zoomCombox->currentIndex(), 1);
            QCOMPARE(crop.leftedit->text(), QStringLiteral("0"));
        } else if (action == u"zoom 16:9") {
            crop.zoomCombox->setCurrentIndex(2);
        } else if (action == u"change all") {
            crop.zoomCombox->setCurrentIndex(2);
            for (QSpinBox *edit : {crop.Upedit, crop.leftedit, crop.rightedit, crop.downedit})
                edit->stepUp();
        }
        // OK, Cancel and the title bar button are clicked with the mouse instead of calling accept
        // or reject, so the wiring of the buttons is tested too. Any closeWith value other than
        // "ok" and "cancel" takes the title bar path.
        if (closeWith == u"ok")
            QTest::mouseClick(crop.suiButton2, Qt::LeftButton);
        else if (closeWith == u"cancel")
            QTest::mouseClick(crop.suiButton3, Qt::LeftButton);
        else
            QTest::mouseClick(crop.titleCloseButton(), Qt::LeftButton);
    });
    QVERIFY(shown);
    const TStartRecord &job = f.job(1);
    QCOMPARE(job.zoomMode, storedZoom);
    QCOMPARE(job.cropTop.text(), storedMargins[0]);
    QCOMPARE(job.cropLeft.text(), storedMargins[1]);
    QCOMPARE(job.cropRight.text(), storedMargins[2]);
    QCOMPARE(job.cropBottom.text(), storedMargins[3]);
    // Only the current job changes, and watchers (the journal) hear of it only after OK.
    QCOMPARE(edited.count(), closeWith == u"ok" ? 1 : 0);
    // The first argument of the signal is the row. It must be 1, the selected job; after Cancel
    // the spy is empty and there is nothing to read.
    if (!edited.isEmpty())
        QCOMPARE(edited.first().first().toInt(), 1);
    QCOMPARE(f.job(0).zoomMode, other.zoomMode);
    QCOMPARE(f.job(0).cropTop.text(), other.cropTop.text());
}

void TestEditDialogs::currentJobRule_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("editedRow");

    // Both buttons must follow the same rule. One job needs no selection, several jobs with none
    // selected give a notice and no dialog, and otherwise the selected row is edited, here row 2
    // of 0 to 2.
    for (const char *button : {"crop", "effect"}) {
        QTest::addRow("%s: the only row is selected first", button) << QString::fromLatin1(button) << 1 << -1 << true << 0;
        QTest::addRow("%s: two rows, none selected", button) << QString::fromLatin1(button) << 2 << -1 << false << -1;
        QTest::addRow("%s: the selected row", button) << QString::fromLatin1(button) << 3 << 2 << true << 2;
    }
}

void TestEditDialogs::currentJobRule()
{
    QFETCH(QString, button);
    QFETCH(int, rows);
    QFETCH(int, selected);
    QFETCH(bool, opens);
    QFETCH(int, editedRow);

    EditDialogFixture f;
    for (int i = 0; i < rows; ++i)
        f.addJob(f.root.filePath(QStringLiteral("clip%1.flv").arg(i)));
    if (selected >= 0)
        f.select(selected);

    const bool crop = button == u"crop";
    const bool shown = f.inDialog([&] { crop ? f.form->CropBtnClick() : f.form->effectBtnClick(); },
                                  [&](QDialog &dialog) {
                                      // Both values differ from what an untouched job holds, an
                                      // empty top margin and volume 100, so the loop at the end
                                      // can tell the edited row from the others. 8 is even, so the
                                      // margin is stored as given.
                                      if (crop)
                                          static_cast<TCropFrm &>(dialog).Upedit->setValue(8);
                                      else
                                          static_cast<TEffectFrm &>(dialog).TrackBar1->setValue(150);
                                      dialog.accept();
                                  });
    QCOMPARE(shown, opens);
    if (!opens) {
        // Comparing the whole list also proves that the notice appeared exactly once.
        QCOMPARE(f.prompts.notices, QStringList{QStringLiteral("First select a file in the filelist!")});
        return;
    }
    QVERIFY(f.prompts.notices.isEmpty());
    // In the row without a selection this shows that the handler itself selected the only job.
    QCOMPARE(selectedRows(f.form->jobSelection()), QList<int>{editedRow});
    for (int i = 0; i < rows; ++i) {
        const bool edited = i == editedRow;
        if (crop)
            QCOMPARE(f.job(i).cropTop.text(), edited ? QStringLiteral("8") : QString());
        else
            QCOMPARE(f.job(i).volume, edited ? 150 : 100);
    }
}

void TestEditDialogs::dialogsMadeOnceAndPlaced()
{
    EditDialogFixture f;
    f.addJob(f.root.filePath(QStringLiteral("a.flv")));
    f.form->move(200, 100);
    // The dialogs are placed relative to the form, so it has to be on screen at a known position
    // before one opens.
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));

    // A QPointer turns null when its object is destroyed. A dialog deleted and made again would
    // therefore fail the final comparison, even if the new one got the same address.
    QPointer<TCropFrm> firstCrop;
    QPointer<TEffectFrm> firstEffect;
    for (int round = 0; round < 2; ++round) {
        f.inDialog([&] { f.form->CropBtnClick(); }, [&](QDialog &d) {
            QVERIFY(d.isModal());
            QVERIFY(d.windowFlags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(d.minimumSize(), d.maximumSize());
            // Centred across 795 pixels from the form's left edge and 94 below its top. For the
            // 413 wide volume dialog that gives x = 200 + 191 = 391 and y = 194.
            QCOMPARE(d.pos(), QPoint(200 + (795 - d.width()) / 2, 100 + 94));
        });
        f.inDialog([&] { f.form->effectBtnClick(); }, [&](QDialog &d) {
            QCOMPARE(d.size(), QSize(413, 260 + SkinnedDialog::titleBarHeight));
            QCOMPARE(d.pos(), QPoint(200 + (795 - 413) / 2, 100 + 94));
        });
        if (round == 0) {
            // Read after both dialogs have closed, so non-null pointers here show that closing
            // does not delete them.
            firstCrop = f.form->editDialogs().cropFrm();
            firstEffect = f.form->editDialogs().effectFrm();
            QVERIFY(firstCrop && firstEffect);
        }
    }
    QCOMPARE(f.form->editDialogs().cropFrm(), firstCrop.data());
    QCOMPARE(f.form->editDialogs().effectFrm(), firstEffect.data());
}

void TestEditDialogs::marginsTypedOrStepped_data()
{
    // The text is typed over the old number. Odd numbers drop to the even one below, and numbers
    // past the maximum end at 100.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("value"); // after Enter
    QTest::newRow("even") << "36" << 36;
    QTest::newRow("odd rounds down") << "37" << 36;
    QTest::newRow("one") << "1" << 0;
    QTest::newRow("the maximum") << "100" << 100;
    QTest::newRow("odd below the maximum") << "99" << 98;
    QTest::newRow("past the maximum is held") << "250" << 100;
    QTest::newRow("letters are not taken") << "a4b" << 4;
}

void TestEditDialogs::marginsTypedOrStepped()
{
    QFETCH(QString, typed);
    QFETCH(int, value);
    EditDialogFixture f;
    f.addJob(f.root.filePath(QStringLiteral("a.flv")));
    f.inDialog([&] { f.form->CropBtnClick(); }, [&](QDialog &d) {
        auto &crop = static_cast<TCropFrm &>(d);
        QSpinBox *edit = crop.rightedit;
        // QSpinBox keeps its lineEdit() protected, so the inner field is found as a child.
        QLineEdit *text = edit->findChild<QLineEdit *>();
        QVERIFY(text && !text->isReadOnly());
        // The arrows keep their steps of 2 up to the maximum.
        for (int i = 0; i < 60; ++i)
            edit->stepUp();
        // Sixty steps of 2 would reach 120; the value stops at 100, and one step back gives 98.
        QCOMPARE(edit->value(), 100);
        edit->stepDown();
        QCOMPARE(edit->value(), 98);
        edit->setFocus();
        // With the old 98 selected, the typed text replaces it instead of being added to it.
        text->selectAll();
        QTest::keyClicks(edit, typed);
        QTest::keyClick(edit, Qt::Key_Return); // takes the number, then OK
        QCOMPARE(edit->value(), value);
        QCOMPARE(edit->text(), QString::number(value));
    });
    // For a margin above 0 this also proves that Enter pressed OK: had the dialog stayed open,
    // inDialog would have rejected it and the job would still hold an empty margin.
    QCOMPARE(f.job(0).cropRight.text(), value > 0 ? QString::number(value) : QString());
}

void TestEditDialogs::drawnFrameMatchesEncoderCommand_data()
{
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QString>("videoSize");
    QTest::addColumn<int>("zoom");
    // In the order top, left, right, bottom, as the checks index them.
    QTest::addColumn<QList<int>>("margins");
    QTest::addColumn<QSize>("frame");

    // Keep Original scales the picture left after cropping: 640x340 and 312x288.
    QTest::newRow("Keep Original, wide source, cropped") << QSize(640, 360) << "320*240" << 1 << QList<int>{10, 0, 0, 10} << QSize(320, 240); // the even pads are taken from the picture
    // The cropped picture is 312x288. At 240 high it is 260 wide, which leaves 60 of the 320
    // columns for the side borders.
    QTest::newRow("Keep Original, 352x288, side borders") << QSize(352, 288) << "320*240" << 1 << QList<int>{0, 20, 20, 0} << QSize(320, 240);
    // 16:9 at 480 wide is 270 high, so 50 rows remain, 25 on each side: the odd case.
    QTest::newRow("16:9 into 480*320, odd pads") << QSize(400, 300) << "480*320" << 2 << QList<int>{0, 0, 0, 0} << QSize(480, 320);
    QTest::newRow("4:3 into 480*320") << QSize(1280, 720) << "480*320" << 3 << QList<int>{40, 0, 0, 40} << QSize(480, 320);
    QTest::newRow("Full Screen stretches to the size") << QSize(640, 360) << "320*240" << 0 << QList<int>{0, 100, 100, 0} << QSize(320, 240);
    // 640 - 30 - 10 = 600 and 360 - 20 - 0 = 340, so the size text written with "x" has no effect
    // on the frame, unlike the one with "*".
    QTest::newRow("Full Screen with x keeps the cropped source") << QSize(640, 360) << "320x240" << 0 << QList<int>{20, 30, 10, 0} << QSize(600, 340);
}

void TestEditDialogs::drawnFrameMatchesEncoderCommand()
{
    QFETCH(QSize, source);
    QFETCH(QString, videoSize);
    QFETCH(int, zoom);
    QFETCH(QList<int>, margins);
    QFETCH(QSize, frame);

    EditDialogFixture f;
    f.addJob(f.root.filePath(QStringLiteral("a.flv")), source.width(), source.height());
    f.editJob(0, [&](TStartRecord &job) { job.videoSize = videoSize; });
    // Filled inside the dialog and compared after it has closed, when the command line can be
    // built from the stored job.
    CropLayout drawn;
    f.inDialog([&] { f.form->CropBtnClick(); }, [&](QDialog &d) {
        auto &crop = static_cast<TCropFrm &>(d);
        crop.zoomCombox->setCurrentIndex(zoom);
        crop.Upedit->setValue(margins[0]);
        crop.leftedit->setValue(margins[1]);
        crop.rightedit->setValue(margins[2]);
        crop.downedit->setValue(margins[3]);
        drawn = crop.cropView->cropLayout();
        QVERIFY(crop.outputLabel->text().contains(QStringLiteral("%1*%2").arg(frame.width()).arg(frame.height()))
                || crop.outputLabel->text().contains(QStringLiteral("own size")));
        d.accept();
    });

    // The frame the encoder writes, read back from the command line.
    TStartRecord job = f.job(0);
    const QString line = composeEncoderCommand(job, [](const QString &) { return false; }).commandLine;
    // The blank required after the name keeps "s" from matching a longer option that begins with
    // s. A missing option gives an empty string, which toInt() reads as 0, so absent pads count as
    // no border.
    const auto option = [&](const QString &name) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral(" -%1 (\\S+)").arg(name)).match(line);
        return m.hasMatch() ? m.captured(1) : QString();
    };
    // Without a -s option the encoder keeps the cropped source size, so that is the starting
    // value; a -s option replaces it.
    QSize picture(source.width() - margins[1] - margins[2], source.height() - margins[0] - margins[3]);
    if (const QString s = option(QStringLiteral("s")); !s.isEmpty())
        picture = QSize(s.section(QLatin1Char('*'), 0, 0).toInt(), s.section(QLatin1Char('*'), 1).toInt());
    const QSize commanded(picture.width() + option(QStringLiteral("padleft")).toInt() + option(QStringLiteral("padright")).toInt(),
                          picture.height() + option(QStringLiteral("padtop")).toInt() + option(QStringLiteral("padbottom")).toInt());
    QCOMPARE(commanded, frame);
    QCOMPARE(drawn.frame(), commanded);
    QCOMPARE(drawn.picture, picture);
    QCOMPARE(drawn.kept, QRect(margins[1], margins[0], source.width() - margins[1] - margins[2],
                               source.height() - margins[0] - margins[3]));
    // Drawn over the source, the frame keeps the borders in proportion to the kept area.
    const QRectF over = CropView::frameOverSource(drawn);
    // The rectangle is in source pixels, so it is scaled by picture over kept area before
    // comparing. Width and height need separate factors because Full Screen stretches: 440x360
    // kept into 320x240 scales by 0.73 across and 0.67 down.
    QCOMPARE(qRound(over.width() * picture.width() / drawn.kept.width()), frame.width());
    QCOMPARE(qRound(over.height() * picture.height() / drawn.kept.height()), frame.height());
}

void TestEditDialogs::volumeBubble_data()
{
    // The expected left edge is the position plus 12 up to 207, minus 5 from 208 to 347, and minus
    // 11 from 348. The rows on both sides of each switch pin it down: 207 gives 219, but 208 gives
    // 203.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("left");
    QTest::newRow("207") << 207 << 219;
    QTest::newRow("208") << 208 << 203;
    QTest::newRow("347") << 347 << 342;
    QTest::newRow("348") << 348 << 337;
    QTest::newRow("250 on opening") << 250 << 245;
    QTest::newRow("0") << 0 << 12;
    QTest::newRow("400") << 400 << 389;
}

void TestEditDialogs::volumeBubble()
{
    QFETCH(int, position);
    QFETCH(int, left);
    EditDialogFixture f;
    f.addJob(f.root.filePath(QStringLiteral("a.flv")));
    f.editJob(0, [&](TStartRecord &job) { job.volume = position; });
    bool bubbleShown = false;
    f.inDialog([&] { f.form->effectBtnClick(); }, [&](QDialog &d) {
        auto &effect = static_cast<TEffectFrm &>(d);
        QCOMPARE(effect.TrackBar1->value(), position);
        // Kept in a variable and checked after closing. A job at 100 opens with the bubble hidden,
        // which volumeFirstOpeningAndFocus covers.
        bubbleShown = effect.vsize->isVisible();
        QCOMPARE(effect.vsize->text(), QString::number(position));
        QCOMPARE(effect.vsize->x(), left);
        QCOMPARE(effect.vsize->parentWidget(), effect.GroupBox2);
    });
    QCOMPARE(bubbleShown, position != 100);
}

void TestEditDialogs::volumeFirstOpeningAndFocus()
{
    EditDialogFixture f;
    f.addJob(f.root.filePath(QStringLiteral("a.flv")));
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.inDialog([&] { f.form->effectBtnClick(); }, [&](QDialog &d) {
        auto &effect = static_cast<TEffectFrm &>(d);
        QVERIFY(!effect.vsize->isVisible()); // the position did not change
        QApplication::setActiveWindow(&d); // the offscreen platform activates no window itself
        // The bar must really own the focus, or moving it to the OK button later would send no
        // focus-out event to hide the bubble.
        effect.TrackBar1->setFocus();
        QTest::keyClick(effect.TrackBar1, Qt::Key_Right);
        QVERIFY(effect.vsize->isVisible());
        QCOMPARE(effect.vsize->text(), QStringLiteral("101"));
        effect.okBtn->setFocus(); // the bar loses the focus
        QTRY_VERIFY(!effect.vsize->isVisible());
        d.accept();
    });
    QCOMPARE(f.job(0).volume, 101);
}

void TestEditDialogs::volumeResetOkAndCancel()
{
    EditDialogFixture f;
    f.addJob(f.root.filePath(QStringLiteral("a.flv")));
    f.editJob(0, [](TStartRecord &job) { job.volume = 320; });
    f.inDialog([&] { f.form->effectBtnClick(); }, [&](QDialog &d) {
        auto &effect = static_cast<TEffectFrm &>(d);
        // Cancel must drop this 10. As the same dialog object is used again, the second opening
        // has to load 320 from the job and not show the leftover value.
        effect.TrackBar1->setValue(10);
        QTest::mouseClick(effect.suiButton3, Qt::LeftButton);
    });
    QCOMPARE(f.job(0).volume, 320);
    QSignalSpy edited(&f.jobs(), &JobListModel::recordChanged);
    f.inDialog([&] { f.form->effectBtnClick(); }, [&](QDialog &d) {
        auto &effect = static_cast<TEffectFrm &>(d);
        QCOMPARE(effect.TrackBar1->value(), 320);
        QTest::mouseClick(effect.suiButton4, Qt::LeftButton);
        QCOMPARE(effect.TrackBar1->value(), 100);
        effect.TrackBar1->setValue(999); // the bar holds no more than 400
        QTest::mouseClick(effect.okBtn, Qt::LeftButton);
    });
    QCOMPARE(f.job(0).volume, 400);
    // Reset and the later move raise no signal of their own; the job is written once, by OK.
    QCOMPARE(edited.count(), 1);
}

// Enter in a field presses the dialog's default button, OK; Escape cancels.
void TestEditDialogs::enterAndEscape_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    const QList<std::pair<const char *, const char *>> fields{
        {"trim", "edit1"},          {"trim", "TrackBar1"},       {"crop", "Upedit"},
        {"crop", "zoomCombox"},     {"effect", "TrackBar1"}};
    // Each field gives two rows, one per key, so a field added to the list is tested with both
    // Enter and Escape.
    for (const auto &[dialog, field] : fields) {
        QTest::addRow("%s %s Enter", dialog, field) << QString::fromLatin1(dialog) << QString::fromLatin1(field)
                                                   << int(Qt::Key_Return) << int(QDialog::Accepted);
        QTest::addRow("%s %s Escape", dialog, field) << QString::fromLatin1(dialog) << QString::fromLatin1(field)
                                                    << int(Qt::Key_Escape) << int(QDialog::Rejected);
    }
}

void TestEditDialogs::enterAndEscape()
{
    QFETCH(QString, dialog);
    QFETCH(QString, field);
    QFETCH(int, key);
    QFETCH(int, result);
    EditDialogFixture f;
    f.addJob(f.root.filePath(QStringLiteral("a.flv")));
    f.select(0);
    // Keyed by the dialog column. at() throws for a name that is not in the map, so a misspelt row
    // cannot pass unnoticed.
    const std::map<QString, std::function<void()>> opens{{QStringLiteral("trim"), [&] { f.form->trimBtnClick(); }},
                                                         {QStringLiteral("crop"), [&] { f.form->CropBtnClick(); }},
                                                         {QStringLiteral("effect"), [&] { f.form->effectBtnClick(); }}};
    // Neither Accepted (1) nor Rejected (0), so a callback that never ran cannot look like a
    // result.
    int closedWith = -1;
    const bool shown = f.inDialog(opens.at(dialog), [&](QDialog &d) {
        closedWith = dialogkeys::closedByKey(d, field, Qt::Key(key));
    });
    QVERIFY(shown);
    QCOMPARE(closedWith, result);
}

// Creates the QApplication that widgets need and runs the slots. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestEditDialogs)
#include "tst_editdialogs.moc"
