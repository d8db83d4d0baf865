/*
 * Checks the rules behind the job list without a window: reading probe reports, naming outputs,
 * resolving folders, choosing the rows a change reaches, and the texts of status and edits. Many
 * tests are pairs, where a _data function fills a table and Qt Test runs the function of the same
 * name once for each row of it. The list tests append rows to a JobListModel, change them through
 * the model or the apply functions, and read rows, records and cells back. Signal spies are set up
 * after the rows are appended, so they count only the changes under test.
 */
#include "destination/destinationfolder.h"
#include "jobs/jobedits.h"
#include "jobs/joblistmodel.h"
#include "jobs/probe.h"
#include "tools/converterror.h"
#include "tests/common/jobstatuses.h"

#include <QSignalSpy>
#include <QtTest>

using namespace qeromux;
using namespace Qt::StringLiterals;

class TestJobCore : public QObject
{
    Q_OBJECT
private slots:
    void probeReport_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("rejected");
        // The fraction is cut, not rounded, and the blanks in front of 320 and 240 are accepted.
        QTest::newRow("classic report") << QStringLiteral("Input #0\n  Duration: 00:01:23.45, start: 0.000\nResolution:  320x 240\n")
                                        << QStringLiteral("00:01:23") << 320 << 240 << false;
        QTest::newRow("wide picture") << QStringLiteral("Duration: 01:02:03.00\nResolution: 1920x1080\n")
                                      << QStringLiteral("01:02:03") << 1920 << 1080 << false;
        // A report without a size is still accepted; width and height just stay 0.
        QTest::newRow("no resolution") << QStringLiteral("Duration: 00:00:10.00\n") << QStringLiteral("00:00:10") << 0 << 0 << false;
        // Only a wholly empty report passes without a duration. Other text that lacks one is
        // rejected, as the "no duration" row shows.
        QTest::newRow("empty report is accepted") << QString() << QStringLiteral("--:--:--") << 0 << 0 << false;
        // The text reads 00:00:00, yet the file is accepted because 0.04 seconds is more than
        // nothing. The test for zero must therefore look at the fraction and not at the shortened
        // text.
        QTest::newRow("one frame") << QStringLiteral("Duration: 00:00:00.04, start: 0.000000\nResolution:  320x 240\n")
                                   << QStringLiteral("00:00:00") << 320 << 240 << false;
        // Leading blanks and a Windows line end do not disturb the reading.
        QTest::newRow("a tenth of a second") << QStringLiteral("  Duration: 00:00:00.10, start: 0.000000\r\n")
                                             << QStringLiteral("00:00:00") << 0 << 0 << false;
        // A length of exactly zero rejects the file. The size is then not taken over, so 0 by 0 is
        // expected although the report names 320x 240.
        QTest::newRow("length zero") << QStringLiteral("Duration: 00:00:00.00, start: 0.000000\nResolution:  320x 240\n")
                                     << QStringLiteral("00:00:00") << 0 << 0 << true;
        // The limit lies at 24 hours: 23:59:59.99 is the last length accepted here, while
        // 24:00:00.00 is rejected and leaves the dashes as its text.
        QTest::newRow("just short of a day") << QStringLiteral("Duration: 23:59:59.99, start: 0.000000\n")
                                             << QStringLiteral("23:59:59") << 0 << 0 << false;
        QTest::newRow("a day") << QStringLiteral("Duration: 24:00:00.00, start: 0.000000\n") << QStringLiteral("--:--:--") << 0 << 0 << true;
        QTest::newRow("a hundred hours") << QStringLiteral("Duration: 100:00:00.00, start: 0.000000\nResolution:  320x 240\n")
                                         << QStringLiteral("--:--:--") << 0 << 0 << true;
        // A number far beyond any integer must end in a rejection, not in an overflow.
        QTest::newRow("a number past any length") << QStringLiteral("Duration: 1e300, start: 0.000000\n")
                                                  << QStringLiteral("--:--:--") << 0 << 0 << true;
        // Minutes above 59 are refused and not carried over into 01:15:00.
        QTest::newRow("minutes past 59") << QStringLiteral("Duration: 00:75:00.00, start: 0.000000\n")
                                         << QStringLiteral("--:--:--") << 0 << 0 << true;
        // The seconds are missing, so the part that was read is not used either.
        QTest::newRow("field cut off") << QStringLiteral("Duration: 00:01") << QStringLiteral("--:--:--") << 0 << 0 << true;
        // The digits must end at something like the comma or line end of the other rows. A letter
        // right behind them makes the whole field invalid.
        QTest::newRow("digits run on") << QStringLiteral("Duration: 00:00:10.00x, start: 0\n") << QStringLiteral("--:--:--") << 0 << 0 << true;
        QTest::newRow("no duration") << QStringLiteral("something else\n") << QStringLiteral("--:--:--") << 0 << 0 << true;
        // The duration is valid and keeps its text; the rejection comes from the word in the later
        // line. So a caller cannot tell from the duration text alone whether a file was accepted.
        QTest::newRow("rejection word") << QStringLiteral("Duration: 00:00:10.00\nUnsupported codec\n")
                                        << QStringLiteral("00:00:10") << 0 << 0 << true;
        QTest::newRow("missing file") << QStringLiteral("/x.flv: no such file or directory\n") << QStringLiteral("--:--:--") << 0 << 0 << true;
    }
    void probeReport()
    {
        QFETCH(QString, report);
        QFETCH(QString, duration);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, rejected);
        const ProbeReport probe = parseProbeReport(report);
        QCOMPARE(probe.durationText, duration);
        QCOMPARE(probe.rejected, rejected);
        QCOMPARE(probe.width, width);
        QCOMPARE(probe.height, height);
    }

    void sizeThatIsNoNumber()
    {
        // A size line that is present but holds no number throws, unlike a missing line, which
        // gives 0 by 0. Callers of parseProbeReport have to expect both a rejected report and this
        // exception.
        QVERIFY_THROWS_EXCEPTION(ConvertError, parseProbeReport(QStringLiteral("Duration: 00:00:10.00\nResolution: abcdx 240\n")));
    }

    void probeCommand()
    {
        // The quotes keep the blank in "my clip.flv" inside one argument, and the two blanks
        // before the output path are part of the expected text. The marker must be a string
        // literal, because it is joined to its neighbours at compile time.
        QCOMPARE(probeCommandLine(QStringLiteral("/v/my clip.flv"), QStringLiteral("/c/inadd.wmv")),
                 QStringLiteral("vidmill " QEROMUX_TOOL_MARKER " -y -i \"/v/my clip.flv\" -t 0.001  \"/c/inadd.wmv\""));
    }

    void fileSize_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        // 300000 / 1048576 is about 0.29 and rounds to 0. A zero is left out, so only the blank
        // and the unit remain.
        QTest::newRow("300 KB") << qint64(300000) << QStringLiteral(" MB");
        // 1500000 / 1048576 is about 1.43 and gives 1, while the next row's 1.53 rounds up to 2. A
        // megabyte is 1024 * 1024 bytes here.
        QTest::newRow("1 500 000") << qint64(1500000) << QStringLiteral("1 MB");
        QTest::newRow("1 600 000") << qint64(1600000) << QStringLiteral("2 MB");
        QTest::newRow("1 500 000 000") << qint64(1500000000) << QStringLiteral("1,431 MB");
        // The first factor is a qint64 so that the product is computed in 64 bits. The result,
        // 3221225472, does not fit a signed 32-bit int.
        QTest::newRow("3 GB beyond 32 bits") << qint64(3) * 1024 * 1024 * 1024 << QStringLiteral("3,072 MB");
        // A size of -1 means that the size is not known, and shows a question mark instead of a
        // number.
        QTest::newRow("unknown") << qint64(-1) << QStringLiteral("? MB");
    }
    void fileSize()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        // The locale is passed in, so the comma in 1,431 does not depend on the machine running
        // the test.
        QCOMPARE(fileSizeText(bytes, QLocale(QLocale::English, QLocale::UnitedStates)), text);
    }

    void newChains()
    {
        QTemporaryDir dir;
        // The part from the last dot on is replaced: a.b.flv becomes a.b.mp4. A name without a dot
        // gets the extension appended.
        QCOMPARE(outputNameFor(QStringLiteral("clip.flv"), QStringLiteral(".mp4")), QStringLiteral("clip.mp4"));
        QCOMPARE(outputNameFor(QStringLiteral("clip"), QStringLiteral(".mp4")), QStringLiteral("clip.mp4"));
        QCOMPARE(outputNameFor(QStringLiteral("a.b.flv"), QStringLiteral(".mp4")), QStringLiteral("a.b.mp4"));
        const QString folder = dir.path();
        // With an empty list only the files on disk can make a name taken.
        const JobListModel none;
        QCOMPARE(outputPathFor(folder, QStringLiteral("clip.mp4"), QStringLiteral(".mp4"), none), folder + QStringLiteral("/clip.mp4"));
        // Opening for writing creates an empty file, and the temporary QFile closes it at the end
        // of the statement. That is enough for the name to count as taken.
        QFile(folder + QStringLiteral("/clip.mp4")).open(QIODevice::WriteOnly);
        // The folder is given with a closing slash this time, which must not show up twice in the
        // path.
        QCOMPARE(outputPathFor(folder + QLatin1Char('/'), QStringLiteral("clip.mp4"), QStringLiteral(".mp4"), none),
                 folder + QStringLiteral("/clip(new).mp4"));
        QFile(folder + QStringLiteral("/clip(new).mp4")).open(QIODevice::WriteOnly);
        // When the marked name is taken too, a further mark is added; there is no counter.
        QCOMPARE(outputPathFor(folder, QStringLiteral("clip.mp4"), QStringLiteral(".mp4"), none),
                 folder + QStringLiteral("/clip(new)(new).mp4"));

        // A name at the 255 bytes a name may take is cut in front of its extension and marks.
        const QString mp4 = QStringLiteral(".mp4");
        // 300 letters and .mp4 would be 304 bytes. The stem is cut to 251, since 251 + 4 = 255.
        const QString longest = outputNameFor(QString(300, u'n') + QStringLiteral(".flv"), mp4);
        QCOMPARE(longest, QString(251, u'n') + mp4);
        // Each mark takes 5 bytes from the stem, so the length stays at 255: 246 + 5 + 4, then 241
        // + 10 + 4. Cutting the end of the whole name instead would lose the mark or the
        // extension, and the same taken name would come back.
        for (const QString &next : {QString(246, u'n') + QStringLiteral("(new)"), QString(241, u'n') + QStringLiteral("(new)(new)")}) {
            // The first pass takes the unmarked name and then expects one mark. The second pass
            // takes that marked name and then expects two.
            QFile(outputPathFor(folder, longest, mp4, none)).open(QIODevice::WriteOnly); // the free name taken
            QCOMPARE(outputPathFor(folder, longest, mp4, none), folder + u'/' + next + mp4);
        }
    }

    void typedDestination_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("folder");
        QTest::newRow("relative") << QStringLiteral("videos") << QStringLiteral("/d/out/videos");
        // The closing slash stays when nothing was typed, just as the destination box shows it.
        QTest::newRow("empty") << QString() << QStringLiteral("/d/out/");
        QTest::newRow("absolute") << QStringLiteral("/media/films") << QStringLiteral("/media/films");
        // A tilde alone or in front of a slash stands for the home folder given as the third
        // argument.
        QTest::newRow("home") << QStringLiteral("~") << QStringLiteral("/home/ann");
        QTest::newRow("under home") << QStringLiteral("~/Videos") << QStringLiteral("/home/ann/Videos");
        // Backslashes are ordinary characters here. The text does not start with a slash, so it is
        // joined to the default folder like any other relative name.
        QTest::newRow("windows share is relative") << QStringLiteral("\\\\server\\share") << QStringLiteral("/d/out/\\\\server\\share");
    }
    void typedDestination()
    {
        QFETCH(QString, typed);
        QFETCH(QString, folder);
        QCOMPARE(resolveTypedDestination(typed, QStringLiteral("/d/out"), QStringLiteral("/home/ann")), folder);
    }

    void ensureFolder()
    {
        QTemporaryDir home;
        const QString fallback = home.filePath(QStringLiteral("Documents"));
        const QString defaultDestination = home.filePath(QStringLiteral("QERO"));
        QCOMPARE(ensureDestinationFolder(home.path(), defaultDestination, fallback), home.path());
        // The default destination does not exist yet at this point, and the call makes it. Only
        // the default gets this treatment.
        QCOMPARE(ensureDestinationFolder(defaultDestination, defaultDestination, fallback), defaultDestination);
        QVERIFY(QFileInfo(defaultDestination).isDir()); // made on first use
        // Another folder that is missing is not made; the fallback is returned in its place.
        QCOMPARE(ensureDestinationFolder(home.filePath(QStringLiteral("gone/x")), defaultDestination, fallback), fallback);
    }

    void jobsToChangeRule()
    {
        JobListModel jobs;
        QItemSelectionModel selection(&jobs);
        QVERIFY(jobsToChange(selection).isEmpty());
        jobs.append({QStringLiteral("a.flv"), {}, {}, {}, {}, {}});
        // The call has a side effect: with a single row and no selection it selects that row and
        // then returns it.
        QCOMPARE(jobsToChange(selection), QList<int>{0}); // the only row is selected first
        QVERIFY(selection.isRowSelected(0));
        jobs.append({QStringLiteral("b.flv"), {}, {}, {}, {}, {}});
        jobs.append({QStringLiteral("c.flv"), {}, {}, {}, {}, {}});
        // Row 0 is still selected from the call above, so the selection has to be cleared before
        // the case of several rows can be tested.
        selection.clearSelection();
        QVERIFY(jobsToChange(selection).isEmpty()); // several rows, none selected
        // Row 2 is selected before row 0, yet the result is 0, 2: the rows come in list order, not
        // in the order of selection.
        selection.select(jobs.index(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        selection.select(jobs.index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(jobsToChange(selection), (QList<int>{0, 2}));
        QCOMPARE(currentJob(selection), 0);
    }

    void boundsAndMoves()
    {
        JobListModel jobs;
        JobRow row;
        row.caption = QStringLiteral("a.flv");
        // One character more than the name may hold, so 100 remain. The codec text has 12
        // characters and is cut to its first 10. The volume of 250 is above the normal 100 but is
        // kept as given.
        row.record.profileName = QString(101, QLatin1Char('p'));
        row.record.videoCodec = QStringLiteral("twelve-chars");
        row.record.volume = 250;
        jobs.append(row);
        jobs.append({QStringLiteral("b.flv"), {}, {}, {}, {}, {}});
        QCOMPARE(jobs.record(0).profileName.text().size(), 100);
        QCOMPARE(jobs.record(0).videoCodec.text(), QStringLiteral("twelve-cha"));
        QVERIFY(jobs.moveJob(0, 1));
        QCOMPARE(jobs.row(1).caption, QStringLiteral("a.flv"));
        QCOMPARE(jobs.record(1).volume, 250); // the record moves with its row
        // With two rows the highest index is 1, so a move to 2 is refused with false.
        QVERIFY(!jobs.moveJob(1, 2));
    }

    // The Status cell's text of each kind of status, and the status read back
    // from a text, as an earlier copy may have written it.
    void statusTexts_data()
    {
        QTest::addColumn<JobStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<JobStatus::Kind>("kind");
        QTest::addColumn<int>("percent");
        QTest::newRow("ready") << JobStatus::ready() << u"ready"_s << JobStatus::Kind::Ready << 0;
        QTest::newRow("started") << JobStatus::converting(0) << u"0%"_s << JobStatus::Kind::Converting << 0;
        QTest::newRow("converting") << JobStatus::converting(37) << u"37%"_s << JobStatus::Kind::Converting << 37;
        // Converting stops at 99 because the text "100%" belongs to done. Without the cap,
        // fromText would read a job still running as finished.
        QTest::newRow("converting reads 99% until the end") << JobStatus::converting(100) << u"99%"_s << JobStatus::Kind::Converting << 99;
        QTest::newRow("done") << JobStatus::done() << u"100%"_s << JobStatus::Kind::Done << 100;
        // This status shares its kind and percent with done, so only the text tells the two apart.
        // It has to be read back as the same status and not as plain done.
        QTest::newRow("converted, not added to the iPod") << JobStatus::doneNotAdded() << u"100%, not added"_s << JobStatus::Kind::Done << 100;
        QTest::newRow("failed") << JobStatus::failed() << u" -  -  -  "_s << JobStatus::Kind::Failed << 0;
    }
    void statusTexts()
    {
        QFETCH(JobStatus, status);
        QFETCH(QString, text);
        QFETCH(JobStatus::Kind, kind);
        QFETCH(int, percent);
        QCOMPARE(status.text(), text);
        QCOMPARE(status.kind(), kind);
        QCOMPARE(status.percent(), percent);
        // Text and status must convert both ways without loss for each row of the table, so a new
        // kind of status needs a text of its own that fromText knows.
        QCOMPARE(JobStatus::fromText(text), status);
        QCOMPARE(JobStatus(), JobStatus::ready()); // a new row is ready
    }

    void statusFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<JobStatus>("status");
        QTest::newRow("leading zero") << u"07%"_s << JobStatus::converting(7);
        // Numbers above 99 are brought down to 99 and stay converting, so they do not turn into
        // done.
        QTest::newRow("past the end, written before the cap") << u"120%"_s << JobStatus::converting(99);
        // The number does not fit an int. It must still be taken as a large percentage and not
        // fall back to ready after a failed conversion.
        QTest::newRow("too long for a number") << u"99999999999999%"_s << JobStatus::converting(99);
        // From here on the texts match no known form, and each of them gives ready instead of an
        // error.
        QTest::newRow("empty") << QString() << JobStatus::ready();
        QTest::newRow("percent sign alone") << u"%"_s << JobStatus::ready();
        QTest::newRow("number without percent sign") << u"37"_s << JobStatus::ready();
        QTest::newRow("negative") << u"-5%"_s << JobStatus::ready();
        QTest::newRow("blank inside") << u"3 7%"_s << JobStatus::ready();
        // These are Arabic-Indic digits, which Unicode also classes as digits. Only 0 to 9 are
        // accepted, so a check with QChar::isDigit would be too wide.
        QTest::newRow("other digits") << u"\u0663\u0667%"_s << JobStatus::ready();
        // The failed text has to match to the last blank.
        QTest::newRow("failed, one blank short") << u" -  -  - "_s << JobStatus::ready();
        QTest::newRow("ready in other case") << u"READY"_s << JobStatus::ready();
        QTest::newRow("garbage") << u"w\u00e4chst"_s << JobStatus::ready();
    }
    void statusFromText()
    {
        QFETCH(QString, text);
        QFETCH(JobStatus, status);
        QCOMPARE(JobStatus::fromText(text), status);
    }

    // A record changes only through updateRecord, which tells the watchers once.
    void updateRecordTells()
    {
        JobListModel jobs;
        jobs.append({QStringLiteral("a.flv"), {}, {}, {}, {}, {}});
        jobs.append({QStringLiteral("b.flv"), {}, {}, {}, {}, {}});
        QSignalSpy changed(&jobs, &JobListModel::recordChanged);
        // Two fields change within one call, and still a single signal is expected, because it
        // belongs to the update and not to the field.
        jobs.updateRecord(1, [](TStartRecord &record) {
            record.volume = 250;
            record.cropTop = QStringLiteral("8");
        });
        QCOMPARE(changed.size(), 1);
        // The signal carries the row number, here 1.
        QCOMPARE(changed.at(0).at(0).toInt(), 1);
        QCOMPARE(jobs.record(1).volume, 250);
        QCOMPARE(jobs.record(1).cropTop.text(), QStringLiteral("8"));
        // A record left at its defaults has a volume of 100, so this also shows that row 0 was not
        // touched.
        QCOMPARE(jobs.record(0).volume, 100);
    }

    // No two rows of the list write one file: adding, a profile change and a
    // folder change each give the "(new)" name to an output another row holds;
    // a locked (converting) row keeps everything it had.
    void outputsUniqueInTheList_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("firstLocked");
        QTest::addColumn<QStringList>("outputs"); // of rows 0 and 1 after the change, in /a
        QTest::newRow("add the same name from another folder") << u"add"_s << false
                                                                << QStringList{u"clip.mp4"_s, u"clip(new).mp4"_s};
        // Rows are handled in list order, so row 0 gets the plain name and row 1 has to step
        // aside.
        QTest::newRow("a profile for both rows") << u"profile"_s << false << QStringList{u"clip.m4v"_s, u"clip(new).m4v"_s};
        QTest::newRow("a folder for both rows") << u"folder"_s << false << QStringList{u"clip.mp4"_s, u"clip(new).mp4"_s};
        // The locked row keeps clip.mp4, which leaves clip.m4v free, so row 1 needs no mark.
        QTest::newRow("a profile, the first converting") << u"profile"_s << true << QStringList{u"clip.mp4"_s, u"clip.m4v"_s};
        // The locked row still holds /a/clip.mp4, and its claim counts although the row itself is
        // not changed.
        QTest::newRow("a folder, the first converting") << u"folder"_s << true << QStringList{u"clip.mp4"_s, u"clip(new).mp4"_s};
    }
    void outputsUniqueInTheList()
    {
        QFETCH(QString, change);
        QFETCH(bool, firstLocked);
        QFETCH(QStringList, outputs);
        QTemporaryDir dir;
        const QString a = dir.filePath(u"a"_s);
        const QString b = dir.filePath(u"b"_s);
        QVERIFY(QDir().mkpath(a) && QDir().mkpath(b));
        JobListModel jobs;
        // No output file is created on disk, so a "(new)" in the result can only come from a path
        // that another row holds.
        const auto addRow = [&jobs](const QString &path) {
            JobRow row;
            row.caption = u"clip.flv"_s;
            row.destination = QFileInfo(path).fileName();
            row.record.destPath = path;
            row.record.outExt = u".mp4"_s;
            row.record.volume = 100;
            jobs.append(row);
        };
        // Row 0 writes /a/clip.mp4; row 1 is another clip.flv, so far writing to /b.
        addRow(a + u"/clip.mp4"_s);
        addRow(b + u"/clip.mp4"_s);
        jobs.setLocked(0, firstLocked);
        if (change == u"add"_s) {
            // Row 1 goes first so that the clip can be added again. outputPathFor is given the
            // list and finds the path of row 0 there.
            jobs.removeJob(1);
            addRow(outputPathFor(a, u"clip.mp4"_s, u".mp4"_s, jobs));
        } else if (change == u"profile"_s) {
            // The settings are left at their defaults; .m4v appears only in the profile's name,
            // and the new output names take it from there.
            applyProfileToJobs(jobs, {0, 1}, u"Phone (*.m4v)"_s, ProfileSettings{}, a);
        } else {
            if (!firstLocked)
                jobs.setDestination(0, u"clip.mp4"_s);
            applyFolderToJobs(jobs, {0, 1}, a);
        }
        QCOMPARE(jobs.record(0).destPath, a + u"/"_s + outputs.at(0));
        QCOMPARE(jobs.record(1).destPath, a + u"/"_s + outputs.at(1));
        // The Destination cell has to follow the file name in the record's path, mark included.
        QCOMPARE(jobs.row(1).destination, outputs.at(1));
    }

    // A locked row takes no edit, keeps its Destination cell and cannot be removed;
    // the run's own report of where the file went still reaches it.
    void lockedRowStays()
    {
        JobListModel jobs;
        jobs.append({u"a.flv"_s, {}, {}, u"a.mp4"_s, {}, {}});
        jobs.append({u"b.flv"_s, {}, {}, u"b.mp4"_s, {}, {}});
        jobs.setLocked(0, true);
        QSignalSpy changed(&jobs, &JobListModel::recordChanged);
        // On a locked row the update returns false and the volume stays at 100, as checked below;
        // on row 1 the same edit returns true.
        QVERIFY(!jobs.updateRecord(0, [](TStartRecord &record) { record.volume = 300; }));
        QVERIFY(jobs.updateRecord(1, [](TStartRecord &record) { record.volume = 300; }));
        jobs.setDestination(0, u"renamed.mp4"_s);
        // Both rows are named, but only the unlocked row 1 goes. The locked row is skipped without
        // holding up the removal of the other.
        jobs.removeJobs({0, 1});
        QCOMPARE(jobs.count(), 1);
        QCOMPARE(jobs.row(0).caption, u"a.flv"_s);
        QCOMPARE(jobs.record(0).volume, 100);
        QCOMPARE(jobs.row(0).destination, u"a.mp4"_s);
        QVERIFY(allLocked(jobs, {0}));
        // setOutputPath gets past the lock and sets the record's path and the cell together, so
        // the two cannot disagree.
        jobs.setOutputPath(0, u"/out/a-1.mp4"_s);
        QCOMPARE(jobs.row(0).destination, u"a-1.mp4"_s);
        QCOMPARE(jobs.record(0).destPath, u"/out/a-1.mp4"_s);
        // The two signals come from the accepted update of row 1 and from setOutputPath. The
        // refused calls must not announce a change.
        QCOMPARE(changed.size(), 2);
        jobs.setLocked(0, false);
        QVERIFY(!allLocked(jobs, {0}));
        // The same edit that was refused before is accepted once the lock is lifted.
        QVERIFY(jobs.updateRecord(0, [](TStartRecord &record) { record.volume = 300; }));
    }

    // Clearing the list leaves the rows being converted where they are, as
    // removing them one by one does; without any it empties the list.
    void clearKeepsLockedRows_data()
    {
        QTest::addColumn<QList<int>>("locked");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("none locked") << QList<int>{} << QStringList{};
        QTest::newRow("the middle one") << QList<int>{1} << QStringList{u"b.flv"_s};
        QTest::newRow("first and last") << QList<int>{0, 2} << QStringList{u"a.flv"_s, u"c.flv"_s};
        QTest::newRow("all") << QList<int>{0, 1, 2} << QStringList{u"a.flv"_s, u"b.flv"_s, u"c.flv"_s};
    }
    void clearKeepsLockedRows()
    {
        QFETCH(QList<int>, locked);
        QFETCH(QStringList, left);
        JobListModel jobs;
        for (const QString &name : {u"a"_s, u"b"_s, u"c"_s})
            jobs.append({name + u".flv"_s, {}, {}, name + u".mp4"_s, {}, {}});
        for (const int row : locked)
            jobs.setLocked(row, true);
        // A single removal of a locked row has to fail with false as well. No row may shift here,
        // since the indexes in the list are used again for each call.
        for (const int row : locked)
            QVERIFY(!jobs.removeJob(row));
        jobs.clear();
        QStringList shown;
        for (int i = 0; i < jobs.count(); ++i) {
            shown << jobs.row(i).caption;
            // The lock has to move with its row: when b goes, c slides from index 2 to 1 and must
            // still be locked there.
            QVERIFY(jobs.isLocked(i));
        }
        QCOMPARE(shown, left);
    }

    // A choice meant for the whole list asks in the same voice as the destination box.
    void giveJobsQuestion_data()
    {
        QTest::addColumn<int>("jobs");
        // The kind is held as an int in the table and turned back into a ListChoice for the call.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("question");
        // A profile is named without further words, while the two qualities below say which
        // quality is meant.
        QTest::newRow("a profile") << 3 << int(ListChoice::Profile) << u"iPod H.264 640x480 (*.mp4)"_s
                                   << u"Give the 3 jobs in the list iPod H.264 640x480 (*.mp4)?"_s;
        QTest::newRow("a video quality") << 2 << int(ListChoice::VideoQuality) << u"High"_s
                                         << u"Give the 2 jobs in the list the video quality High?"_s;
        QTest::newRow("an audio quality") << 5 << int(ListChoice::AudioQuality) << u"Low"_s
                                          << u"Give the 5 jobs in the list the audio quality Low?"_s;
        // A count of 1 takes the singular, "1 job".
        QTest::newRow("one job left to convert") << 1 << int(ListChoice::Profile) << u"My phone (*.mp4)"_s
                                                 << u"Give the 1 job in the list My phone (*.mp4)?"_s;
    }
    void giveJobsQuestion()
    {
        QFETCH(int, jobs);
        QFETCH(int, kind);
        QFETCH(QString, choice);
        QFETCH(QString, question);
        // The namespace has to be written out: inside the class the plain name would find this
        // test function instead of the one under test.
        QCOMPARE(qeromux::giveJobsQuestion(jobs, ListChoice(kind), choice), question);
    }

    // The row tells the job's own edits: its Duration is the length converted, the
    // Source's tooltip lists the rest; the source's length stays in the Duration's tooltip.
    void rowShowsEdits_data()
    {
        QTest::addColumn<QString>("startTime");
        QTest::addColumn<QString>("selLength");
        QTest::addColumn<QStringList>("crop"); // top, left, right, bottom
        QTest::addColumn<int>("zoomMode");
        QTest::addColumn<QString>("sizeRule");
        QTest::addColumn<int>("volume");
        QTest::addColumn<QList<int>>("streams"); // audio, subtitles
        QTest::addColumn<QString>("subtitleFile");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("edits");
        // The source is 20 seconds long, so a selection from 0 with this length counts as
        // untrimmed.
        const QString whole = u"00:00:20"_s;
        const QStringList none{QString(), QString(), QString(), QString()};
        // A stream of -1 means that no track was chosen, and a volume of 100 and a zoom mode of 1
        // are not edits either. The text is therefore empty.
        QTest::newRow("as added") << u"00:00:00"_s << whole << none << 1 << QString() << 100 << QList<int>{-1, -1} << QString()
                                  << whole << QString();
        // The record holds start and length, but the text shows start and end: 5 + 10 seconds
        // gives 00:00:15.
        QTest::newRow("trimmed") << u"00:00:05"_s << u"00:00:10"_s << none << 1 << QString() << 100 << QList<int>{-1, -1}
                                 << QString() << u"00:00:10"_s << u"trim 00:00:05-00:00:15"_s;
        QTest::newRow("only the end cut") << u"00:00:00"_s << u"00:00:12"_s << none << 1 << QString() << 100
                                          << QList<int>{-1, -1} << QString() << u"00:00:12"_s << u"trim 00:00:00-00:00:12"_s;
        // This row fixes the order of the parts and the comma between them. Subtitle stream 4 is
        // shown by its language, which comes from the track list.
        QTest::newRow("every edit") << u"00:00:05"_s << u"00:00:10"_s << QStringList{u"8"_s, QString(), QString(), u"8"_s} << 1
                                    << QString() << 200 << QList<int>{2, 4} << QString() << u"00:00:10"_s
                                    << u"trim 00:00:05-00:00:15, crop, 200 %, audio 2, subtitles eng"_s;
        QTest::newRow("margins of 0 are no crop") << u"00:00:00"_s << whole << QStringList{u"0"_s, u"0"_s, QString(), QString()}
                                                  << 1 << QString() << 100 << QList<int>{-1, -1} << QString() << whole << QString();
        QTest::newRow("a zoom") << u"00:00:00"_s << whole << none << 2 << QString() << 100 << QList<int>{-1, -1} << QString()
                                << whole << u"zoom 16:9"_s;
        // The same zoom mode 2 as in the row above gives no text once a size rule is set.
        QTest::newRow("a fitted profile has no zoom") << u"00:00:00"_s << whole << none << 2 << u"Fit"_s << 100
                                                      << QList<int>{-1, -1} << QString() << whole << QString();
        // A volume of 0 is an edit and must not be mistaken for a value that was not set. The
        // subtitle file is shown by name, without its folder.
        QTest::newRow("silent, a side file") << u"00:00:00"_s << whole << none << 1 << QString() << 0 << QList<int>{-1, -1}
                                             << u"/v/clip.srt"_s << whole << u"0 %, subtitles clip.srt"_s;
        // Streams 7 and 9 are not among the parsed tracks, so the text falls back to the stream
        // numbers.
        QTest::newRow("tracks the add did not list") << u"00:00:00"_s << whole << none << 1 << QString() << 100
                                                     << QList<int>{7, 9} << QString() << whole
                                                     << u"audio stream 7, subtitles stream 9"_s;
        // The length is made of dashes, so no end can be worked out. Start and length are left as
        // they were added, and no trim is reported.
        QTest::newRow("no length known") << u"00:00:00"_s << u"--:--:--"_s << none << 1 << QString() << 100
                                         << QList<int>{-1, -1} << QString() << u"--:--:--"_s << QString();
    }
    void rowShowsEdits()
    {
        QFETCH(QString, startTime);
        QFETCH(QString, selLength);
        QFETCH(QStringList, crop);
        QFETCH(int, zoomMode);
        QFETCH(QString, sizeRule);
        QFETCH(int, volume);
        QFETCH(QList<int>, streams);
        QFETCH(QString, subtitleFile);
        QFETCH(QString, duration);
        QFETCH(QString, edits);
        JobListModel jobs;
        JobRow row;
        row.caption = u"clip.mkv"_s;
        row.duration = selLength == u"--:--:--"_s ? selLength : u"00:00:20"_s;
        row.record.sourcePath = u"/v/clip.mkv"_s;
        row.record.duration = row.duration;
        row.record.startTime = u"00:00:00"_s;
        // The row starts out unedited, with the full length selected; the table's values are
        // applied only by the update further down.
        row.record.selLength = row.duration;
        // Two audio tracks, streams 1 and 2, and one subtitle track, stream 4. The stream numbers
        // in the table refer to these.
        row.tracks = parseSourceTracks(u"Audio track: stream=1 language=jpn codec=ac3 channels=6 default=0\n"
                                       "Audio track: stream=2 language=eng codec=aac channels=2 default=1\n"
                                       "Subtitle track: stream=4 language=eng kind=text forced=0 default=0\n"_s);
        jobs.append(row);
        // Set up after the append, so the spy sees only what the update causes.
        QSignalSpy shown(&jobs, &JobListModel::dataChanged);
        // The fields are all set in one call, which is why a single dataChanged is expected at the
        // end.
        jobs.updateRecord(0, [&](TStartRecord &job) {
            job.startTime = startTime;
            job.selLength = selLength;
            job.cropTop = crop.at(0);
            job.cropLeft = crop.at(1);
            job.cropRight = crop.at(2);
            job.cropBottom = crop.at(3);
            job.zoomMode = zoomMode;
            job.sizeRule = sizeRule;
            job.volume = volume;
            job.audioStream = streams.at(0);
            job.subtitleStream = streams.at(1);
            job.subtitleFile = subtitleFile;
        });
        // The text is checked on its own first; the tooltip below has to contain the same one.
        QCOMPARE(jobEditsText(jobs.record(0), row.tracks), edits);
        const auto cell = [&](JobListModel::Column column, int role) { return jobs.data(jobs.index(0, column), role).toString(); };
        // The cell shows the length that will be converted, while its tooltip keeps the length of
        // the source. In the trimmed row these are 00:00:10 and 00:00:20.
        QCOMPARE(cell(JobListModel::DurationColumn, Qt::DisplayRole), duration);
        QCOMPARE(cell(JobListModel::DurationColumn, Qt::ToolTipRole), u"Source length: "_s + row.duration);
        // Without edits the tooltip is the bare source path, with no empty second line.
        QCOMPARE(cell(JobListModel::SourceColumn, Qt::ToolTipRole), edits.isEmpty() ? row.record.sourcePath : row.record.sourcePath + u'\n' + edits);
        QCOMPARE(cell(JobListModel::SourceColumn, Qt::DisplayRole), u"clip.mkv"_s);
        // The view is told to draw the cells anew.
        QCOMPARE(shown.size(), 1);
        // One signal covers the range from the Source to the Duration cell. A view redraws only
        // what is announced, so a cell outside the range would go on showing its old text.
        QCOMPARE(shown.first().at(0).toModelIndex(), jobs.index(0, JobListModel::SourceColumn));
        QCOMPARE(shown.first().at(1).toModelIndex(), jobs.index(0, JobListModel::DurationColumn));
    }
};

// No widget is used, and item models and selection models belong to Qt Core, so the tests run
// without a display.
QTEST_GUILESS_MAIN(TestJobCore)
#include "tst_jobcore.moc"
