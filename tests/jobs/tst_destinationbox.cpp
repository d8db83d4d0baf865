/*
 * Drives the destination box of a real form built by FormFixture and checks the box text, the
 * jobs' output paths and the folder history afterwards. Each test makes its own fixture and calls
 * FormCreate before it touches the form, so no state passes from one test to the next. The prompts
 * object of the fixture stands in for the dialogs: it hands out queued answers and folders and
 * records what was asked, so replies must be queued before the action that asks. Which rows are
 * selected decides which jobs a new folder reaches and whether the user is asked about the whole
 * list.
 */
#include "../app/formfixture.h"
#include "destination/destinationcontroller.h"
#include "tests/common/jobstatuses.h"

#include <QtTest>

using namespace qeromux;

// The destination box driven as a user would: typing, Enter, leaving, Browse.
class TestDestinationBox : public QObject
{
    Q_OBJECT

    // Two jobs whose outputs lie in the start folder.
    static void addJobs(TForm1 &w)
    {
        // The paths are built from the text the box holds now, so call this after FormCreate and
        // before the box is changed. A second call appends the same two names and paths again.
        for (const char *name : {"a.mp4", "b.mp4"}) {
            JobRow row;
            row.caption = QString::fromLatin1(name);
            row.destination = row.caption;
            row.record.destPath = ui(w).pathdir->text() + QLatin1Char('/') + row.caption;
            w.jobs().append(row);
        }
    }
    static void select(TForm1 &w, int row)
    {
        // Select without Clear adds to the selection already there, and Rows widens it to the full
        // row.
        w.jobSelection().select(w.jobs().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private slots:
    void enter_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("folder"); // under the user folder; empty: the entry is refused
        QTest::addColumn<int>("questions");
        QTest::newRow("new folder, Yes") << QStringLiteral("videos") << QList<bool>{true} << QStringLiteral("/videos") << 1;
        QTest::newRow("new folder, No") << QStringLiteral("videos") << QList<bool>{false} << QString() << 1;
        // Empty text resolves to the user folder with a closing slash. That folder exists already,
        // so nothing is asked.
        QTest::newRow("empty text is the user folder") << QString() << QList<bool>{} << QStringLiteral("/") << 0;
        // The parent x does not exist, so making y fails even after Yes and the entry counts as
        // refused.
        QTest::newRow("two levels cannot be made") << QStringLiteral("x/y") << QList<bool>{true} << QString() << 1;
    }
    void enter()
    {
        QFETCH(QString, typed);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, folder);
        QFETCH(int, questions);
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        addJobs(w);
        // With row 1 selected the folder goes to that job without the question about the whole
        // list. Row 0 is there to show that other jobs keep their path.
        select(w, 1);
        const QString before = ui(w).pathdir->text();
        QTest::mouseClick(ui(w).pathdir, Qt::LeftButton); // remembers the text to restore
        QCOMPARE(w.destinationController().previousDestination(), before);
        // The click also selects the whole text, so the next key typed would replace it.
        QCOMPARE(ui(w).pathdir->selectedText(), before);

        ui(w).pathdir->setText(typed);
        f.prompts.answers = answers;
        QTest::keyClick(ui(w).pathdir, Qt::Key_Return);
        QCOMPARE(f.prompts.questions.size(), questions);
        if (questions)
            QCOMPARE(f.prompts.questions.first(), QStringLiteral("Create a new folder? ") + w.paths().defaultOutputDir + QLatin1Char('/') + typed);
        if (folder.isEmpty()) {
            QCOMPARE(ui(w).pathdir->text(), before);
            QCOMPARE(w.jobs().record(1).destPath, before + QStringLiteral("/b.mp4"));
            // value(0) gives false for an empty list, so only a row whose first answer is Yes gets
            // here. No folder is queued, so the browser that opens ends like Cancel and the old
            // text stays.
            if (answers.value(0)) // Yes, but the folder could not be made: the browser opens
                QCOMPARE(f.prompts.notices, QStringList{QStringLiteral("Destination folder is not valid.\r\n\r\nPlease input another folder.")});
            return;
        }
        const QString expected = w.paths().defaultOutputDir + folder;
        QCOMPARE(ui(w).pathdir->text(), expected);
        QVERIFY(QFileInfo(expected).isDir());
        // cleanPath drops the closing slash of the empty-text case, so the job's path has a single
        // slash before b.mp4.
        QCOMPARE(w.jobs().record(1).destPath, QDir::cleanPath(expected) + QStringLiteral("/b.mp4"));
        QCOMPARE(w.jobs().record(0).destPath, before + QStringLiteral("/a.mp4")); // not selected
        QVERIFY(!w.destinationHistory().contains(expected)); // Enter does not add to the history
    }

