// The job list's journal: its text, the restore rules after a crash, the keeper
// that writes it on every change, and the offer at start. No window is needed.

#include "jobs/jobjournal.h"
#include "jobs/journalrestore.h"
#include "jobs/joblistcontroller.h"
#include "tests/app/formfixture.h"
#include "tests/common/jobstatuses.h"
#include "tests/convert/samplejob.h"
#include "convert/statusline.h"
#include "tools/encoderwords.h"

#include <QtTest>

using namespace qeromux;

namespace {

JobRow sampleRow(const QString &source, const QString &dest, JobStatus status)
{
    JobRow row;
    row.caption = QFileInfo(source).fileName();
    row.fileSize = QStringLiteral("1.25 MB");
    row.duration = QStringLiteral("00:01:30");
    row.destination = QFileInfo(dest).fileName();
    row.status = status;
    row.record = sampleJob(source, dest, QStringLiteral("00:01:30"));
    return row;
}

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
}

Statuses statuses(const std::vector<JobRow> &rows)
{
    Statuses list;
    for (const JobRow &row : rows)
        list << row.status;
    return list;
}

Statuses journalStatuses(const QString &path)
{
    return statuses(readJournal(fileText(path)).rows);
}

} // namespace

class TestJobJournal : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    QString touch(const QString &name)
    {
        const QString path = m_dir.filePath(name);
        writeFile(path, "x");
        return path;
    }

