// The main window's preview controls without a player: loading a job's source,
// Stop and the reset, the refusal without a job, the snapshot folder button.

#include "app/mainwindow.h"
#include "preview/mainpreview.h"
#include "tests/app/formfixture.h"

#include <QtTest>

using namespace qeromux;

namespace {

// Puts a job straight into the list without the add dialog or a probe, so the source path need not
// exist and the duration can be any text. The duration goes into both the row and its record,
// because loading a preview reads the record. previewBtn is enabled here by hand, as the append is
// not what the tests rely on for that. Returns the row's index.
int addRow(TForm1 &w, const QString &source, const QString &duration, const QString &destPath)
{
    JobRow row;
    row.caption = QFileInfo(source).fileName();
    row.duration = duration;
    row.status = JobStatus::ready();
    row.record.sourcePath = source;
    row.record.duration = duration;
    row.record.destPath = destPath;
    const int index = w.jobs().append(row);
    ui(w).previewBtn->setEnabled(true);
    return index;
}

// ClearAndSelect with Rows drops the earlier selection and widens the one index to its whole row,
// so exactly this row is selected afterwards.
void select(TForm1 &w, int row)
{
    w.jobSelection().select(w.jobs().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

} // namespace

// Each test builds a FormFixture of its own and runs FormCreate before it touches the form, then
// calls the click handlers directly. Calls expected to be refused go through guard, and the
// fixture's prompts, killed and opened lists then show what the form did. No real player runs
// here.
class TestPreviewForm : public QObject
{
    Q_OBJECT
private slots:
    void loadShowsNameLengthAndRange()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        // Range 500 and position 300 both lie above the new length of 150 seconds, so the load has
        // to shrink the range and pull the position in with it.
        ui(w).TrackBar1->setRange(0, 500);
        ui(w).TrackBar1->setValue(300);
        const QString path = QStringLiteral("/v/my_holiday_video_2008.flv");
        TStartRecord job;
        job.sourcePath = path;
        job.duration = QStringLiteral("00:02:30");
        w.previewControl().loadPreviewSource(job);
        // The name has 25 characters, so it is cut to its first four, three dots and its last
        // eight: my_h, ..., 2008.flv. The tooltip keeps the full path.
        QCOMPARE(ui(w).videoNamelabel->text(), QStringLiteral("my_h...2008.flv"));
        QCOMPARE(ui(w).videoNamelabel->toolTip(), path);
        // 00:02:30 is 2 * 60 + 30 = 150 seconds, one slider step for each second.
        QCOMPARE(ui(w).TrackBar1->maximum(), 150);
        QCOMPARE(ui(w).TrackBar1->value(), 150); // clamped into the new range
        QCOMPARE(ui(w).pretimeLabel->text(), QStringLiteral("00:02:30 / 00:02:30"));
        QVERIFY(ui(w).TrackBar1->isEnabled());
        // Moving the slider is enough to rewrite the label, with no player and no mouse release:
        // 61 seconds read as 00:01:01.
        ui(w).TrackBar1->setValue(61);
        QCOMPARE(ui(w).pretimeLabel->text(), QStringLiteral("00:01:01 / 00:02:30"));

        // A length the probe did not find is refused by the general error report.
        job.duration = QStringLiteral("--:--:--");
        // The refused load must end as one error in the prompts and leave the name label filled.
        w.guard([&] { w.previewControl().loadPreviewSource(job); });
        QCOMPARE(f.prompts.errors.size(), 1);
        QCOMPARE(ui(w).videoNamelabel->text(), QStringLiteral("my_h...2008.flv"));
    }

    // The second case needs two rows: with a single unselected row Play takes that row by itself,
    // so only a real choice between rows brings the notice.
    void playWithoutJob_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("no rows") << 0;
        QTest::newRow("two rows, none selected") << 2;
    }
    void playWithoutJob()
    {
        QFETCH(int, rows);
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        for (int i = 0; i < rows; ++i)
            addRow(w, QStringLiteral("/v/c%1.flv").arg(i), QStringLiteral("00:00:10"), QStringLiteral("/o/c.mp4"));
        w.guard([&] { w.previewBtnClick(); });
        // The refusal is a notice to the user, not an error, so it lands in another list than a
        // bad length does.
        QCOMPARE(f.prompts.notices, QStringList{QStringLiteral("First select a file in the filelist!")});
        QCOMPARE(w.preview().player().state(), EmbeddedPlayer::State::Idle);
        // A launch asks for running players to be ended by name, so an empty list shows that the
        // refusal came before that step.
        QVERIFY(f.killed.isEmpty());
    }

