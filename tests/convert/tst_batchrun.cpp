// The batch run against a scripted stand-in encoder and against the real vidmill.
// Ending by name is only recorded, never done.

#include "convertfixture.h"
#include "scriptedencoder.h"
#include "dialogs/logwindow.h"
#include "platform/processes.h"
#include "tests/common/jobstatuses.h"
#include "tests/common/testclips.h"
#include "tests/common/programfolder.h"

#include <QtTest>

#include <csignal>

using namespace qeromux;

namespace {

const JobStatus failed = JobStatus::failed();

// Every text the row's Status cell showed, in order.
struct StatusHistory
{
    // Repeats are kept: a status signalled twice in a row stands here twice, so comparing the
    // whole list also catches a needless second change.
    Statuses seen;
    // Listens for as long as the model lives, since the model is the connection's context. The
    // lambda holds this, so the object must stay where it was built; a copy would get no further
    // entries.
    StatusHistory(JobListModel &jobs, int row)
    {
        // dataChanged names a rectangle of cells by its corners. The status is read when the
        // rectangle covers both the row and the status column: for row 1, a signal over rows 0 to
        // 2 counts if its columns include StatusColumn, and one for the destination cell alone
        // does not.
        QObject::connect(&jobs, &JobListModel::dataChanged, &jobs, [this, &jobs, row](const QModelIndex &from, const QModelIndex &to) {
            if (from.row() <= row && row <= to.row() && from.column() <= JobListModel::StatusColumn
                && JobListModel::StatusColumn <= to.column())
                seen << jobs.row(row).status;
        });
    }
};

} // namespace