private slots:
    // Every cell and every field comes back as it was, odd texts included.
    void textRoundTrip()
    {
        JobListModel jobs;
        JobRow first = sampleRow(QStringLiteral("/in/Tänze \"live\" \\ 1.flv"), QStringLiteral("/out/Tänze.mp4"), JobStatus::failed());
        first.record.startTime = QStringLiteral("00:00:05");
        first.record.selLength = QStringLiteral("00:00:40");
        first.record.zoomMode = 3;
        first.record.cropTop = QStringLiteral("12");
        first.record.cropRight = QStringLiteral("8");
        first.record.volume = 400;
        first.record.srcWidth = -1;
        first.record.audioStream = 2;
        first.record.subtitleStream = 4;
        first.record.subtitleFile = QStringLiteral("/in/Tänze \"live\" \\ 1.srt");
        first.written = QStringLiteral("/out/Tänze \"-1\".mp4");
        jobs.append(first);
        // A path may be far longer than a name.
        jobs.append(sampleRow(QStringLiteral("/in/b.flv"), QStringLiteral("/out/%1/b.mp4").arg(QString(300, u'd')), JobStatus::done()));

        const JournalRead read = readJournal(journalText(jobs));
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.rows.size(), size_t(2));
        for (int i = 0; i < 2; ++i) {
            const JobRow &a = jobs.row(i);
            const JobRow &b = read.rows.at(size_t(i));
            QCOMPARE(b.caption, a.caption);
            QCOMPARE(b.fileSize, a.fileSize);
            QCOMPARE(b.duration, a.duration);
            QCOMPARE(b.destination, a.destination);
            QCOMPARE(b.status, a.status);
            QCOMPARE(b.written, a.written);
            // The journal of the read rows is the journal of the originals: every field came back.
            JobListModel again;
            again.append(b);
            JobListModel original;
            original.append(a);
            QCOMPARE(journalText(again), journalText(original));
        }
    }

    // A journal written before jobs had a size rule, a sound track or subtitles reads
    // as the jobs were: the zoom modes, the default track, nothing burnt in.
    void olderJournalReads()
    {
        JobListModel jobs;
        JobRow row = sampleRow(QStringLiteral("/in/a.mkv"), QStringLiteral("/out/a.mp4"), JobStatus::ready());
        row.record.audioStream = 3;
        row.record.subtitleStream = 5;
        row.record.subtitleFile = QStringLiteral("/in/a.srt");
        row.record.sizeRule = QStringLiteral("Fit");
        jobs.append(row);
        QByteArray text = journalText(jobs);
        for (const QByteArray field : {"sizeRule\":\"Fit\"", "audioStream\":3", "subtitleStream\":5", "subtitleFile\":\"/in/a.srt\""}) {
            QVERIFY2(text.contains(",\"" + field), field);
            text.replace(",\"" + field, "");
        }
        const JournalRead read = readJournal(text);
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.rows.size(), size_t(1));
        const TStartRecord &job = read.rows.front().record;
        QCOMPARE(job.sizeRule.text(), QString());
        QCOMPARE(job.audioStream, -1);
        QCOMPARE(job.subtitleStream, -1);
        QCOMPARE(job.subtitleFile, QString());
    }

    // The status is kept as the text the list shows, which earlier copies of the
    // program wrote and read: a journal of theirs reads, odd texts included.
    void statusTexts_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<bool>("writtenSo"); // the text is the one written for the status
        QTest::newRow("ready") << QByteArray("ready") << JobStatus::ready() << true;
        QTest::newRow("started") << QByteArray("0%") << JobStatus::converting(0) << true;
        QTest::newRow("converting") << QByteArray("37%") << JobStatus::converting(37) << true;
        QTest::newRow("done") << QByteArray("100%") << JobStatus::done() << true;
        QTest::newRow("failed") << QByteArray(" -  -  -  ") << JobStatus::failed() << true;
        QTest::newRow("percentage past the end, uncapped") << QByteArray("120%") << JobStatus::converting(99) << false;
        QTest::newRow("garbage") << QByteArray("w\u00e4chst") << JobStatus::ready() << false;
    }
    void statusTexts()
    {
        QFETCH(QByteArray, text);
        QFETCH(JobStatus, status);
        QFETCH(bool, writtenSo);
        JobListModel jobs;
        jobs.append(sampleRow(QStringLiteral("/in/a.flv"), QStringLiteral("/out/a.mp4"), JobStatus::ready()));
        const QByteArray journal = QByteArray(journalText(jobs)).replace("\"status\":\"ready\"", "\"status\":\"" + text + '"');
        const JournalRead read = readJournal(journal);
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.rows.at(0).status, status);
        jobs.setStatus(0, status);
        QCOMPARE(journalText(jobs) == journal, writtenSo);
    }

    // A damaged or foreign text gives no rows and says why.
    void unreadable_data()
    {
        QTest::addColumn<QByteArray>("text");
        JobListModel jobs;
        for (int i = 0; i < 3; ++i)
            jobs.append(sampleRow(QStringLiteral("/in/%1.flv").arg(i), QStringLiteral("/out/%1.mp4").arg(i), JobStatus::ready()));
        const QByteArray good = journalText(jobs);
        QTest::newRow("truncated") << good.left(good.size() / 2);
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x00\x01\x02garbage", 10);
        QTest::newRow("foreign json") << QByteArray(R"({"format":"something else","version":1,"jobs":[]})");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("newer version") << QByteArray(good).replace("\"version\":1", "\"version\":7");
        QTest::newRow("field missing") << QByteArray(good).replace("\"cropTop\"", "\"cropTip\"");
        QTest::newRow("number as text") << QByteArray(good).replace("\"volume\":100", "\"volume\":\"100\"");
        QTest::newRow("text as number") << QByteArray(good).replace("\"status\":\"ready\"", "\"status\":5");
        QTest::newRow("fraction for a number") << QByteArray(good).replace("\"zoomMode\":1", "\"zoomMode\":1.5");
    }
    void unreadable()
    {
        QFETCH(QByteArray, text);
        const JournalRead read = readJournal(text);
        QVERIFY(!read.problem.isEmpty());
        QVERIFY(read.rows.empty());
    }

    // Which rows come back and with which status. A converting row is finished
    // only by the file its encoder reported: a file under the name it asked for
    // may be someone else's (its encoder then took the "-1" name).
    void restoreRules_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<bool>("sourceThere");
        QTest::addColumn<bool>("outputThere");
        QTest::addColumn<bool>("reported"); // its encoder reported the output complete
        QTest::addColumn<Statuses>("restored"); // empty: left out
        const Statuses ready{JobStatus::ready()};
        const Statuses done{JobStatus::done()};
        QTest::newRow("ready stays ready") << JobStatus::ready() << true << true << false << ready;
        QTest::newRow("finished stays finished") << JobStatus::done() << true << false << false << done;
        QTest::newRow("failed stays failed") << JobStatus::failed() << true << false << false << Statuses{JobStatus::failed()};
        QTest::newRow("reported, output there") << JobStatus::converting(99) << true << true << true << done;
        QTest::newRow("reported, output gone since") << JobStatus::converting(99) << true << false << true << ready;
        QTest::newRow("started, a foreign file under its name") << JobStatus::converting(0) << true << true << false << ready;
        QTest::newRow("half way, a foreign file under its name") << JobStatus::converting(37) << true << true << false << ready;
        QTest::newRow("half way, no output") << JobStatus::converting(37) << true << false << false << ready;
        QTest::newRow("source gone") << JobStatus::ready() << false << false << false << Statuses();
        QTest::newRow("source gone while converting") << JobStatus::converting(37) << false << true << true << Statuses();
    }
    void restoreRules()
    {
        QFETCH(JobStatus, status);
        QFETCH(bool, sourceThere);
        QFETCH(bool, outputThere);
        QFETCH(bool, reported);
        QFETCH(Statuses, restored);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("in.flv"));
        const QString asked = dir.filePath(QStringLiteral("in.mp4"));
        // A reported output stands under the name the encoder chose, which the row then holds.
        const QString output = reported ? dir.filePath(QStringLiteral("in-1.mp4")) : asked;
        if (sourceThere)
            writeFile(source, "source");
        if (outputThere)
            writeFile(output, "output");
        // What the dead copy's two encoders left half-written, and a file of another process.
        const QList<qint64> encoders{4242, 4343};
        for (const qint64 pid : {qint64(4242), qint64(4343), qint64(4444)})
            writeFile(encoderwords::unfinishedOutputName(output, pid), "part");
        JobRow row = sampleRow(source, output, status);
        if (reported)
            row.written = output;
        // Through the journal's text, as a restore reads it.
        JobListModel before;
        before.append(row);
        const JournalRead read = readJournal(journalText(before, encoders));
        QCOMPARE(read.problem, QString());
        QCOMPARE(read.rows.at(0).written, row.written);
        const RestoredJobs result = restoreJobs(read.rows, read.encoderPids);
        if (restored.isEmpty()) {
            QVERIFY(result.rows.empty());
            QCOMPARE(result.missingSources, QStringList{source});
        } else {
            QCOMPARE(statuses(result.rows), restored);
            QVERIFY(result.missingSources.isEmpty());
        }
        QCOMPARE(QFile::exists(output), outputThere); // a foreign file is never touched
        const bool backToReady = status.isConverting() && restored == Statuses{JobStatus::ready()};
        for (const qint64 pid : encoders)
            QCOMPARE(QFile::exists(encoderwords::unfinishedOutputName(output, pid)), !backToReady);
        QVERIFY(QFile::exists(encoderwords::unfinishedOutputName(output, 4444)));
        if (backToReady)
            QCOMPARE(result.rows.at(0).written, QString());
    }

    // The keeper writes every change of the list once control returns to the
    // event loop; a running job's percentage alone is not written.
    void keeperFollowsTheList()
    {
        QTemporaryDir dir;
        const QString path = journalPath(dir.path());
        JobListModel jobs;
        JobJournal journal(jobs);
        jobs.append(sampleRow(QStringLiteral("/in/a.flv"), QStringLiteral("/out/a.mp4"), JobStatus::ready()));
        QCoreApplication::processEvents();
        QVERIFY2(!QFile::exists(path), "nothing is written before the journal has its file");

        journal.keepIn(path);
        QCOMPARE(journalStatuses(path), Statuses{JobStatus::ready()});

        jobs.append(sampleRow(QStringLiteral("/in/b.flv"), QStringLiteral("/out/b.mp4"), JobStatus::ready()));
        jobs.append(sampleRow(QStringLiteral("/in/c.flv"), QStringLiteral("/out/c.mp4"), JobStatus::ready()));
        QTRY_COMPARE(journalStatuses(path).size(), 3);

        jobs.setStatus(1, JobStatus::converting(0));
        QTRY_COMPARE(journalStatuses(path).at(1), JobStatus::converting(0));
        jobs.setStatus(1, JobStatus::converting(37));
        QTest::qWait(50);
        QCOMPARE(journalStatuses(path).at(1), JobStatus::converting(0));
        jobs.setStatus(1, JobStatus::done());
        QTRY_COMPARE(journalStatuses(path).at(1), JobStatus::done());

        // An edit of a record in place.
        jobs.updateRecord(2, [](TStartRecord &record) { record.volume = 250; });
        QTRY_COMPARE(readJournal(fileText(path)).rows.at(2).record.volume, 250);

        jobs.moveJob(2, 0);
        QTRY_COMPARE(readJournal(fileText(path)).rows.at(0).caption, QStringLiteral("c.flv"));
        jobs.removeJob(1);
        QTRY_COMPARE(readJournal(fileText(path)).rows.size(), size_t(2));

        // A change waiting for the event loop is written at once by flush.
        jobs.setDestination(0, QStringLiteral("renamed.mp4"));
        journal.flush();
        QCOMPARE(readJournal(fileText(path)).rows.at(0).destination, QStringLiteral("renamed.mp4"));

        // An empty list has no journal.
        jobs.clear();
        QTRY_VERIFY(!QFile::exists(path));

        // A clean end removes the journal, and nothing is written after it.
        jobs.append(sampleRow(QStringLiteral("/in/d.flv"), QStringLiteral("/out/d.mp4"), JobStatus::ready()));
        QTRY_VERIFY(QFile::exists(path));
        journal.discard();
        QVERIFY(!QFile::exists(path));
        jobs.append(sampleRow(QStringLiteral("/in/e.flv"), QStringLiteral("/out/e.mp4"), JobStatus::ready()));
        QTest::qWait(50);
        QVERIFY(!QFile::exists(path));
    }

    // A journal that cannot be written is said once, not at every change, and
    // its recovery once.
    void writeFailureSaidOnce()
    {
        QTemporaryDir dir;
        JobListModel jobs;
        JobJournal journal(jobs);
        QStringList failures;
        connect(&journal, &JobJournal::writeFailed, this, [&failures](const QString &message) { failures << message; });
        jobs.append(sampleRow(QStringLiteral("/in/a.flv"), QStringLiteral("/out/a.mp4"), JobStatus::ready()));
        journal.keepIn(dir.filePath(QStringLiteral("no such folder/joblist.journal")));
        jobs.setStatus(0, JobStatus::converting(0));
        journal.flush();
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().contains(QLatin1StringView("no such folder")));
        QSignalSpy recovered(&journal, &JobJournal::writeRecovered);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("no such folder")));
        jobs.setStatus(0, JobStatus::done());
        journal.flush();
        QCOMPARE(recovered.size(), 1);
        QCOMPARE(failures.size(), 1);
    }

    // The offer at start, with the answers of a script and the rows put back
    // as an add would put them. Yes is the default answer; a list not restored
    // is kept beside the journal, and so is one that cannot be read, whose whole
    // job records are offered.
    void offerAtStart_data()
    {
        QTest::addColumn<QByteArray>("journal"); // empty: a list of four jobs, one source gone; "cut": that list cut short
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("question"); // %1: where the journal was kept; empty: none asked
        QTest::addColumn<Statuses>("restored"); // statuses of the rows put back
        QTest::addColumn<int>("logLines");
        QTest::addColumn<QList<qint64>>("ended"); // encoders ended
        QTest::addColumn<QString>("kept");        // the journal's text stands in this file, told to the user
        QTest::addColumn<int>("notices");         // boxes saying where, when the question did not
        const QString question = QStringLiteral("Qeromux did not close normally. Restore its 4 jobs?");
        const QString damaged = QStringLiteral("Qeromux did not close normally, and the job list it left is damaged. It is kept "
                                               "as %1. Restore the 3 jobs that can be read?");
        const QString old = QStringLiteral("joblist.journal.old");
        const QString aside = QStringLiteral("joblist.journal.damaged");
        QTest::newRow("yes") << QByteArray() << true << question
                             << Statuses{JobStatus::done(), JobStatus::ready(), JobStatus::ready()} << 1
                             << QList<qint64>{4242, 4343} << QString() << 0;
        QTest::newRow("no") << QByteArray() << false << question << Statuses() << 1 << QList<qint64>() << old << 1;
        QTest::newRow("cut, yes") << QByteArray("cut") << true << damaged << Statuses{JobStatus::done(), JobStatus::ready()} << 2
                                  << QList<qint64>{4242, 4343} << aside << 0;
        QTest::newRow("cut, no") << QByteArray("cut") << false << damaged << Statuses() << 1 << QList<qint64>() << aside << 0;
        QTest::newRow("cut in its first line") << QByteArray("{\"format\": \"Qeromux job list\", \"version\": 1, \"jobs\": [{\"capt")
                                               << true << QString() << Statuses() << 1 << QList<qint64>() << aside << 1;
        QTest::newRow("foreign") << QByteArray("[Desktop Entry]\nName=Something\n") << true << QString() << Statuses() << 1
                                 << QList<qint64>() << aside << 1;
        QTest::newRow("no jobs") << QByteArray(R"({"format": "Qeromux job list", "version": 1, "jobs": []})") << true
                                 << QString() << Statuses() << 0 << QList<qint64>() << QString() << 0;
    }
    void offerAtStart()
    {
        QFETCH(QByteArray, journal);
        QFETCH(bool, answer);
        QFETCH(QString, question);
        QFETCH(Statuses, restored);
        QFETCH(int, logLines);
        QFETCH(QList<qint64>, ended);
        QFETCH(QString, kept);
        QFETCH(int, notices);
        QTemporaryDir dir;
        const QString path = journalPath(dir.path());
        const QString gone = dir.filePath(QStringLiteral("gone.flv"));
        if (journal.isEmpty() || journal == "cut") {
            JobListModel before;
            const auto add = [&](const QString &name, JobStatus status) {
                const QString source = dir.filePath(name + QStringLiteral(".flv"));
                if (source != gone)
                    writeFile(source, "source");
                before.append(sampleRow(source, dir.filePath(name + QStringLiteral(".mp4")), status));
            };
            add(QStringLiteral("done"), JobStatus::done());
            add(QStringLiteral("gone"), JobStatus::ready());
            add(QStringLiteral("running"), JobStatus::converting(37)); // its output never appeared
            add(QStringLiteral("waiting"), JobStatus::ready());
            const QByteArray whole = journalText(before, {4242, 4343}); // two encoders were running
            // Cut in the middle of the last job: the three before it are whole.
            journal = journal == "cut" ? whole.left(whole.lastIndexOf("waiting")) : whole;
        }
        writeFile(path, journal);

        ScriptedPrompts prompts;
        prompts.answers << answer;
        QStringList log;
        QList<qint64> endedNow;
        JobListModel jobs;
        JobJournal keeper(jobs);
        JournalRestoreServices services;
        services.prompts = &prompts;
        services.log = [&log](const QString &text) { log << text; };
        services.endEncoder = [&endedNow](qint64 pid) { endedNow << pid; };
        services.appendRows = [&jobs](std::vector<JobRow> rows) {
            for (JobRow &row : rows)
                jobs.append(std::move(row));
        };
        restoreJobListAtStart(keeper, path, services);

        const QString keptPath = kept.isEmpty() ? QString() : dir.filePath(kept);
        QCOMPARE(prompts.questions, question.isEmpty() ? QStringList() : QStringList{question.arg(keptPath)});
        QCOMPARE(prompts.defaults, QList<DefaultAnswer>(prompts.questions.size(), DefaultAnswer::Yes));
        Statuses shown;
        for (int i = 0; i < jobs.count(); ++i)
            shown << jobs.row(i).status;
        QCOMPARE(shown, restored);
        QCOMPARE(log.size(), logLines);
        if (QTest::currentDataTag() == QByteArrayView("yes"))
            QVERIFY(log.first().contains(gone));
        QCOMPARE(endedNow, ended);
        QCOMPARE(prompts.notices.size(), notices);
        if (!prompts.notices.isEmpty())
            QVERIFY(prompts.notices.first().contains(keptPath));
        if (!kept.isEmpty())
            QCOMPARE(fileText(keptPath), journal);
        // The journal now holds this start's list: the restored rows, or none at all.
        QCOMPARE(keeper.path(), path);
        if (restored.isEmpty())
            QVERIFY(!QFile::exists(path));
        else
            QCOMPARE(journalStatuses(path), restored);
    }

    // A list not restored replaces an older one kept before it.
    void oneOldGeneration()
    {
        QTemporaryDir dir;
        const QString path = journalPath(dir.path());
        const QString source = dir.filePath(QStringLiteral("a.flv"));
        writeFile(source, "source");
        JobListModel before;
        before.append(sampleRow(source, dir.filePath(QStringLiteral("a.mp4")), JobStatus::ready()));
        writeFile(path, journalText(before));
        writeFile(oldJournalPath(path), "an older list");
        ScriptedPrompts prompts;
        JobListModel jobs;
        JobJournal keeper(jobs);
        JournalRestoreServices services;
        services.prompts = &prompts;
        services.log = [](const QString &) {};
        restoreJobListAtStart(keeper, path, services);
        QCOMPARE(fileText(oldJournalPath(path)), journalText(before));
    }

    // Through the main window: the rows come back as an add puts them (list
    // shown, job buttons enabled), and closing the window removes the journal.
    void windowRestoresAndCleanExitRemoves()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        const QString path = journalPath(f.userDir() + QStringLiteral("/profile"));
        JobListModel before;
        for (const char *name : {"a", "b"}) {
            const QString source = f.root.filePath(QLatin1StringView(name) + QStringLiteral(".flv"));
            writeFile(source, "source");
            before.append(sampleRow(source, f.root.filePath(QLatin1StringView(name) + QStringLiteral(".mp4")), JobStatus::ready()));
        }
        writeFile(path, journalText(before));
        f.prompts.answers << true;

        f.form->restoreJobList();

        QCOMPARE(f.prompts.questions, QStringList{QStringLiteral("Qeromux did not close normally. Restore its 2 jobs?")});
        QCOMPARE(f.form->jobs().count(), 2);
        QVERIFY(!ui(*f.form).listview->isHidden());
        QVERIFY(ui(*f.form).startButton->isEnabled());
        QVERIFY(ui(*f.form).trimBtn->isEnabled());
        QVERIFY(QFile::exists(path));
        f.form->close();
        QVERIFY(!QFile::exists(path));
    }

    // A journal that cannot be written (here a folder stands in its place, which
    // not even root can replace with a file): one box, however many changes fail,
    // and a warning in the status line until a write succeeds; the journal then
    // holds every job again, as a crash would find it.
    void unwritableJournalWarnsOnce()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        const QString path = journalPath(f.userDir() + QStringLiteral("/profile"));
        QVERIFY(QDir().mkpath(path + QStringLiteral("/in the way")));
        f.form->restoreJobList();
        const QLabel *status = ui(*f.form).progressEdit;
        const auto add = [&](const QString &name) {
            const QString source = f.root.filePath(name + QStringLiteral(".flv"));
            writeFile(source, "source");
            f.form->jobs().append(sampleRow(source, f.root.filePath(name + QStringLiteral(".mp4")), JobStatus::ready()));
            f.form->journal().flush();
        };
        add(QStringLiteral("a"));
        add(QStringLiteral("b"));
        QTRY_COMPARE(f.prompts.notices.size(), 1);
        QVERIFY(f.prompts.notices.first().contains(path));
        add(QStringLiteral("c"));
        QCoreApplication::processEvents();
        QCOMPARE(f.prompts.notices.size(), 1);
        QVERIFY2(status->text().startsWith(journalWarningText()), qPrintable(status->text()));
        QVERIFY(status->text().contains(QLatin1StringView("3 jobs, 3 ready")));

        QVERIFY(QDir(path).removeRecursively());
        add(QStringLiteral("d"));
        QCOMPARE(status->text(), QStringLiteral("4 jobs, 4 ready"));
        QCOMPARE(readJournal(fileText(path)).rows.size(), size_t(4));
        QCOMPARE(f.prompts.notices.size(), 1);
    }
};

QTEST_MAIN(TestJobJournal)
#include "tst_jobjournal.moc"