    // The only row is left unselected, since Play takes it anyway. The length text is then what
    // stops the launch, and it must do so before any other player is ended.
    void unknownLengthStopsLaunch()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        addRow(w, QStringLiteral("/v/odd.flv"), QStringLiteral("--:--:--"), QStringLiteral("/o/odd.mp4"));
        w.guard([&] { w.previewBtnClick(); });
        QCOMPARE(f.prompts.errors.size(), 1);
        QVERIFY(f.killed.isEmpty()); // no player was started
        QCOMPARE(w.preview().player().state(), EmbeddedPlayer::State::Idle);
    }

    void stopAndReset()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        // isVisible is false for the children of a hidden window, so without show the button
        // checks below could not tell shown from hidden.
        w.show();
        const int row = addRow(w, QStringLiteral("/v/clip.flv"), QStringLiteral("00:00:20"), QStringLiteral("/o/clip.mp4"));
        w.previewControl().loadPreviewSource(w.jobs().record(row));
        // Any position but 0 will do; it makes the return to 0 after Stop visible.
        ui(w).TrackBar1->setValue(12);

        // Stop with a row selected keeps the name; without, the name goes back.
        select(w, row);
        w.stopBtnClick();
        QCOMPARE(ui(w).TrackBar1->value(), 0);
        QCOMPARE(ui(w).videoNamelabel->text(), QStringLiteral("clip.flv"));
        // Play and Pause take turns: after Stop, Play is shown and Pause hidden.
        QVERIFY(ui(w).previewBtn->isEnabled() && ui(w).previewBtn->isVisible());
        QVERIFY(!ui(w).pauseBtn->isVisible() && !ui(w).stopBtn->isEnabled());
        w.jobSelection().clearSelection();
        w.stopBtnClick();
        QCOMPARE(ui(w).videoNamelabel->text(), QStringLiteral("Preview the source file"));

        // The reset goes further than Stop: it forgets the source and the length, and disables
        // Play as well, though the button stays visible.
        w.previewControl().resetPreview();
        QCOMPARE(w.preview().previewSourcePath(), QString());
        QCOMPARE(ui(w).pretimeLabel->text(), QStringLiteral("00:00:00 / 00:00:00"));
        QVERIFY(!ui(w).TrackBar1->isEnabled());
        QVERIFY(!ui(w).previewBtn->isEnabled() && ui(w).previewBtn->isVisible());
        QVERIFY(!ui(w).pauseBtn->isEnabled() && !ui(w).pauseBtn->isVisible());
        QVERIFY(!ui(w).stopBtn->isEnabled());
    }

    void snapshotWithoutPlayerDoesNothing()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        const int row = addRow(w, QStringLiteral("/v/clip.flv"), QStringLiteral("00:00:20"), QStringLiteral("/o/clip.mp4"));
        w.previewControl().loadPreviewSource(w.jobs().record(row));
        w.previewControl().setSnapshotDir(f.root.path());
        // The folder is stored with a trailing slash, so that a file name can be put straight
        // behind it.
        QCOMPARE(w.preview().snapshotDir(), f.root.path() + QLatin1Char('/'));
        // Source and folder are both set, which leaves the absent player as the reason why no
        // snapshot process is made.
        w.snapshotBtnClick();
        QVERIFY(w.preview().snapshotProcess().process() == nullptr);
    }

    void folderButton_data()
    {
        QTest::addColumn<bool>("withRow");
        QTest::addColumn<QString>("folder"); // relative to the fixture's root; "-" for an empty text
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("openWorks");
        QTest::addColumn<QString>("message"); // %1 stands for the folder as shown
        QTest::newRow("no row, existing folder") << false << QStringLiteral("out") << true << true << QString();
        QTest::newRow("no row, missing folder") << false << QStringLiteral("gone") << false << true << QStringLiteral("%1 : is not valid!");
        QTest::newRow("no row, empty text") << false << QStringLiteral("-") << false << true << QStringLiteral(" : is not valid!");
        QTest::newRow("row, existing folder") << true << QStringLiteral("out dir") << true << true << QString();
        // With a row, the folder comes from the job's destination path up to and including its
        // last slash, hence the slash after %1.
        QTest::newRow("row, missing folder") << true << QStringLiteral("gone") << false << true
                                             << QStringLiteral("Destination path  %1/ : is not valid!");
        QTest::newRow("opener fails") << false << QStringLiteral("out") << true << false << QStringLiteral("Can't open %1 !");
    }
    void folderButton()
    {
        QFETCH(bool, withRow);
        QFETCH(QString, folder);
        QFETCH(bool, exists);
        QFETCH(bool, openWorks);
        QFETCH(QString, message);
        FormFixture f;
        f.openSucceeds = openWorks;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        // The empty text needs a mark of its own, because filePath would put the root in front of
        // any name, even an empty one.
        const QString path = folder == QStringLiteral("-") ? QString() : f.root.filePath(folder);
        if (exists)
            QVERIFY(QDir().mkpath(path));
        if (withRow) {
            // Only the folder part of this destination counts for the button; clip.mp4 is cut off.
            const int row = addRow(w, QStringLiteral("/v/clip.flv"), QStringLiteral("00:00:20"), path + QStringLiteral("/clip.mp4"));
            select(w, row);
        } else {
            ui(w).pathdir->setText(path);
        }
        w.shotDirButtonClick();
        // The fixture notes the URL even when it is told to fail, so the failing case is also
        // checked here.
        if (exists)
            QCOMPARE(f.opened, (QList<QUrl>{QUrl::fromLocalFile(withRow ? path + QLatin1Char('/') : path)}));
        else
            QVERIFY(f.opened.isEmpty());
        // The empty-text message has no %1. QString::arg then only logs a warning and leaves the
        // text as it is, so one expression serves all the cases.
        QCOMPARE(f.prompts.notices, message.isEmpty() ? QStringList{} : QStringList{message.arg(path)});
        // With a row, the click also makes the job's folder the snapshot folder.
        if (withRow)
            QCOMPARE(w.preview().snapshotDir(), path + QLatin1Char('/'));
    }
};

// QTEST_MAIN makes the application object before the tests run; the forms are widgets and cannot
// exist without it.
QTEST_MAIN(TestPreviewForm)
#include "tst_previewform.moc"
