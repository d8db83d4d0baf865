// The job list's flows on the real main window: pressing rows, moving them with
// the buttons, renaming an output in its cell, then converting the list.

#include "convert/encodercommand.h"
#include "jobs/joblistactions.h"
#include "platform/processes.h"
#include "tests/common/testclips.h"
#include "tests/convert/convertfixture.h"

#include <QHeaderView>
#include "tests/common/convertall.h"
#include "tests/common/programfolder.h"
#include "tests/common/jobstatuses.h"

#include <QtTest>

using namespace qeromux;

namespace {

// A program folder whose vidmill writes each run's arguments, one per line, then "--".
struct RecordingEncoder
{
    QTemporaryDir dir;
    RecordingEncoder()
    {
        QFile file(dir.filePath(QStringLiteral("vidmill")));
        if (file.open(QIODevice::WriteOnly))
            // Encoders run side by side: each run's record is appended in one write.
            file.write("#!/bin/sh\nrecord=\"$(for a in \"$@\"; do printf '%s\\n' \"$a\"; done; printf -- '--')\"\n"
                       "printf '%s\\n' \"$record\" >> \"$(dirname \"$0\")/args\"\nprintf 'global\\n'\n");
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QList<QStringList> runs()
    {
        QFile file(dir.filePath(QStringLiteral("args")));
        QList<QStringList> all{{}};
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
                if (line == u"--")
                    all << QStringList();
                else
                    all.last() << line;
            }
        }
        all.removeLast();
        return all;
    }
};

QPoint cellPoint(TForm1 &w, int row, int column, int dx = 0)
{
    const QRect cell = ui(w).listview->visualRect(w.jobs().index(row, column));
    return {dx ? ui(w).listview->header()->sectionViewportPosition(column) + dx : cell.center().x(), cell.center().y()};
}

void press(TForm1 &w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mousePress(ui(w).listview->viewport(), button, {}, at);
    QTest::mouseRelease(ui(w).listview->viewport(), button, {}, at);
}