// Most tests here write a shell script as the folder's vidmill, build a window over that folder,
// add rows, run them and compare what the rows, the bar, the log and the recorded outside effects
// show. The encoder object is declared before the fixture so that its temporary folder outlives
// the window using it. Slots ending in _data fill the table for the slot of the same name, which
// Qt Test then runs once per table row.
class TestBatchRun : public QObject
{
    Q_OBJECT
private slots:
    // The tools run from a copy of the program folder that no other test reaches.
    void initTestCase() { QVERIFY(programfolder::useOwn()); }
    // What the poll makes of the encoder's output, job of the given length.
    void poll_data()
    {
        // The statuses start with converting(0), which a row shows before its encoder has said
        // anything. The bar values are those of valueChanged, which is silent when the value stays
        // the same, so an unchanged value leaves no entry.
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("length");
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<QList<int>>("barValues");
        // Builds a script that reports a time, pauses, prints the line with the end word and
        // lingers. The first pause keeps the progress and the end word apart, so the percentage is
        // seen on its own. The last one leaves the encoder running after its end word, which lets
        // poll() notice a row that ends too early. The %1 is filled in by arg() and never reaches
        // the shell.
        const auto progressThenEnd = [](const char *seconds) {
            return QStringLiteral("printf 'frame=  5 fps=0 q=2.0 size=  1kB time=%1 bitrate= 10.0kbits/s\\n'\n"
                                  "sleep 0.5\nprintf 'video:1kB global headers:0kB\\n'\nsleep 0.3")
                .arg(QLatin1String(seconds));
        };
        // 45 of 90 seconds is 50%. The bar counts seconds: 45 with the progress, 90 when the ended
        // job counts in full, and 0 once the run is over.
        QTest::newRow("45.00 of 90 s") << progressThenEnd("45.00") << QStringLiteral("00:01:30")
                                       << Statuses{JobStatus::converting(0), JobStatus::converting(50), JobStatus::done()}
                                       << QList<int>{45, 90, 0};
        // 1 of 8 seconds is 12.5%, which goes down to the even 12. The next row is its
        // counterpart: 3 of 8 is 37.5%, which goes up to the even 38. Rounding halves up would
        // give 13 here, and cutting off would give 37 there.
        QTest::newRow("1 of 8 s rounds half to even") << progressThenEnd("1.00") << QStringLiteral("00:00:08")
                                                      << Statuses{JobStatus::converting(0), JobStatus::converting(12), JobStatus::done()}
                                                      << QList<int>{1, 8, 0};
        QTest::newRow("3 of 8 s") << progressThenEnd("3.00") << QStringLiteral("00:00:08")
                                  << Statuses{JobStatus::converting(0), JobStatus::converting(38), JobStatus::done()}
                                  << QList<int>{3, 8, 0};
        QTest::newRow("10 of 90 s") << progressThenEnd("10.00") << QStringLiteral("00:01:30")
                                    << Statuses{JobStatus::converting(0), JobStatus::converting(11), JobStatus::done()}
                                    << QList<int>{10, 90, 0};
        // 10 of 10 seconds would be 100%, but the status is held at 99 while the encoder may still
        // be writing. The bar already stands at 10, so the job's end changes nothing and 0 comes
        // next.
        QTest::newRow("the whole length reads 99% until the end word") << progressThenEnd("10.00") << QStringLiteral("00:00:10")
                                                                       << Statuses{JobStatus::converting(0), JobStatus::converting(99), JobStatus::done()}
                                                                       << QList<int>{10, 0};
        // 12 seconds of a 10 second job count as 10, so the bar does not run past the job's share.
        QTest::newRow("past the length reads 99% until the end word") << progressThenEnd("12.00") << QStringLiteral("00:00:10")
                                                                      << Statuses{JobStatus::converting(0), JobStatus::converting(99), JobStatus::done()}
                                                                      << QList<int>{10, 0};
        // A time with no bitrate after it gives no percentage: the row stays at 0% and the bar
        // goes straight to the job's 8 seconds at its end. The unreadable number in the next row
        // has the same result.
        QTest::newRow("time without bitrate") << QStringLiteral("printf 'time=3.00 \\n'\nsleep 0.5\nprintf 'global\\n'")
                                              << QStringLiteral("00:00:08")
                                              << Statuses{JobStatus::converting(0), JobStatus::done()} << QList<int>{8, 0};
        QTest::newRow("progress not a number") << QStringLiteral("printf 'time=ab.cd bitrate=\\n'\nsleep 0.5\nprintf 'global\\n'")
                                               << QStringLiteral("00:00:08")
                                               << Statuses{JobStatus::converting(0), JobStatus::done()} << QList<int>{8, 0};
        // Without a usable length there are no seconds to count, so the bar never changes and no
        // percentage appears. The end word must still be found, and the zero length below must not
        // lead to a division by zero.
        QTest::newRow("unknown length still ends") << progressThenEnd("3.00") << QStringLiteral("--:--:--")
                                                   << Statuses{JobStatus::converting(0), JobStatus::done()} << QList<int>{};
        QTest::newRow("zero length still ends") << progressThenEnd("3.00") << QStringLiteral("00:00:00")
                                                << Statuses{JobStatus::converting(0), JobStatus::done()} << QList<int>{};
        // The exec makes sleep take over the shell's process, so the pid the run knows is the one
        // that lingers. Ending it then leaves no child behind. The failed job still counts its
        // full 8 seconds on the bar.
        QTest::newRow("error word") << QStringLiteral("printf 'time=1.00 bitrate=\\n'\nsleep 0.5\nprintf 'Could not write header\\n'\nexec sleep 30")
                                    << QStringLiteral("00:00:08")
                                    << Statuses{JobStatus::converting(0), JobStatus::converting(12), failed} << QList<int>{1, 8, 0};
        // The error word wins although the end word stands before it on the same line.
        QTest::newRow("end and error word together") << QStringLiteral("printf 'global Error\\n'\nexec sleep 30") << QStringLiteral("00:00:08")
                                                     << Statuses{JobStatus::converting(0), failed} << QList<int>{8, 0};
        // The first output stops at "Err" with no line end, and the rest comes half a second
        // later. The word is found only if the unfinished text is kept and joined with what
        // follows.
        QTest::newRow("error word split over two polls")
            << QStringLiteral("printf 'time=1.00 bitrate=\\nErr'\nsleep 0.5\nprintf 'or: broken\\n'\nexec sleep 30")
            << QStringLiteral("00:00:08") << Statuses{JobStatus::converting(0), JobStatus::converting(12), failed} << QList<int>{1, 8, 0};
        QTest::newRow("end word split over two polls")
            << QStringLiteral("printf 'muxing glo'\nsleep 0.5\nprintf 'bal headers\\n'")
            << QStringLiteral("00:00:08") << Statuses{JobStatus::converting(0), JobStatus::done()} << QList<int>{8, 0};
        // The script ends with exit code 0 and still fails, because no end word was printed.
        // Together with the rows below this fixes the rule for done: the end word was seen, no
        // error word was seen, and the process exited normally with code 0.
        QTest::newRow("exit without a word") << QStringLiteral("printf 'time=1.00 bitrate=\\n'\nsleep 0.3")
                                             << QStringLiteral("00:00:08")
                                             << Statuses{JobStatus::converting(0), JobStatus::converting(12), failed} << QList<int>{1, 8, 0};
        QTest::newRow("exit in silence") << QStringLiteral("exit 0") << QStringLiteral("00:00:08")
                                         << Statuses{JobStatus::converting(0), failed} << QList<int>{8, 0};
        QTest::newRow("end word, then a failing exit") << QStringLiteral("printf 'global\\n'\nexit 1") << QStringLiteral("00:00:08")
                                                       << Statuses{JobStatus::converting(0), failed} << QList<int>{8, 0};
        // In the script $$ is the shell's own pid, so the encoder dies by a signal and has no exit
        // code of its own to report.
        QTest::newRow("end word, then killed") << QStringLiteral("printf 'global\\n'\nkill -9 $$") << QStringLiteral("00:00:08")
                                               << Statuses{JobStatus::converting(0), failed} << QList<int>{8, 0};
    }
    // Runs one job with the row's script and compares the full course of its status and of the
    // bar, not just the final state.
    void poll()
    {
        QFETCH(QString, script);
        QFETCH(QString, length);
        QFETCH(Statuses, statuses);
        QFETCH(QList<int>, barValues);
        ScriptedEncoder encoder(script);
        ConvertFixture f(encoder.path());
        f.addJob(QStringLiteral("/in/clip.flv"), f.root.filePath(QStringLiteral("clip.mp4")), length);
        StatusHistory history(f.jobs(), 0);
        QList<int> bar;
        QObject::connect(ui(*f.form).ProgressBar1, &QProgressBar::valueChanged, f.form.get(), [&bar](int v) { bar << v; });
        qint64 pid = 0;
        bool runningAtItsEnd = false;
        // The pid is taken at the first change that finds an encoder listed, because the list is
        // empty again after the run. When the row turns done or failed the process must already be
        // gone, and that can be seen only at this very moment, so the result is kept in a flag for
        // the check below.
        QObject::connect(&f.jobs(), &JobListModel::dataChanged, f.form.get(), [&] {
            if (!pid)
                pid = f.run().encoderPids().value(0);
            const JobStatus now = f.status(0);
            if ((now == JobStatus::done() || now == failed) && platform::processRuns(pid))
                runningAtItsEnd = true;
        });

        // The comparisons below read final values, so they depend on the run being over when this
        // returns.
        QVERIFY(convertAll(*f.form));

        QCOMPARE(history.seen, statuses);
        QCOMPARE(bar, barValues);
        // A job ends when its encoder has exited, whatever it said before; one
        // that lingers after an error word is ended.
        QVERIFY(pid > 0);
        QVERIFY2(!runningAtItsEnd, "the row ended while its encoder still ran");
        QVERIFY(!f.run().converting());
        QVERIFY(f.run().encoderPids().isEmpty());
        QVERIFY(ui(*f.form).startButton->isEnabled());
        QVERIFY(ui(*f.form).delBtn->isEnabled());
        // isHidden tells the state of the edit itself; isVisible would be false here in any case,
        // because the window is not shown.
        QVERIFY(!ui(*f.form).progressEdit->isHidden());
        // The shutdown and sleep lock was held for the job and let go after it.
        QTRY_COMPARE(f.power->calls, (QStringList{QStringLiteral("inhibit"), QStringLiteral("release")}));
    }