    void leavingTheBox()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        const QString start = ui(w).pathdir->text();
        QTest::mouseClick(ui(w).pathdir, Qt::LeftButton);
        ui(w).pathdir->setText(f.root.path());
        // Leaving the box with an existing folder adds it to the history, which Enter does not do.
        w.destinationController().pathdirExit();
        QVERIFY(w.destinationHistory().contains(f.root.path()));
        ui(w).pathdir->setText(f.root.filePath(QStringLiteral("missing")));
        w.destinationController().pathdirExit();
        // The missing folder is refused and the box returns to the text it held at the click, not
        // to the folder accepted in between.
        QCOMPARE(ui(w).pathdir->text(), start);
        QVERIFY(!w.destinationHistory().contains(f.root.filePath(QStringLiteral("missing"))));
    }

    void completionFromHistory()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        w.destinationHistory().add(QStringLiteral("/D/Music"));
        w.destinationHistory().add(QStringLiteral("/D/Movies"));
        ui(w).pathdir->setFocus();
        ui(w).pathdir->clear();
        // Both entries match when case is ignored. The four typed characters take the entry's own
        // case, giving /D/M, and the remaining "ovies" is proposed as selected text.
        QTest::keyClicks(ui(w).pathdir, QStringLiteral("/d/m"));
        QCOMPARE(ui(w).pathdir->text(), QStringLiteral("/D/Movies"));
        QCOMPARE(ui(w).pathdir->selectedText(), QStringLiteral("ovies"));
        // The key replaces the selected "ovies", which leaves /D/Mu. Only Music still fits, so
        // "sic" becomes the new proposal.
        QTest::keyClick(ui(w).pathdir, Qt::Key_U); // typing on replaces the proposal
        QCOMPARE(ui(w).pathdir->text(), QStringLiteral("/D/Music"));
        QCOMPARE(ui(w).pathdir->selectedText(), QStringLiteral("sic"));
        // Moving the cursor must neither alter the text nor drop the part that was proposed.
        ui(w).pathdir->setCursorPosition(0);
        QTest::keyClick(ui(w).pathdir, Qt::Key_Home);
        QCOMPARE(ui(w).pathdir->text(), QStringLiteral("/D/Music"));
    }

    void browse()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        addJobs(w);
        const QString start = ui(w).pathdir->text();
        w.browseBtnClick(); // Cancel
        QCOMPARE(ui(w).pathdir->text(), start);
        QCOMPARE(f.prompts.browsePrompts, QStringList{QStringLiteral("Please select a folder:")});
        QCOMPARE(f.prompts.browseStarts, QStringList{start}); // it opens at the folder shown
        f.prompts.folders = {f.root.path()};
        // Selecting a row first keeps the change to job 0 and avoids the question about the list.
        select(w, 0);
        w.browseBtnClick();
        QCOMPARE(ui(w).pathdir->text(), f.root.path());
        QVERIFY(w.destinationHistory().contains(f.root.path()));
        QCOMPARE(w.jobs().record(0).destPath, f.root.filePath(QStringLiteral("a.mp4")));
        QCOMPARE(w.jobs().record(1).destPath, start + QStringLiteral("/b.mp4"));
        w.OpenBtnClick();
        QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(f.root.path())});
        // A folder that does not exist is not handed to the desktop: the count of opened folders
        // stays at 1 and no notice appears.
        ui(w).pathdir->setText(f.root.filePath(QStringLiteral("missing")));
        w.OpenBtnClick();
        QCOMPARE(f.opened.size(), 1);
        QVERIFY(f.prompts.notices.isEmpty());
        // A desktop with no program for folders: the user is told, with the path.
        f.openSucceeds = false;
        // The box must name an existing folder again, or the failing open would not be reached.
        ui(w).pathdir->setText(f.root.path());
        w.OpenBtnClick();
        QCOMPARE(f.prompts.notices, QStringList{QStringLiteral("Can't open ") + f.root.path() + QStringLiteral(" !")});
    }

    // With several rows and none selected a new folder is meant for the list:
    // the user is asked, naming the folder, and Yes moves every job not yet
    // converted; a converted one stays where its file is.
    void wholeListAsked_data()
    {
        QTest::addColumn<bool>("byBrowse"); // else typed and Enter
        QTest::addColumn<bool>("yes");
        QTest::newRow("Browse, Yes") << true << true;
        QTest::newRow("Browse, No") << true << false;
        QTest::newRow("Enter, Yes") << false << true;
        QTest::newRow("Enter, No") << false << false;
    }
    void wholeListAsked()
    {
        QFETCH(bool, byBrowse);
        QFETCH(bool, yes);
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        addJobs(w);
        // Four rows result, a, b, a, b. Row 2 is then set to done, which leaves the 3 jobs named
        // in the question.
        addJobs(w);
        w.jobs().setStatus(2, JobStatus::done());
        const QString before = ui(w).pathdir->text();
        const QString folder = f.root.filePath(QStringLiteral("films"));
        // The folder is made beforehand so that the question about the list is the only one asked,
        // without "Create a new folder?".
        QVERIFY(QDir().mkpath(folder));
        f.prompts.answers = {yes};
        if (byBrowse) {
            f.prompts.folders = {folder};
            w.browseBtnClick();
        } else {
            ui(w).pathdir->setText(folder);
            QTest::keyClick(ui(w).pathdir, Qt::Key_Return);
        }
        QCOMPARE(f.prompts.questions, QStringList{QStringLiteral("Move the 3 jobs in the list to %1?").arg(folder)});
        const QStringList names{QStringLiteral("/a.mp4"), QStringLiteral("/b.mp4"), QStringLiteral("/a.mp4"), QStringLiteral("/b.mp4")};
        for (int i = 0; i < 4; ++i) {
            const bool moved = yes && i != 2;
            // Only the folder part is compared, since rows 1 and 3 both start out as b.mp4.
            QCOMPARE(QFileInfo(w.jobs().record(i).destPath).absolutePath(), moved ? folder : before);
            QCOMPARE(w.jobs().data(w.jobs().index(i, JobListModel::DestinationColumn), Qt::ToolTipRole).toString(),
                     moved ? folder : before);
        }
        QCOMPARE(ui(w).pathdir->text(), folder); // the box keeps it for jobs added later
    }

    // A folder typed and not yet applied with Enter is settled when Start is
    // pressed, with the question and the messages of Enter.
    void typedFolderSettledByStart_data()
    {
        QTest::addColumn<QString>("typed"); // below the temporary root
        QTest::addColumn<bool>("exists");
        // The number of answers is also the number of questions expected.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("moved");
        QTest::newRow("existing folder") << QStringLiteral("films") << true << QList<bool>{} << true;
        QTest::newRow("new folder, Yes") << QStringLiteral("new films") << false << QList<bool>{true} << true;
        QTest::newRow("new folder, No") << QStringLiteral("new films") << false << QList<bool>{false} << false;
    }
    void typedFolderSettledByStart()
    {
        QFETCH(QString, typed);
        QFETCH(bool, exists);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, moved);
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        JobRow row;
        row.caption = QStringLiteral("a.mp4");
        row.destination = row.caption;
        row.status = JobStatus::done(); // the run itself converts nothing
        row.record.destPath = ui(w).pathdir->text() + QStringLiteral("/a.mp4");
        w.jobs().append(row);
        const QString before = ui(w).pathdir->text();
        const QString folder = f.root.filePath(typed);
        if (exists)
            QVERIFY(QDir().mkpath(folder));
        // The click remembers the old text, which a No must bring back.
        QTest::mouseClick(ui(w).pathdir, Qt::LeftButton);
        ui(w).pathdir->clear();
        QTest::keyClicks(ui(w).pathdir, folder);
        // The typed path stands alone, with no proposal from the history added to it.
        QCOMPARE(ui(w).pathdir->text(), folder);
        f.prompts.answers = answers;

        w.startButtonClick();

        QCOMPARE(f.prompts.questions.size(), answers.size());
        QCOMPARE(ui(w).pathdir->text(), moved ? folder : before);
        QCOMPARE(w.jobs().record(0).destPath, (moved ? folder : before) + QStringLiteral("/a.mp4"));
        // A folder settled by Start enters the history when accepted; a refused one does not.
        QCOMPARE(w.destinationHistory().contains(folder), moved);
        // Settled once: a second Start asks nothing more.
        w.startButtonClick();
        QCOMPARE(f.prompts.questions.size(), answers.size());
    }
};

// The form has widgets, so a full GUI application is needed. The moc file is included because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestDestinationBox)
#include "tst_destinationbox.moc"
