// The run engine without any window: several encoders at once through the real
// vidmill, the output names the running jobs hold, and the rows they lock.

#include "convert/conversionrun.h"
#include "destination/destinationfolder.h"
#include "jobs/joblistmodel.h"
#include "samplejob.h"
#include "scriptedencoder.h"
#include "tests/common/placementshim.h"
#include "tests/common/programfolder.h"
#include "tests/common/shownpicture.h"
#include "tests/common/testclips.h"

#include <QtTest>

using namespace qeromux;
using namespace Qt::StringLiterals;

namespace {

struct Row
{
    QString source; // relative to the test's folder
    QString start;
    QString length;
    double seconds = 0; // what the written file must hold
};

// Runs the list to its end; false when it did not end in time.
bool runToEnd(ConversionRun &run)
{
    QSignalSpy finished(&run, &ConversionRun::finished);
    if (!run.start())
        return false;
    return !finished.isEmpty() || finished.wait(120000);
}

} // namespace

Q_DECLARE_METATYPE(QList<Row>)

class TestConversionRun : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(programfolder::useOwn());
        QVERIFY(m_root.isValid());
        // vidmill keeps what it read in a cache of this test's own.
        qputenv("XDG_CACHE_HOME", QFile::encodeName(m_root.filePath(u"cache"_s)));
        QVERIFY(QDir().mkpath(m_root.filePath(u"one"_s)) && QDir().mkpath(m_root.filePath(u"two"_s)));
        QVERIFY(testclips::make(m_root.filePath(u"one/clip.flv"_s), testclips::Kind::FlashVideo, 2, u"160x120"_s));
        QVERIFY(testclips::make(m_root.filePath(u"two/clip.flv"_s), testclips::Kind::FlashVideo, 4, u"160x120"_s));
    }

    // Jobs that were given one output name, converted two at a time: each
    // writes a file of its own, with its own length, and its row names it.
    void sameNamedOutputs_data()
    {
        QTest::addColumn<QList<Row>>("rows");
        QTest::newRow("two sources of one name from two folders")
            << QList<Row>{{u"one/clip.flv"_s, u"00:00:00"_s, u"00:00:02"_s, 2.0},
                          {u"two/clip.flv"_s, u"00:00:00"_s, u"00:00:04"_s, 4.0}};
        QTest::newRow("one source twice with two trims")
            << QList<Row>{{u"two/clip.flv"_s, u"00:00:00"_s, u"00:00:01"_s, 1.0},
                          {u"two/clip.flv"_s, u"00:00:01"_s, u"00:00:03"_s, 3.0}};
        QTest::newRow("three of one name")
            << QList<Row>{{u"one/clip.flv"_s, u"00:00:00"_s, u"00:00:02"_s, 2.0},
                          {u"two/clip.flv"_s, u"00:00:01"_s, u"00:00:01"_s, 1.0},
                          {u"two/clip.flv"_s, u"00:00:00"_s, u"00:00:04"_s, 4.0}};
    }
    void sameNamedOutputs()
    {
        QFETCH(QList<Row>, rows);
        QTemporaryDir out(m_root.filePath(u"out-XXXXXX"_s));
        JobListModel jobs;
        for (const Row &r : rows) {
            JobRow row;
            row.caption = u"clip.flv"_s;
            row.destination = u"clip.mp4"_s;
            row.record = sampleJob(m_root.filePath(r.source), out.filePath(u"clip.mp4"_s), r.length);
            row.record.startTime = r.start;
            jobs.append(row);
        }
        ConversionRun run({.jobs = &jobs, .appDir = programfolder::own(), .encoderLimit = [] { return 2; }});
        int most = 0;
        connect(&run, &ConversionRun::encodersChanged, this, [&most](const QList<qint64> &pids) { most = qMax(most, int(pids.size())); });
        // A row reads "100%" only once its file stands under the name the row shows.
        QStringList doneTooEarly;
        connect(&jobs, &JobListModel::dataChanged, this, [&](const QModelIndex &from) {
            const int i = from.row();
            if (jobs.row(i).status == JobStatus::done() && QFileInfo(jobs.record(i).destPath).size() == 0)
                doneTooEarly << jobs.record(i).destPath;
        });

        QVERIFY(runToEnd(run));
        QCOMPARE(doneTooEarly, QStringList());

        QCOMPARE(most, 2);
        QCOMPARE(run.tally().converted, int(rows.size()));
        QSet<QString> written;
        for (int i = 0; i < rows.size(); ++i) {
            const QString path = jobs.record(i).destPath;
            QCOMPARE(jobs.row(i).status, JobStatus::done());
            QCOMPARE(jobs.row(i).destination, QFileInfo(path).fileName());
            QVERIFY2(!jobs.isLocked(i), "a finished row stays locked");
            written.insert(path);
            const double seconds = shownpicture::examine(path).seconds;
            QVERIFY2(qAbs(seconds - rows.at(i).seconds) < 0.25,
                     qPrintable(u"%1 holds %2 s"_s.arg(path).arg(seconds)));
        }
        QCOMPARE(written.size(), rows.size());
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden).size(), rows.size()); // nothing unfinished left
    }

    // Names at the file systems' limits and names that hold a line break: two jobs of one
    // source into one folder each write a file of their own under the name their row shows.
    void namesAtTheLimits_data()
    {
        QTest::addColumn<QString>("folder"); // the destination, below the test's folder
        QTest::addColumn<QString>("source"); // the source's file name
        QTest::newRow("folder and name of 246 characters")
            << QString(246, u'd') << QString(246, u'n') + u".flv"_s;
        QTest::newRow("name of 246 bytes in two-byte characters") << u"wide"_s << QString(123, QChar(0xe9)) + u".flv"_s;
        QTest::newRow("name holding a line break") << u"lines"_s << u"two\nlines.flv"_s;
    }
    void namesAtTheLimits()
    {
        QFETCH(QString, folder);
        QFETCH(QString, source);
        QTemporaryDir in(m_root.filePath(u"in-XXXXXX"_s));
        const QString sourcePath = in.filePath(source);
        QVERIFY(QFile::copy(m_root.filePath(u"one/clip.flv"_s), sourcePath));
        const QString out = m_root.filePath(folder);
        QVERIFY(QDir().mkpath(out));
        const QString wanted = joined(out, outputNameFor(source, u".mp4"_s));
        JobListModel jobs;
        for (int i = 0; i < 2; ++i) {
            JobRow row;
            row.caption = source;
            row.destination = QFileInfo(wanted).fileName();
            row.record = sampleJob(sourcePath, wanted, u"00:00:02"_s);
            jobs.append(row);
        }
        ConversionRun run({.jobs = &jobs, .appDir = programfolder::own(), .encoderLimit = [] { return 2; }});
        QStringList log;
        connect(&run, &ConversionRun::jobLog, this, [&log](const QString &text) { log << text; });

        QVERIFY(runToEnd(run));

        QVERIFY2(run.tally().converted == 2, qPrintable(log.join(u'\n').right(3000)));
        QSet<QString> written;
        for (int i = 0; i < 2; ++i) {
            const QString path = jobs.record(i).destPath;
            QCOMPARE(jobs.row(i).destination, QFileInfo(path).fileName());
            QVERIFY2(qAbs(shownpicture::examine(path).seconds - 2.0) < 0.25, qPrintable(path));
            written.insert(path);
        }
        QCOMPARE(written.size(), 2);
        QVERIFY(written.contains(wanted));
        QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), 2); // nothing unfinished left
        QVERIFY(QDir(out).removeRecursively());
    }

    // A destination where the finished file cannot take its name: the job fails and its
    // complete file stays under the name vidmill wrote it at, which the log gives.
    void unplacedOutputIsKept()
    {
        QTemporaryDir out(m_root.filePath(u"out-XXXXXX"_s));
        JobListModel jobs;
        JobRow row;
        row.caption = u"clip.flv"_s;
        row.destination = u"clip.mp4"_s;
        row.record = sampleJob(m_root.filePath(u"one/clip.flv"_s), out.filePath(u"clip.mp4"_s), u"00:00:02"_s);
        jobs.append(row);
        ConversionRun run({.jobs = &jobs, .appDir = programfolder::own(), .encoderLimit = [] { return 1; }});
        QStringList log;
        connect(&run, &ConversionRun::jobLog, this, [&log](const QString &text) { log << text; });
        // Only the encoder started now takes the shim; this process is running already.
        const QStringList shim = placementshim::environment(true);
        QList<std::pair<QByteArray, QByteArray>> before;
        for (const QString &setting : shim) {
            const QByteArray name = setting.section(u'=', 0, 0).toUtf8();
            before.append({name, qgetenv(name.constData())});
            qputenv(name.constData(), setting.section(u'=', 1).toUtf8());
        }
        const bool ended = runToEnd(run);
        for (const auto &[name, value] : before) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
        QVERIFY(ended);

        QCOMPARE(jobs.row(0).status, JobStatus::failed());
        const QStringList kept = QDir(out.path()).entryList({u".vidmill-*"_s}, QDir::Files | QDir::Hidden);
        QCOMPARE(kept.size(), 1);
        const QString keptPath = out.filePath(kept.constFirst());
        QVERIFY2(log.join(u'\n').contains(u"Kept at: "_s + keptPath), qPrintable(log.join(u'\n')));
        QVERIFY2(qAbs(shownpicture::examine(keptPath).seconds - 2.0) < 0.25, qPrintable(keptPath));
    }

    // Two jobs converting at once log whole lines, each begun with its source's
    // name, so that their lines can be told apart; each logs its progress.
    void logLinesNameTheirSource()
    {
        QTemporaryDir out(m_root.filePath(u"out-XXXXXX"_s));
        JobListModel jobs;
        for (const QString &source : {u"one/clip.flv"_s, u"two/clip.flv"_s}) {
            JobRow row;
            row.caption = source.section(u'/', 0, 0) + u".flv"_s;
            row.destination = row.caption.chopped(4) + u".mp4"_s;
            row.record = sampleJob(m_root.filePath(source), out.filePath(row.destination), u"00:00:02"_s);
            jobs.append(row);
        }
        ConversionRun run({.jobs = &jobs, .appDir = programfolder::own(), .encoderLimit = [] { return 2; }});
        QStringList lines;
        connect(&run, &ConversionRun::jobLog, this, [&lines](const QString &text) { lines << text.split(u'\n'); });

        QVERIFY(runToEnd(run));

        QVERIFY2(run.tally().converted == 2, qPrintable(lines.join(u'\n').right(3000)));
        static const QRegularExpression named(u"^\\[(one|two)\\.flv\\] "_s);
        QSet<QString> progressOf;
        for (const QString &line : std::as_const(lines)) {
            const QRegularExpressionMatch match = named.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            if (line.contains(u"time="_s) && line.contains(u"bitrate"_s))
                progressOf.insert(match.captured(1));
        }
        QCOMPARE(progressOf, (QSet<QString>{u"one"_s, u"two"_s}));
    }

    // While its encoder runs a row is locked and changes nothing it was given; a
    // row still waiting takes edits and is converted as it is when it starts.
    void convertingRowIsLocked()
    {
        // The stand-in writes each output's length into it, from the command line's -t.
        ScriptedEncoder encoder(u"out=\"$(eval echo \\${$#})\"\n"
                                "t=$(printf '%s\\n' \"$@\" | grep -A1 '^-t$' | tail -1)\n"
                                "while [ ! -e \"$(dirname \"$0\")/go\" ]; do sleep 0.05; done\n"
                                "printf '%s' \"$t\" > \"$out\"\n"
                                "printf 'video:1kB global headers:0kB\\n'"_s);
        QTemporaryDir out(m_root.filePath(u"out-XXXXXX"_s));
        JobListModel jobs;
        for (const QString &name : {u"a"_s, u"b"_s}) {
            JobRow row;
            row.caption = name + u".flv"_s;
            row.destination = name + u".mp4"_s;
            row.record = sampleJob(u"/in/"_s + name + u".flv"_s, out.filePath(name + u".mp4"_s), u"00:00:08"_s);
            jobs.append(row);
        }
        ConversionRun run({.jobs = &jobs, .appDir = encoder.path(), .encoderLimit = [] { return 1; }});
        QSignalSpy finished(&run, &ConversionRun::finished);
        QVERIFY(run.start());
        QVERIFY(jobs.isLocked(0));
        QVERIFY(!jobs.isLocked(1));
        const auto trim = [](TStartRecord &record) { record.selLength = u"00:00:05"_s; };
        QVERIFY(!jobs.updateRecord(0, trim));
        jobs.setDestination(0, u"renamed.mp4"_s);
        QVERIFY(jobs.updateRecord(1, trim)); // waiting: converted as it is now
        QFile go(encoder.dir.filePath(u"go"_s));
        QVERIFY(go.open(QIODevice::WriteOnly));
        go.close();
        QVERIFY(finished.wait(10000));
        QCOMPARE(jobs.row(0).destination, u"a.mp4"_s);
        const auto written = [&out](const QString &name) {
            QFile file(out.filePath(name));
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        QCOMPARE(written(u"a.mp4"_s), QByteArray("00:00:08"));
        QCOMPARE(written(u"b.mp4"_s), QByteArray("00:00:05"));
        QVERIFY(!jobs.isLocked(0) && !jobs.isLocked(1));
    }

    // The encoder's report of where the finished file went reaches the row; a
    // path holding words of failure is no failure.
    void writtenNameReachesTheRow()
    {
        QTemporaryDir out(m_root.filePath(u"out-XXXXXX"_s));
        const QString moved = out.filePath(u"Error global-1.mp4"_s);
        ScriptedEncoder encoder(u"printf 'x' > '%1'\nprintf 'Written to: %1\\nvideo:1kB global headers:0kB\\n'"_s.arg(moved));
        JobListModel jobs;
        JobRow row;
        row.caption = u"a.flv"_s;
        row.destination = u"Error global.mp4"_s;
        row.record = sampleJob(u"/in/a.flv"_s, out.filePath(u"Error global.mp4"_s), u"00:00:08"_s);
        jobs.append(row);
        ConversionRun run({.jobs = &jobs, .appDir = encoder.path(), .encoderLimit = [] { return 1; }});
        QVERIFY(runToEnd(run));
        QCOMPARE(jobs.row(0).status, JobStatus::done());
        QCOMPARE(jobs.record(0).destPath, moved);
        QCOMPARE(jobs.row(0).destination, QFileInfo(moved).fileName());
    }

private:
    QTemporaryDir m_root;
};

QTEST_GUILESS_MAIN(TestConversionRun)
#include "tst_conversionrun.moc"