void selectOnly(TForm1 &w, int row)
{
    w.jobSelection().select(w.jobs().index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool showActive(TForm1 &w)
{
    w.show();
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

} // namespace

class TestJobListFlow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
        // Files a test throws away go to a trash of its own, never the user's.
        const QString data = QDir::temp().filePath(QStringLiteral("qeromux-joblistflow-%1").arg(QCoreApplication::applicationPid()));
        QVERIFY(QDir().mkpath(data));
        qputenv("XDG_DATA_HOME", data.toUtf8());
    }
    void cleanupTestCase()
    {
        QDir(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME"))).removeRecursively();
    }

    // Presses on the window's list: the job shows, its Destination cell renames it,
    // Yes to the clash sends the old file to the trash; a job without a length reports.
    void pressAndRename()
    {
        ConvertFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        const QString out = f.root.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        f.addJob(QStringLiteral("/videos/first.flv"), out + QStringLiteral("/first.mp4"), QStringLiteral("00:00:04"));
        f.addJob(QStringLiteral("/videos/second.flv"), out + QStringLiteral("/second.mp4"), QStringLiteral("--:--:--"));
        const QString upper = ui(w).profileBox->profileNames().at(3).toUpper();
        w.jobs().updateRecord(0, [&upper](TStartRecord &job) { job.profileName = upper; });
        QVERIFY(showActive(w));

        press(w, cellPoint(w, 0, JobListModel::SourceColumn), Qt::RightButton);
        QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join(u'\n')));
        QCOMPARE(ui(w).pathdir->text(), out + u'/');
        QCOMPARE(ui(w).profileBox->positionShown(), 3);
        QVERIFY(ui(w).TrackBar1->isEnabled());
        QVERIFY(ui(w).previewBtn->isEnabled());

        press(w, cellPoint(w, 1, JobListModel::DurationColumn));
        QCOMPARE(f.prompts.errors, QStringList{QStringLiteral("'--' is not a valid integer value")});
        QCOMPARE(ui(w).pathdir->text(), out + u'/');

        QFile old(out + QStringLiteral("/holiday.mp4"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.close();
        f.prompts.answers = {true};
        press(w, cellPoint(w, 1, JobListModel::DestinationColumn, 1)); // one pixel inside: the editor
        QVERIFY(ui(w).listEdit->isVisible());
        QVERIFY(ui(w).listEdit->hasFocus());
        ui(w).listEdit->selectAll();
        QTest::keyClicks(ui(w).listEdit, QStringLiteral("holiday"));
        QCOMPARE(w.jobs().row(1).destination, QStringLiteral("holiday"));
        QTest::keyClick(ui(w).listEdit, Qt::Key_Return);
        QCOMPARE(f.prompts.questions, QStringList{QStringLiteral("File exists,rewrite?")});
        QCOMPARE(w.jobs().row(1).destination, QStringLiteral("holiday.mp4"));
        QCOMPARE(w.jobs().record(1).destPath, out + QStringLiteral("/holiday.mp4"));
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/holiday.mp4")));
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files/holiday.mp4")));
        QVERIFY(ui(w).OpenBtn->hasFocus());
        QVERIFY(ui(w).listEdit->isHidden());

        // A name leading out of the folder is refused with a message.
        press(w, cellPoint(w, 0, JobListModel::DestinationColumn, 1));
        ui(w).listEdit->selectAll();
        QTest::keyClicks(ui(w).listEdit, QStringLiteral("../escape"));
        QTest::mouseClick(ui(w).pathdir, Qt::LeftButton); // leaving the cell for another control ends the edit
        QCOMPARE(f.prompts.notices.size(), 1);
        QCOMPARE(w.jobs().row(0).destination, QStringLiteral("first.mp4"));
        QCOMPARE(w.jobs().record(0).destPath, out + QStringLiteral("/first.mp4"));

        // Clear empties the list and turns off the buttons that need a job.
        QTest::mouseClick(ui(w).clearBtn, Qt::LeftButton);
        QCOMPARE(w.jobs().count(), 0);
        QVERIFY(ui(w).listview->isHidden());
        QVERIFY(!ui(w).startButton->isEnabled() && !ui(w).trimBtn->isEnabled() && !ui(w).CropBtn->isEnabled() && !ui(w).effectBtn->isEnabled());
    }

    // Jobs moved with the buttons convert each with its own trim, crop, volume and output.
    void movedJobsConvertWithTheirOwnRecords()
    {
        RecordingEncoder encoder;
        ConvertFixture f(encoder.dir.path());
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        for (const QString &name : {QStringLiteral("P"), QStringLiteral("Q"), QStringLiteral("R")}) {
            const int row = f.addJob(QStringLiteral("/videos/%1.flv").arg(name), f.root.filePath(name + QStringLiteral(".mp4")),
                                     QStringLiteral("00:00:08"));
            f.jobs().updateRecord(row, [row](TStartRecord &job) {
                job.startTime = QStringLiteral("00:00:0%1").arg(row + 1);
                job.selLength = QStringLiteral("00:00:0%1").arg(row + 2);
                job.cropTop = QString::number(2 * (row + 1));
                job.volume = 50 * (row + 1);
            });
        }
        QList<TStartRecord> before;
        for (int row = 0; row < 3; ++row)
            before << f.jobs().record(row);
        QVERIFY(showActive(w));
        selectOnly(w, 1);
        QTest::mouseClick(ui(w).mUpBtn, Qt::LeftButton); // Q, P, R
        selectOnly(w, 1);
        QTest::mouseClick(ui(w).mDownBtn, Qt::LeftButton); // Q, R, P
        QVERIFY(f.prompts.errors.isEmpty());
        QVERIFY(convertAll(w));

        // Two encoders run at once, so the runs may be recorded in either order.
        const QList<QStringList> runs = encoder.runs();
        QCOMPARE(runs.size(), 3);
        const int order[] = {1, 2, 0};
        for (int i = 0; i < 3; ++i) {
            TStartRecord job = before.at(order[i]);
            const QStringList expected = platform::splitCommandLine(composeEncoderCommand(job, [](const QString &) { return false; }).commandLine);
            QVERIFY2(runs.contains(expected.mid(1)), qPrintable(expected.join(u' ')));
            QCOMPARE(f.status(i), JobStatus::done());
        }
    }

    // Move and rename, then convert through the real vidmill: each output where its row says.
    void moveRenameConvert()
    {
        ConvertFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        const QString out = f.root.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QString first = f.root.filePath(QStringLiteral("first.flv"));
        const QString second = f.root.filePath(QStringLiteral("second.flv"));
        QVERIFY(testclips::make(first, testclips::Kind::FlashVideo, 2, QStringLiteral("160x120")));
        QVERIFY(testclips::make(second, testclips::Kind::FlashVideo, 3, QStringLiteral("160x120")));
        f.addJob(first, out + QStringLiteral("/first.mp4"), QStringLiteral("00:00:02"));
        f.addJob(second, out + QStringLiteral("/second.mp4"), QStringLiteral("00:00:03"));
        ui(w).pathdir->setText(out);
        QVERIFY(showActive(w));

        selectOnly(w, 1);
        QTest::mouseClick(ui(w).mUpBtn, Qt::LeftButton);
        QCOMPARE(w.jobs().row(0).caption, QStringLiteral("second.flv"));
        press(w, cellPoint(w, 1, JobListModel::DestinationColumn, 5));
        QVERIFY(ui(w).listEdit->hasFocus());
        ui(w).listEdit->selectAll();
        QTest::keyClicks(ui(w).listEdit, QStringLiteral("renamed first"));
        QTest::keyClick(ui(w).listEdit, Qt::Key_Return);
        QCOMPARE(w.jobs().record(1).destPath, out + QStringLiteral("/renamed first.mp4"));

        QVERIFY(convertAll(w));
        QCOMPARE(f.status(0), JobStatus::done());
        QCOMPARE(f.status(1), JobStatus::done());
        QVERIFY(QFileInfo(out + QStringLiteral("/second.mp4")).size() > 1000);
        QVERIFY(QFileInfo(out + QStringLiteral("/renamed first.mp4")).size() > 1000);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/first.mp4")));
    }
};

QTEST_MAIN(TestJobListFlow)
#include "tst_joblistflow.moc"
