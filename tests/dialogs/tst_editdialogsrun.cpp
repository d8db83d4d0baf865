// The crop and volume dialogs with the real vidmill over ffmpeg on clips made
// here: the still and Auto of the crop dialog, and jobs edited in the dialogs
// converted to files of the expected size and loudness.

#include "convert/encodercommand.h"
#include "profiles/profileaccess.h"
#include "editdialogfixture.h"
#include "tests/common/testclips.h"
#include "tools/processrunner.h"
#include "tests/common/programfolder.h"
#include "tests/common/shownpicture.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace qeromux;

namespace {

// The folder comes from the environment of the test run, so whoever starts the tests has to set
// it. initTestCase checks that vidmill is there before the jobs rely on it.
QString appDir()
{
    return qEnvironmentVariable("QEROMUX_APP_DIR");
}

// A clip whose picture has black bars of the given widths around a moving pattern.
bool makeBarredClip(const QString &path, QSize frame, QMargins bars, int seconds)
{
    // What the bars leave over is drawn first and then padded back to the full frame. With 320x240
    // and bars of 40 at the top and bottom, testsrc2 draws 320x160 and pad puts it at 0,40 in a
    // 320x240 frame; the right and bottom bars follow from the frame size and need no argument.
    const QSize picture(frame.width() - bars.left() - bars.right(), frame.height() - bars.top() - bars.bottom());
    QProcess ffmpeg;
    // The arguments go as a list without a shell, so the space in a name such as "bars clip.mp4"
    // needs no quoting.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"),
                  QStringLiteral("testsrc2=s=%1x%2:r=25:d=%3,pad=%4:%5:%6:%7:black")
                      .arg(picture.width()).arg(picture.height()).arg(seconds)
                      .arg(frame.width()).arg(frame.height()).arg(bars.left()).arg(bars.top()),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("3"), path});
    // A failed start or a timeout makes the wait return false, and the exit code is then not read,
    // as it would say nothing about a finished run.
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// Runs the job's conversion command through vidmill; its whole output.
QString convert(TStartRecord job)
{
    const EncoderCommand command = composeEncoderCommand(job, [](const QString &path) { return QFileInfo::exists(path); });
    ToolProcess encoder;
    // This text lacks the word the callers look for, so a failed start fails their check and is
    // printed as the reason.
    if (!startTool(command.commandLine, StartDescription::Encoder, encoder, appDir()))
        return QStringLiteral("not started");
    encoder.process()->waitForFinished(120000);
    return readPipeText(encoder);
}

// With these options ffprobe prints one line such as "320,240". Anything that does not split into
// exactly two parts, such as the empty output for a missing file, gives an invalid QSize, which
// matches no expected size.
QSize pictureSize(const QString &file)
{
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                              QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                              QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                                              QStringLiteral("csv=p=0"), file});
    ffprobe.waitForFinished(30000);
    const QStringList parts = QString::fromUtf8(ffprobe.readAllStandardOutput()).trimmed().split(QLatin1Char(','));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

// The crop dialog's margins (top, left, right, bottom) raised by their arrows.
void stepMarginsTo(TCropFrm &crop, const QList<int> &margins)
{
    // The boxes stand in the order of the margins list, top, left, right, bottom. QMargins counts
    // left, top, right, bottom, so its values cannot be passed on in their own order.
    QSpinBox *edits[] = {crop.Upedit, crop.leftedit, crop.rightedit, crop.downedit};
    for (int i = 0; i < 4; ++i) {
        // This steps upwards and leaves a box alone that is already at or above its target. The
        // target has to lie within the box's range, or the loop would not end.
        while (edits[i]->value() < margins[i])
            edits[i]->stepUp();
    }
}

// ffmpeg's volumedetect: the mean volume of a file's sound in dB.

} // namespace