    // The log takes the encoder's whole lines, each named by its source.
    void logFeed()
    {
        // The second line arrives in two parts and ends in a carriage return and a line feed. The
        // log must hold back "half" until its line is complete and drop the carriage return.
        ScriptedEncoder encoder(QStringLiteral("printf 'first line\\nhalf'\nsleep 0.5\nprintf ' more\\r\\nglobal\\n'"));
        ConvertFixture f(encoder.path());
        f.addJob(QStringLiteral("/in/clip.flv"), f.root.filePath(QStringLiteral("clip.mp4")), QStringLiteral("00:00:08"));
        const QString before = f.form->logFrm()->text();
        QVERIFY(convertAll(*f.form));
        // The job's command line comes first, on a line of its own.
        const QString log = f.form->logFrm()->text();
        QVERIFY2(log.startsWith(before + QStringLiteral("[clip.flv] vidmill ")), qPrintable(log));
        // Counts the line ends that were there before to find where the new text starts. With an
        // empty log the count is 0, field 0 is the command line, and the encoder's own lines run
        // from field 1 to the end.
        QCOMPARE(log.section(QLatin1Char('\n'), before.count(QLatin1Char('\n')) + 1),
                 QStringLiteral("[clip.flv] first line\n[clip.flv] half more\n[clip.flv] global"));
        // The caret has to end up behind the last line with nothing selected, so that the user's
        // next key or copy does not act on a leftover selection.
        QTextCursor caret = f.form->logFrm()->memo()->textCursor();
        QVERIFY(caret.atEnd());
        QVERIFY(!caret.hasSelection());
    }