// Most tests here follow one path: a clip is made with ffmpeg, added as a job to the fixture's
// form, edited in a dialog opened through the form's own button handler, and read back from the
// job. The conversion tests then run that job through vidmill and measure the written file, so
// what the dialog shows, what the job stores and what the encoder does are held against the same
// expected values. Every test function builds its own fixture, so no job carries over from one row
// to the next.
class TestEditDialogsRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
        // A failure here makes Qt Test skip the test functions, so a missing vidmill shows up once
        // and not as a row of failed conversions.
        QVERIFY(QFileInfo(appDir() + QStringLiteral("/vidmill")).isExecutable());
    }

    // QMargins takes left, top, right, bottom, so the first row has its bars above and below. The
    // row without bars checks that Auto does not cut into a picture that fills the frame.
    void stillAndAutoCrop_data()
    {
        QTest::addColumn<QMargins>("bars");
        QTest::newRow("40-pixel bars top and bottom") << QMargins(0, 40, 0, 40);
        QTest::newRow("no bars") << QMargins();
        QTest::newRow("bars at the sides") << QMargins(24, 0, 24, 0);
    }

    // The dialog is opened twice on the same job. The first run notes what Auto finds and cancels;
    // the second starts from zero margins again, breaks off one search, lets another finish and
    // confirms it. Both searches must agree exactly.
    void stillAndAutoCrop()
    {
        QFETCH(QMargins, bars);
        EditDialogFixture f;
        const QString clip = f.root.filePath(QStringLiteral("bars clip.mp4"));
        QVERIFY(makeBarredClip(clip, {320, 240}, bars, 6));
        f.addJob(clip, 320, 240, QStringLiteral("00:00:06"));

        // Borders may be off by two pixels, so a bar of 40 passes with 38 to 42. The comparison
        // with the stored values further down has no such tolerance.
        const auto near = [](int found, int expected) { return std::abs(found - expected) <= 2; };
        // Declared outside the lambdas because the first run's borders are needed after that
        // dialog has closed and again after the second one.
        CropSettings seen;
        // Auto fills the margins, but Cancel stores none of it.
        QVERIFY(f.inDialog([&] { f.form->CropBtnClick(); }, [&](QDialog &d) {
            auto &crop = static_cast<TCropFrm &>(d);
            // The still arrives through the event loop some time after the dialog has opened, so
            // the picture can be looked at once this signal has come.
            QSignalSpy still(&crop, &TCropFrm::stillSettled);
            QVERIFY(still.wait(20000));
            QCOMPARE(crop.cropView->still().size(), QSize(320, 240));
            // The still is of the source: inside the bars it is not black, the bars are.
            const QImage picture = crop.cropView->still();
            // Two points are tried because the moving pattern may happen to be dark at one of
            // them. The bar is probed at half its height, row 20 for a bar of 40, well away from
            // the edge where compression blurs it.
            QVERIFY(qGray(picture.pixel(160, 120)) > 20 || qGray(picture.pixel(100, 100)) > 20);
            if (bars.top() > 0)
                QVERIFY(qGray(picture.pixel(160, bars.top() / 2)) < 24);

            // The spy is connected before the click, so the result cannot slip past between the
            // click and the wait.
            QSignalSpy found(&crop, &TCropFrm::bordersSettled);
            QTest::mouseClick(crop.autoBtn, Qt::LeftButton);
            QVERIFY(found.wait(30000));
            seen = crop.settings();
            // The kept rectangle must follow from the margins just found: 40 at the top and bottom
            // of 320x240 leave 320x160 at 0,40.
            QCOMPARE(crop.cropView->cropLayout().kept,
                     QRect(seen.left, seen.top, 320 - seen.left - seen.right, 240 - seen.top - seen.bottom));
            // This button is Cancel; the emptiness of the job's crop fields is checked after the
            // dialog has closed.
            QTest::mouseClick(crop.suiButton3, Qt::LeftButton);
        }));
        QVERIFY2(near(seen.top, bars.top()) && near(seen.left, bars.left()) && near(seen.right, bars.right())
                     && near(seen.bottom, bars.bottom()),
                 qPrintable(QStringLiteral("%1/%2/%3/%4").arg(seen.top).arg(seen.left).arg(seen.right).arg(seen.bottom)));
        // Auto has to deliver even margins, so a bar 41 lines high would have to come out as 40 or
        // 42 to pass.
        for (int margin : {seen.top, seen.left, seen.right, seen.bottom})
            QCOMPARE(margin % 2, 0);
        QVERIFY(f.job(0).cropTop.isEmpty() && f.job(0).cropLeft.isEmpty());

        // The second opening keeps the still it has; OK after Auto stores the borders.
        QVERIFY(f.inDialog([&] { f.form->CropBtnClick(); }, [&](QDialog &d) {
            auto &crop = static_cast<TCropFrm &>(d);
            // No wait for stillSettled this time: the picture must be there as soon as the dialog
            // is open.
            QVERIFY(!crop.cropView->still().isNull());
            QCOMPARE(crop.Upedit->value(), 0);
            QSignalSpy found(&crop, &TCropFrm::bordersSettled);
            // Reset while Auto looks: the borders it would find never arrive.
            QTest::mouseClick(crop.autoBtn, Qt::LeftButton);
            // Reset has to drop the running search and free the Auto button at once, not when the
            // search would have ended.
            QTest::mouseClick(crop.suiButton1, Qt::LeftButton);
            QVERIFY(crop.autoBtn->isEnabled());
            // This wait is meant to run out, so each row spends the full four seconds here. A late
            // result from the dropped search would end it early and fail the test.
            QVERIFY(!found.wait(4000));
            QCOMPARE(crop.settings().top + crop.settings().bottom + crop.settings().left + crop.settings().right, 0);
            // A new search after the dropped one must still work and bring its own result.
            QTest::mouseClick(crop.autoBtn, Qt::LeftButton);
            QVERIFY(found.wait(30000));
            QTest::mouseClick(crop.suiButton2, Qt::LeftButton);
        }));
        // An empty crop field counts as 0, so the row without bars passes whether the job holds
        // nothing or a zero.
        const auto stored = [](const BoundedText<5> &text) { return text.isEmpty() ? 0 : text.text().toInt(); };
        QCOMPARE(stored(f.job(0).cropTop), seen.top);
        QCOMPARE(stored(f.job(0).cropBottom), seen.bottom);
        QCOMPARE(stored(f.job(0).cropLeft), seen.left);
        QCOMPARE(stored(f.job(0).cropRight), seen.right);
    }

    // The zoom column is the index in the dialog's zoom box. In each row the pads and the scaled
    // picture add up to the frame: 36 + 168 + 36 = 240 lines in the first, where halving 640x340
    // gives 170 lines and pads of 35 are made even.
    void croppedZoomedConversion_data()
    {
        QTest::addColumn<int>("zoom");
        QTest::addColumn<QString>("videoSize");
        QTest::addColumn<QList<int>>("margins"); // top, left, right, bottom
        QTest::addColumn<QString>("sizeOptions");
        QTest::addColumn<QString>("cropOptions");
        QTest::addColumn<QSize>("written");

        // The 640x340 left keeps its shape; the made-even pads add two lines, as for a 720x480 source.
        QTest::newRow("Keep Original, 640x360 into 320*240, top and bottom cut")
            << 1 << "320*240" << QList<int>{10, 0, 0, 10} << "  -padtop 36  -padbottom 36  -s 320*168"
            << "  -croptop  10  -cropbottom  10" << QSize(320, 240);
        // A fixed shape does not depend on the cut: 480 wide at 16:9 is 270 high, and 25 lines
        // above and below fill 320.
        QTest::newRow("16:9 into 480*320, sides cut")
            << 2 << "480*320" << QList<int>{0, 20, 20, 0} << "  -padtop 25  -padbottom 25  -s 480*270"
            << "  -cropleft  20  -cropright  20" << QSize(480, 320);
        // 320 lines at 4:3 would be about 426.7 wide; the 428 used here and two pads of 26 make
        // 480.
        QTest::newRow("4:3 into 480*320")
            << 3 << "480*320" << QList<int>{0, 0, 0, 0} << "  -padleft 26  -padright 26  -s 428*320" << "" << QSize(480, 320);
    }

    void croppedZoomedConversion()
    {
        QFETCH(int, zoom);
        QFETCH(QString, videoSize);
        QFETCH(QList<int>, margins);
        QFETCH(QString, sizeOptions);
        QFETCH(QString, cropOptions);
        QFETCH(QSize, written);

        EditDialogFixture f;
        const QString clip = f.root.filePath(QStringLiteral("wide.mp4"));
        QVERIFY(testclips::make(clip, testclips::Kind::Mp4, 2, QStringLiteral("640x360")));
        QVERIFY(QDir().mkpath(f.root.filePath(QStringLiteral("out"))));
        f.addJob(clip, 640, 360, QStringLiteral("00:00:02"));
        f.editJob(0, [&](TStartRecord &job) { job.videoSize = videoSize; });
        QVERIFY(f.inDialog([&] { f.form->CropBtnClick(); }, [&](QDialog &d) {
            auto &crop = static_cast<TCropFrm &>(d);
            crop.zoomCombox->setCurrentIndex(zoom);
            stepMarginsTo(crop, margins);
            // The same size is expected of the dialog's layout here and of the converted file at
            // the end, so the preview and the encoder cannot drift apart unnoticed.
            QCOMPARE(crop.cropView->cropLayout().frame(), written);
            QTest::mouseClick(crop.suiButton2, Qt::LeftButton);
        }));

        TStartRecord job = f.job(0);
        // The line is composed as if no file existed, so the contents of the disk have no say in
        // it.
        const QString line = composeEncoderCommand(job, [](const QString &) { return false; }).commandLine;
        // The pieces are joined into one search text, so they must follow each other directly and
        // in this order: size, crop, volume. The spaces count too. In the row without a cut, the
        // volume comes straight after the size.
        QVERIFY2(line.contains(sizeOptions + cropOptions + QStringLiteral("   -vol  100")), qPrintable(line));

        const QString output = convert(f.job(0));
        QVERIFY2(output.contains(QStringLiteral("global")), qPrintable(output));
        QCOMPARE(pictureSize(f.job(0).destPath), written);
    }

    // A job sized to fit: the dialog states and draws the frame vidmill writes,
    // the picture scaled down into the box (never up), without borders.
    void fittedConversion_data()
    {
        // These sizes come from one scale factor that is never above 1. 640x360 into 320x240 is
        // halved to 320x180, while 480x360 already lies within 1280x720 and stays as it is.
        QTest::addColumn<QSize>("source");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QList<int>>("margins"); // top, left, right, bottom
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QSize>("written");

        QTest::newRow("small file into today's box, not enlarged")
            << QSize(480, 360) << "1280*720" << QList<int>{0, 0, 0, 0}
            << "Output 480*360: fits 1280*720 at its own size, no borders" << QSize(480, 360);
        QTest::newRow("wide file scaled down into 320*240")
            << QSize(640, 360) << "320*240" << QList<int>{0, 0, 0, 0}
            << "Output 320*180: scaled to fit 320*240, no borders" << QSize(320, 180);
        // The cut comes before the scaling: 600x360 is left, and 320 wide makes that 192 high. The
        // box is written with an x here, and the label must still show it with a star.
        QTest::newRow("sides cut, then scaled down")
            << QSize(640, 360) << "320x240" << QList<int>{0, 20, 20, 0}
            << "Output 320*192: scaled to fit 320*240, no borders" << QSize(320, 192);
        QTest::newRow("top and bottom cut, fits as it is")
            << QSize(480, 360) << "1280*720" << QList<int>{30, 0, 0, 30}
            << "Output 480*300: fits 1280*720 at its own size, no borders" << QSize(480, 300);
    }

    void fittedConversion()
    {
        QFETCH(QSize, source);
        QFETCH(QString, box);
        QFETCH(QList<int>, margins);
        QFETCH(QString, shown);
        QFETCH(QSize, written);

        EditDialogFixture f;
        const QString clip = f.root.filePath(QStringLiteral("clip.mp4"));
        const QString size = QStringLiteral("%1x%2").arg(source.width()).arg(source.height());
        QVERIFY(testclips::make(clip, testclips::Kind::Mp4, 2, size));
        QVERIFY(QDir().mkpath(f.root.filePath(QStringLiteral("out"))));
        f.addJob(clip, source.width(), source.height(), QStringLiteral("00:00:02"));
        f.editJob(0, [&](TStartRecord &job) {
            job.videoSize = box;
            // This rule makes the difference from the test above: the box becomes a limit for the
            // picture and is not filled up with borders.
            job.sizeRule = QString(sizeRuleFit);
        });
        QVERIFY(f.inDialog([&] { f.form->CropBtnClick(); }, [&](QDialog &d) {
            auto &crop = static_cast<TCropFrm &>(d);
            stepMarginsTo(crop, margins);
            // Read after the margins were stepped, so the label has to follow each change and not
            // just describe the job as it was opened.
            QCOMPARE(crop.outputLabel->text(), shown);
            QCOMPARE(crop.cropView->cropLayout().frame(), written);
            // Without pads the frame is the scaled picture itself, which is why the written file
            // may be smaller than the box.
            QCOMPARE(crop.cropView->cropLayout().pads, QMargins());
            QTest::mouseClick(crop.suiButton2, Qt::LeftButton);
        }));

        const QString output = convert(f.job(0));
        QVERIFY2(output.contains(QStringLiteral("global")), qPrintable(output));
        QCOMPARE(pictureSize(f.job(0).destPath), written);
    }

    // Both jobs use the same clip and differ in destination and volume, so a difference in
    // loudness comes from the volume alone.
    void louderAtTwoHundredPercent()
    {
        EditDialogFixture f;
        const QString clip = f.root.filePath(QStringLiteral("tone.mp4"));
        QVERIFY(testclips::make(clip, testclips::Kind::Mp4, 2, QStringLiteral("160x120")));
        QVERIFY(QDir().mkpath(f.root.filePath(QStringLiteral("out"))));
        f.addJob(clip, 160, 120, QStringLiteral("00:00:02"));
        f.addJob(clip, 160, 120, QStringLiteral("00:00:02"));
        // Separate names keep the second conversion from writing over the file it is to be
        // compared with.
        f.editJob(0, [&f](TStartRecord &job) { job.destPath = f.root.filePath(QStringLiteral("out/plain.mp4")); });
        f.editJob(1, [&f](TStartRecord &job) { job.destPath = f.root.filePath(QStringLiteral("out/louder.mp4")); });
        f.select(1);
        QVERIFY(f.inDialog([&] { f.form->effectBtnClick(); }, [&](QDialog &d) {
            auto &effect = static_cast<TEffectFrm &>(d);
            effect.TrackBar1->setValue(200);
            QTest::mouseClick(effect.okBtn, Qt::LeftButton);
        }));
        // The row that was not selected must keep its 100 percent, so the dialog may write to the
        // current job alone.
        QCOMPARE(f.job(0).volume, 100);
        QCOMPARE(f.job(1).volume, 200);

        for (int row : {0, 1}) {
            const QString output = convert(f.job(row));
            QVERIFY2(output.contains(QStringLiteral("global")), qPrintable(output));
        }
        const double plain = shownpicture::meanVolume(f.job(0).destPath);
        const double louder = shownpicture::meanVolume(f.job(1).destPath);
        // The sound of a tone has a mean below 0 dB, so both readings must be negative before
        // their difference is worth comparing. Doubling gives 20 * log10(2), about 6.02 dB: a mean
        // of -20 dB would become about -14.
        QVERIFY2(plain < 0 && louder < 0, qPrintable(QStringLiteral("%1 %2").arg(plain).arg(louder)));
        // Twice the amplitude is about 6 dB more.
        QVERIFY2(louder - plain > 5.0 && louder - plain < 7.0, qPrintable(QStringLiteral("%1 dB against %2 dB").arg(louder).arg(plain)));
    }
};

QTEST_MAIN(TestEditDialogsRun)
#include "tst_editdialogsrun.moc"