    // The encoder gets the job's command line word for word.
    void commandLineReachesTheEncoder()
    {
        // Writes the arguments it got, one to a line, into a file beside the script. The quoted
        // "$@" keeps a word with spaces whole, so a source split on the way would show up as
        // several lines.
        ScriptedEncoder encoder(QStringLiteral("for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\nprintf 'global\\n'"));
        ConvertFixture f(encoder.path());
        // The spaces and the double quotes in the name are the point: both need quoting on a
        // command line and must arrive as part of one word.
        const QString source = f.root.filePath(QStringLiteral("my clip \"1\".flv"));
        f.addJob(source, f.root.filePath(QStringLiteral("out.mp4")), QStringLiteral("00:00:08"));
        QVERIFY(convertAll(*f.form));
        QFile args(encoder.dir.filePath(QStringLiteral("args")));
        QVERIFY(args.open(QIODevice::ReadOnly));
        const QStringList words = QString::fromUtf8(args.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(words.mid(0, 4), (QStringList{QStringLiteral(QEROMUX_TOOL_MARKER), QStringLiteral("-y"), QStringLiteral("-i"), source}));
        QCOMPARE(words.last(), f.root.filePath(QStringLiteral("out.mp4")));
        QCOMPARE(f.status(0), JobStatus::done());
    }

    // A failed encoder that goes on printing does not end the next job.
    void eachJobReadsItsOwnEncoder()
    {
        // The script picks its part by the file name found in its joined arguments. The bad
        // encoder reports its error at once and prints both an error and the end word 0.4 seconds
        // later, while the good one is still in its first second of silence.
        ScriptedEncoder encoder(QStringLiteral(
            "case \"$*\" in\n"
            "*bad*) printf 'Error: broken\\n'; sleep 0.4; printf 'Error: still broken\\nglobal\\n'; exec sleep 2;;\n"
            "*) sleep 1; printf 'time=4.00 bitrate=\\n'; sleep 0.4; printf 'global\\n';;\n"
            "esac"));
        ConvertFixture f(encoder.path());
        f.addJob(QStringLiteral("/in/bad.flv"), f.root.filePath(QStringLiteral("bad.mp4")), QStringLiteral("00:00:08"));
        f.addJob(QStringLiteral("/in/good.flv"), f.root.filePath(QStringLiteral("good.mp4")), QStringLiteral("00:00:08"));
        // Both rows run together under the fixture's limit of two. If the first encoder's late
        // words were read for this row, it would end before reaching 4 of 8 seconds, and the 50
        // would be missing.
        StatusHistory second(f.jobs(), 1);
        QVERIFY(convertAll(*f.form));
        QCOMPARE(f.status(0), failed);
        QCOMPARE(second.seen, (Statuses{JobStatus::converting(0), JobStatus::converting(50), JobStatus::done()}));
    }

    // An encoder that cannot be started fails its row, and the tally says so.
    void encoderThatCannotStart()
    {
        ScriptedEncoder encoder{QString()};
        // Opening for writing empties the file but keeps its permissions, so it can still be
        // executed. The start then fails on the interpreter that does not exist and not on a
        // missing right.
        QFile broken(encoder.dir.filePath(QStringLiteral("vidmill")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("#!/nonexistent/interpreter\n");
        broken.close();
        ConvertFixture f(encoder.path());
        f.addJob(QStringLiteral("/in/a.flv"), f.root.filePath(QStringLiteral("a.mp4")), QStringLiteral("00:00:08"));
        // A row left at a percentage is not done, so the run takes it as well, which is why the
        // tally below counts two failures.
        f.addJob(QStringLiteral("/in/b.flv"), f.root.filePath(QStringLiteral("b.mp4")), QStringLiteral("00:00:08"), JobStatus::converting(37));
        ui(*f.form).pathdir->setText(f.root.path());
        ui(*f.form).afterDoneBox->setCurrentIndex(1);

        QVERIFY(convertAll(*f.form));

        QCOMPARE(f.status(0), failed);
        QCOMPARE(f.status(1), failed);
        QCOMPARE(f.run().tally().failed, 2);
        QCOMPARE(f.run().tally().converted, 0);
        QVERIFY(!f.run().converting());
        // With index 1 the output folder is opened after the run even though no row was converted.
        QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(f.root.path())});
        // Nothing runs, so closing asks nothing.
        f.form->closeBtnClick();
        QVERIFY(f.prompts.questions.isEmpty());
    }

    // The desktop notice at the end of a run: its counts, when it comes, and
    // its action opening the folder the run wrote into.
    void runNotice_data()
    {
        QTest::addColumn<int>("afterDone");
        QTest::addColumn<QStringList>("rows"); // source names; a name with "bad" fails
        QTest::addColumn<QStringList>("bodies");
        // The bad row fails, the good one is converted and the done one is left out of the run, so
        // the notice counts two of the three files.
        const QStringList mixed{QStringLiteral("bad"), QStringLiteral("good"), QStringLiteral("done")};
        QTest::newRow("No Action") << 0 << mixed << QStringList{QStringLiteral("1 file converted, 1 failed.")};
        QTest::newRow("Browse Output") << 1 << QStringList{QStringLiteral("one"), QStringLiteral("two")}
                                       << QStringList{QStringLiteral("2 files converted, 0 failed.")};
        QTest::newRow("Turn Off: the program ends, no notice") << 2 << mixed << QStringList();
        QTest::newRow("Stand By: no notice") << 4 << mixed << QStringList();
        // A list with nothing but finished rows gives the run no job, and then there is no notice
        // with zeros in it.
        QTest::newRow("nothing tried") << 0 << QStringList{QStringLiteral("done")} << QStringList();
    }
    // Compares the bodies as a whole list, so a second notice fails the test just as a missing one
    // does. A table row without bodies ends there, since it has no action to choose.
    void runNotice()
    {
        QFETCH(int, afterDone);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, bodies);
        ScriptedEncoder encoder(QStringLiteral("case \"$*\" in\n*bad*) printf 'Error: broken\\n';;\n*) printf 'global\\n';;\nesac"));
        ConvertFixture f(encoder.path());
        for (const QString &name : rows) {
            f.addJob(QStringLiteral("/in/%1.flv").arg(name), f.root.filePath(name + QStringLiteral(".mp4")), QStringLiteral("00:00:08"),
                     name == u"done" ? JobStatus::done() : JobStatus::ready());
        }
        ui(*f.form).pathdir->setText(f.root.path());
        ui(*f.form).afterDoneBox->setCurrentIndex(afterDone);

        QVERIFY(convertAll(*f.form));

        QStringList shown;
        for (const RecordingNotifier::Notice &notice : std::as_const(f.notifier->notices)) {
            QCOMPARE(notice.summary, QStringLiteral("Conversion finished"));
            QVERIFY(notice.actions.contains(QStringLiteral("open-folder")));
            shown << notice.body;
        }
        QCOMPARE(shown, bodies);
        if (bodies.isEmpty())
            return;
        // The destination box may change later; the action opens the run's folder.
        f.opened.clear();
        // Without this change the test could not tell the folder kept from the run from the one
        // now in the box. The earlier entries were cleared because Browse Output has already
        // opened the same folder once.
        ui(*f.form).pathdir->setText(QStringLiteral("/elsewhere"));
        f.notifier->invoke(QStringLiteral("open-folder"));
        QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(f.root.path())});
    }

    // Closing the window while a job converts: the encoder ends, no further job
    // starts and the action after the run does not happen.
    void closingDuringARun_data()
    {
        QTest::addColumn<bool>("byCloseButton");
        QTest::newRow("close button, Yes") << true;
        QTest::newRow("window closed otherwise") << false;
    }
    // Closes the window from inside a running job by one of two ways. Both must end the encoder
    // and clear its leftovers, but only the close button asks first.
    void closingDuringARun()
    {
        QFETCH(bool, byCloseButton);
        // An encoder deaf to TERM that leaves an unfinished output under vidmill's name.
        ScriptedEncoder encoder(QStringLiteral("out=\"$(eval echo \\${$#})\"\n"
                                               "printf x > \"$(dirname \"$out\")/.vidmill-$$-$(basename \"$out\")\"\n"
                                               "trap '' TERM\nprintf 'time=1.00 bitrate=\\n'\nexec sleep 30"));
        // The script writes its leftover before it reports a time, so the file exists once the row
        // shows 12%. A signal that is ignored stays ignored across exec, which makes the sleep
        // deaf to TERM too, and $$ in the file name remains the pid of that sleep.
        ConvertFixture f(encoder.path());
        // With one encoder at a time the second row is still waiting when the window closes, which
        // shows that no further job starts.
        f.encoders = 1;
        const QString out = f.root.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        f.addJob(QStringLiteral("/in/a.flv"), out + QStringLiteral("/a.mp4"), QStringLiteral("00:00:08"));
        f.addJob(QStringLiteral("/in/b.flv"), out + QStringLiteral("/b.mp4"), QStringLiteral("00:00:08"));
        ui(*f.form).afterDoneBox->setCurrentIndex(2); // Turn Off
        f.prompts.answers << true;
        f.form->show();
        qint64 pid = 0;
        // Waits for 1 of 8 seconds, shown as 12%. A pid that is already set keeps the closing from
        // being started twice.
        QObject::connect(&f.jobs(), &JobListModel::dataChanged, f.form.get(), [&] {
            if (f.status(0) != JobStatus::converting(12) || pid)
                return;
            pid = f.run().encoderPids().value(0);
            // The zero timer puts the closing off until control is back in the event loop, so the
            // window is not closed from within the model's own signal.
            QTimer::singleShot(0, f.form.get(), [&] {
                if (byCloseButton)
                    f.form->closeBtnClick();
                else
                    f.form->close();
            });
        });
        f.form->startButtonClick();

        QTRY_VERIFY(pid > 0);
        QTRY_VERIFY(f.form->isHidden());
        QVERIFY(!f.run().converting());
        // The encoder ignores TERM, so it can be gone this early only by a harder kill: its own
        // sleep would last 30 seconds.
        QTRY_VERIFY(!platform::processRuns(pid));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{}); // nothing unfinished is left
        QCOMPARE(f.status(1), JobStatus::ready());
        QVERIFY(!f.power->calls.contains(QStringLiteral("powerOff")));
        QVERIFY(f.form->isHidden());
        // This name is merely recorded; that the process really ended is shown by the pid check
        // above.
        QVERIFY(f.killed.contains(QStringLiteral("vidmill.exe")));
        QCOMPARE(f.prompts.questions,
                 byCloseButton ? QStringList{QStringLiteral("The current conversion will fail if you exit Qeromux now.\r\n\r\nDo you want to continue?")}
                               : QStringList{});
    }

    // Answered No, the conversion goes on and the window stays.
    void closeAnsweredNo()
    {
        // The job stays at 12% for 0.8 seconds, which leaves room for the click after 300
        // milliseconds to fall within the run.
        ScriptedEncoder encoder(QStringLiteral("printf 'time=1.00 bitrate=\\n'\nsleep 0.8\nprintf 'global\\n'"));
        ConvertFixture f(encoder.path());
        f.addJob(QStringLiteral("/in/a.flv"), f.root.filePath(QStringLiteral("a.mp4")), QStringLiteral("00:00:08"));
        f.form->show();
        f.prompts.answers << false;
        QTimer::singleShot(300, f.form.get(), [&] { f.form->closeBtnClick(); });
        QVERIFY(convertAll(*f.form));
        QCOMPARE(f.prompts.questions.size(), 1);
        QCOMPARE(f.status(0), JobStatus::done());
        QVERIFY(f.form->isVisible());
        // After a No nothing may be ended by name either, not even as a record.
        QVERIFY(f.killed.isEmpty());
    }

    // Several jobs at once: each row ends on its own encoder's words or exit,
    // and a failure fails that job only.
    void parallelJobs_data()
    {
        QTest::addColumn<QStringList>("names"); // a source name picks the stand-in's behaviour
        QTest::addColumn<int>("encoders");
        QTest::addColumn<Statuses>("statuses");
        QTest::addColumn<int>("mostAtOnce");
        const JobStatus done = JobStatus::done();
        QTest::newRow("two at once") << QStringList{QStringLiteral("good1"), QStringLiteral("good2")} << 2
                                     << Statuses{done, done} << 2;
        QTest::newRow("failure by word") << QStringList{QStringLiteral("byword"), QStringLiteral("good")} << 2
                                         << Statuses{failed, done} << 2;
        QTest::newRow("failure by exit code") << QStringList{QStringLiteral("bycode"), QStringLiteral("good")} << 2
                                              << Statuses{failed, done} << 2;
        QTest::newRow("exit 0 without a word") << QStringList{QStringLiteral("bysilence"), QStringLiteral("good")} << 2
                                               << Statuses{failed, done} << 2;
        // Failures stand between good rows, so a slot freed by a failed job has to be filled again
        // just like one freed by a finished job.
        QTest::newRow("five rows two at a time")
            << QStringList{QStringLiteral("good1"), QStringLiteral("byword"), QStringLiteral("good2"), QStringLiteral("bycode"),
                           QStringLiteral("good3")}
            << 2 << Statuses{done, failed, done, failed, done} << 2;
        QTest::newRow("one at a time when set to 1")
            << QStringList{QStringLiteral("good1"), QStringLiteral("good2"), QStringLiteral("good3")} << 1
            << Statuses{done, done, done} << 1;
    }
    // Runs the named rows and watches the run's signals for how many encoders worked at once, in
    // which order jobs started and whether each one ended once.
    void parallelJobs()
    {
        QFETCH(QStringList, names);
        QFETCH(int, encoders);
        QFETCH(Statuses, statuses);
        QFETCH(int, mostAtOnce);
        // The shared 0.6 second pause makes the encoders overlap, without which two at once might
        // never be seen. After it the name picks the ending: an error word with a process that
        // lingers, exit code 3, a silent exit 0, or the normal end word.
        ScriptedEncoder encoder(QStringLiteral(
            "printf 'time=1.00 bitrate=\\n'\nsleep 0.6\n"
            "case \"$*\" in\n"
            "*byword*) printf 'Error: broken\\n'; exec sleep 5;;\n"
            "*bycode*) exit 3;;\n"
            "*bysilence*) exit 0;;\n"
            "*) printf 'video:1kB global headers:0kB\\n';;\n"
            "esac"));
        ConvertFixture f(encoder.path());
        f.encoders = encoders;
        for (const QString &name : std::as_const(names))
            f.addJob(QStringLiteral("/in/%1.flv").arg(name), f.root.filePath(name + QStringLiteral(".mp4")), QStringLiteral("00:00:08"));
        int most = 0;
        QList<int> started;
        QList<int> ended;
        // Keeps the largest number of pids ever announced. Comparing it for equality later proves
        // both that the limit was kept and that it was really used.
        QObject::connect(&f.run(), &BatchRun::encodersChanged, f.form.get(),
                         [&most](const QList<qint64> &pids) { most = qMax(most, int(pids.size())); });
        // A job's first progress is 0%, so this marks its start; the later report of 1 of 8
        // seconds is 12% and is passed over.
        QObject::connect(&f.run(), &BatchRun::jobProgress, f.form.get(), [&started](int row, int percent) {
            if (percent == 0)
                started << row;
        });
        QObject::connect(&f.run(), &BatchRun::jobEnded, f.form.get(), [&ended](int row, bool) { ended << row; });

        QVERIFY(convertAll(*f.form));

        Statuses shown;
        for (int i = 0; i < names.size(); ++i)
            shown << f.status(i);
        QCOMPARE(shown, statuses);
        QCOMPARE(most, mostAtOnce);
        QList<int> inOrder;
        for (int i = 0; i < names.size(); ++i)
            inOrder << i;
        QCOMPARE(started, inOrder); // jobs start in list order
        // Jobs running side by side may end in any order, so the rows are sorted first. The
        // comparison then shows that no row is missing and none ended twice.
        std::sort(ended.begin(), ended.end());
        QCOMPARE(ended, inOrder);
        // The table holds done and failed rows only, so the failed count is what remains after the
        // done ones: five names with three done leave two.
        QCOMPARE(f.run().tally().converted, int(statuses.count(JobStatus::done())));
        QCOMPARE(f.run().tally().failed, int(names.size() - statuses.count(JobStatus::done())));
    }

    // ProgressBar1 shows the seconds converted out of the seconds of all jobs of
    // the run; a finished row's seconds are not counted.
    void progressOfTheWholeList()
    {
        // Each encoder reports 2 seconds and then waits for a file named go beside the script. The
        // test can so look at the bar in a steady state for as long as it needs.
        ScriptedEncoder encoder(QStringLiteral(
            "printf 'time=2.00 bitrate=\\n'\n"
            "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n"
            "printf 'global\\n'"));
        ConvertFixture f(encoder.path());
        f.addJob(QStringLiteral("/in/a.flv"), f.root.filePath(QStringLiteral("a.mp4")), QStringLiteral("00:00:08"));
        f.addJob(QStringLiteral("/in/done.flv"), f.root.filePath(QStringLiteral("done.mp4")), QStringLiteral("00:01:00"),
                 JobStatus::done());
        f.addJob(QStringLiteral("/in/b.flv"), f.root.filePath(QStringLiteral("b.mp4")), QStringLiteral("00:00:04"));
        // The spy exists before the start, so the end of the run cannot slip past it.
        QSignalSpy ended(&f.run(), &BatchRun::finished);
        f.form->startButtonClick();
        // The same 2 seconds are 25% of the 8 second row and 50% of the 4 second row.
        QTRY_VERIFY(f.status(0) == JobStatus::converting(25) && f.status(2) == JobStatus::converting(50));
        // The maximum is 8 + 4 seconds; with the finished row's minute it would be 72. The value
        // is 2 + 2 seconds, one share from each running job.
        QCOMPARE(ui(*f.form).ProgressBar1->maximum(), 12);
        QCOMPARE(ui(*f.form).ProgressBar1->value(), 4);
        QVERIFY(f.run().converting());
        QFile go(encoder.dir.filePath(QStringLiteral("go")));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        // The event loop does not turn between writing the file and this call, so the signal comes
        // while wait() is listening, which is what wait() requires.
        QVERIFY(ended.wait(10000));
        QCOMPARE(f.status(0), JobStatus::done());
        QCOMPARE(f.status(2), JobStatus::done());
        QCOMPARE(ui(*f.form).ProgressBar1->value(), 0);
    }

    // START during a run asks to stop; Yes ends every running encoder, removes
    // what they left unfinished and sets their rows back to "ready".
    void stopDuringARun_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("finishing"); // the encoder completes its file when told to stop
        // The stand-in leaves an unfinished output under the name vidmill uses.
        const QString unfinished = QStringLiteral(
            "out=\"$(eval echo \\${$#})\"\n"
            "printf x > \"$(dirname \"$out\")/.vidmill-$$-$(basename \"$out\")\"\n"
            "printf 'time=1.00 bitrate=\\n'\n");
        // Since exec puts sleep in the shell's place, TERM reaches it directly and ends it at
        // once. The leftover file is then the run's to remove.
        QTest::newRow("Yes") << unfinished + QStringLiteral("exec sleep 30") << true << false;
        QTest::newRow("Yes, an encoder that ignores TERM is killed") << unfinished + QStringLiteral("trap '' TERM\nexec sleep 30")
                                                                     << true << false;
        // On TERM the script moves its unfinished file to the real output name, prints the end
        // word and exits with 0. A shell runs a trap only after its current command has returned,
        // so the loop sleeps in steps of 0.05 seconds; one long sleep would hold the trap back.
        QTest::newRow("Yes, an encoder that finishes within the grace keeps its file")
            << unfinished
                   + QStringLiteral("trap 'mv \"$(dirname \"$out\")/.vidmill-$$-$(basename \"$out\")\" \"$out\"; "
                                    "printf \"video:1kB global headers:0kB\\n\"; exit 0' TERM\n"
                                    "while :; do sleep 0.05; done")
            << true << true;
        QTest::newRow("No, the run goes on") << unfinished + QStringLiteral("sleep 1\nprintf 'global\\n'") << false << false;
    }
    // Starts three open rows and a finished one, presses START again while two encoders work, and
    // follows either answer to the end of the run.
    void stopDuringARun()
    {
        QFETCH(QString, script);
        QFETCH(bool, answer);
        QFETCH(bool, finishing);
        ScriptedEncoder encoder(script);
        ConvertFixture f(encoder.path());
        const QString out = f.root.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        for (const char *name : {"a", "b", "c"})
            f.addJob(QStringLiteral("/in/%1.flv").arg(QLatin1StringView(name)), out + QStringLiteral("/%1.mp4").arg(QLatin1StringView(name)),
                     QStringLiteral("00:00:08"));
        f.addJob(QStringLiteral("/in/d.flv"), out + QStringLiteral("/d.mp4"), QStringLiteral("00:00:08"), JobStatus::done());
        ui(*f.form).pathdir->setText(out);
        ui(*f.form).afterDoneBox->setCurrentIndex(1); // Browse Output
        QSignalSpy ended(&f.run(), &BatchRun::finished);
        f.form->startButtonClick();
        // Both rows must show 12% before the second click, so that two encoders are running and
        // the third row is still waiting.
        QTRY_VERIFY(f.status(0) == JobStatus::converting(12) && f.status(1) == JobStatus::converting(12));
        // Copied now because the run's own list is empty once it has ended, while the check after
        // the stop needs these pids.
        const QList<qint64> pids = f.run().encoderPids();
        QCOMPARE(pids.size(), 2);
        QTRY_COMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2);
        // The finished fourth row is not part of the count of three. QProgressBar replaces %p with
        // the percentage when it draws, so the format itself still holds the placeholder.
        QCOMPARE(ui(*f.form).ProgressBar1->format(), QStringLiteral("Converting: 0 of 3 done, 2 at work   %p%"));
        QCOMPARE(ui(*f.form).startButton->accessibleName(), QStringLiteral("Stop converting"));

        // The answer has to be in place before the click, since the question is put during the
        // click and is checked right after it.
        f.prompts.answers << answer;
        f.form->startButtonClick();
        QCOMPARE(f.prompts.questions, QStringList{QStringLiteral("Stop converting? The jobs not finished go back to ready.")});
        // wait() counts signals that arrive while it runs, so the end has to come from the event
        // loop and not from within the click.
        QVERIFY(ended.wait(15000));

        // After a No the third row gets its turn as well, and the folder is opened as after a run
        // that was never interrupted.
        if (!answer) {
            QCOMPARE(f.status(0), JobStatus::done());
            QCOMPARE(f.status(2), JobStatus::done());
            QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(out)});
            return;
        }
        for (const qint64 pid : pids)
            QVERIFY(!platform::processRuns(pid));
        // What counts is how the encoder ended, not that it was told to stop: one that finished
        // its file properly leaves a done row and keeps the output.
        const JobStatus stopped = finishing ? JobStatus::done() : JobStatus::ready();
        const QStringList kept = finishing ? QStringList{QStringLiteral("a.mp4"), QStringLiteral("b.mp4")} : QStringList{};
        // Hidden files are listed too, because a leftover's name starts with a dot and would
        // otherwise go unnoticed.
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), kept);
        QCOMPARE(f.status(0), stopped);
        QCOMPARE(f.status(1), stopped);
        QCOMPARE(f.run().tally().converted, finishing ? 2 : 0);
        QCOMPARE(f.status(2), JobStatus::ready()); // never started
        QCOMPARE(f.status(3), JobStatus::done());
        QVERIFY(!f.run().converting());
        QVERIFY(f.run().encoderPids().isEmpty());
        // A stopped run does nothing after it.
        QVERIFY(f.opened.isEmpty());
        QVERIFY(f.notifier->notices.isEmpty());
        QVERIFY(ui(*f.form).delBtn->isEnabled());
        // Of the three jobs in the run, two finished ones leave one, and none finished leaves
        // three. The row that was done beforehand is in neither number.
        QCOMPARE(ui(*f.form).progressEdit->text(),
                 finishing ? QStringLiteral("Stopped: 2 converted, 1 left") : QStringLiteral("Stopped: 0 converted, 3 left"));
        QCOMPARE(ui(*f.form).startButton->accessibleName(), QStringLiteral("Start converting"));
        QTRY_VERIFY(!f.power->isInhibited());
    }

    // Three jobs through the real vidmill, with a finished row in between.
    void realRun()
    {
        const QString appDir = QString::fromLocal8Bit(qgetenv("QEROMUX_APP_DIR"));
        // Checked first, so that a wrong program folder is reported here and not as a row of
        // failed conversions.
        QVERIFY(QFileInfo(appDir + QStringLiteral("/vidmill")).isExecutable());
        ConvertFixture f;
        const QString first = f.root.filePath(QStringLiteral("first.flv"));
        const QString second = f.root.filePath(QStringLiteral("second clip.flv"));
        QVERIFY(testclips::make(first, testclips::Kind::FlashVideo, 2, QStringLiteral("160x120")));
        QVERIFY(testclips::make(second, testclips::Kind::FlashVideo, 3, QStringLiteral("160x120")));
        const QString broken = f.root.filePath(QStringLiteral("broken.flv"));
        {
            // Plain text under a video name makes the real encoder fail, which tests the failure
            // words it really prints.
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("this is no video\n");
        }
        const QString out = f.root.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        {
            QFile taken(out + QStringLiteral("/first.mp4")); // makes the first output "first-1.mp4"
            QVERIFY(taken.open(QIODevice::WriteOnly));
        }
        // The finished row sits between open ones and has a destination of its own, so both a
        // status change on row 1 and a file done.mp4 would betray that it was run again.
        f.addJob(first, out + QStringLiteral("/first.mp4"), QStringLiteral("00:00:02"));
        f.addJob(second, out + QStringLiteral("/done.mp4"), QStringLiteral("00:00:03"), JobStatus::done());
        f.addJob(broken, out + QStringLiteral("/broken.mp4"), QStringLiteral("00:00:02"));
        f.addJob(second, out + QStringLiteral("/second.mp4"), QStringLiteral("00:00:03"));
        ui(*f.form).pathdir->setText(out);
        ui(*f.form).afterDoneBox->setCurrentIndex(1);

        const QImage running(appDir + QStringLiteral("/skin/start-e.bmp"));
        const QImage idle(appDir + QStringLiteral("/skin/start-a.bmp"));
        QVERIFY(!running.isNull() && !idle.isNull());
        // The looks and buttons of a running window can be seen only from within the run. They are
        // noted in flags there, because a QVERIFY inside the lambda would leave just the lambda
        // and not the test.
        bool sawRunningLook = false;
        bool sawControlsDisabled = false;
        bool added = false;
        bool startedDone = false;
        QObject::connect(&f.jobs(), &JobListModel::dataChanged, f.form.get(), [&](const QModelIndex &at) {
            if (at.row() == 1)
                startedDone = true;
            // The flag is set before the row is added, so a change signalled by the adding cannot
            // add another one.
            if (f.status(0) == JobStatus::converting(0) && !added) {
                added = true;
                f.addJob(first, out + QStringLiteral("/late.mp4"), QStringLiteral("00:00:02"));
                // Comparing images also compares their formats, so both sides are brought to RGB32
                // and only the visible colours decide.
                sawRunningLook = ui(*f.form).startButton->looks().normal.toImage().convertToFormat(QImage::Format_RGB32)
                              == running.convertToFormat(QImage::Format_RGB32);
                // START stays pressable while converting: it offers to stop.
                sawControlsDisabled = ui(*f.form).startButton->isEnabled() && !ui(*f.form).delBtn->isEnabled()
                                   && !ui(*f.form).clearBtn->isEnabled() && ui(*f.form).progressEdit->isHidden();
            }
        });

        QVERIFY(convertAll(*f.form));

        QCOMPARE(f.status(0), JobStatus::done());
        // The name was already taken, so the run chose a free one and wrote it back to the record;
        // the list's destination cell has to show the same name.
        QCOMPARE(f.jobs().record(0).destPath, out + QStringLiteral("/first-1.mp4"));
        QCOMPARE(f.jobs().index(0, JobListModel::DestinationColumn).data().toString(), QStringLiteral("first-1.mp4"));
        // The size tells a real video from an empty or barely begun file.
        QVERIFY(QFileInfo(out + QStringLiteral("/first-1.mp4")).size() > 1000);
        QVERIFY(!startedDone);
        QVERIFY(!QFileInfo::exists(out + QStringLiteral("/done.mp4")));
        QCOMPARE(f.status(2), failed);
        QCOMPARE(f.status(3), JobStatus::done());
        QVERIFY(QFileInfo(out + QStringLiteral("/second.mp4")).size() > 1000);
        // The run worked through the rows it had at its start, so the late one waits for the next
        // run.
        QCOMPARE(f.status(4), JobStatus::ready()); // added during the run
        QVERIFY(sawRunningLook);
        QVERIFY(sawControlsDisabled);
        // After the run the button's disabled look is the start-a picture again.
        QCOMPARE(ui(*f.form).startButton->looks().disabled.toImage().convertToFormat(QImage::Format_RGB32),
                 idle.convertToFormat(QImage::Format_RGB32));
        // These words come from the real vidmill, so this also shows that the end and error words
        // of the scripts above match what it prints.
        QVERIFY(f.form->logFrm()->text().contains(QStringLiteral("global headers")));
        QVERIFY(f.form->logFrm()->text().contains(QStringLiteral("Error")));
        QCOMPARE(f.opened, QList<QUrl>{QUrl::fromLocalFile(out)});
        QVERIFY(!f.run().converting());
    }
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TestBatchRun)
#include "tst_batchrun.moc"
