// What a run shows of its progress. The time a conversion still needs, from
// readings of its progress: right for a steady speed, recovering from a slow
// start, counting two jobs at once for a list, and steady from one reading to
// the next once a job has run 5 s. A whole run's time left over simulated lists
// of jobs. The status line's texts.

#include "convert/statusline.h"
#include "convert/timeleft.h"
#include "tools/timecode.h"

#include <QtTest>

#include <functional>
#include <numeric>

using namespace qeromux;
using namespace Qt::StringLiterals;

namespace {

// Converted seconds after so many seconds on the clock.
using Speed = std::function<double(double)>;

} // namespace

Q_DECLARE_METATYPE(Speed)

class TestRunProgress : public QObject
{
    Q_OBJECT
private slots:
    // Readings every half second, as the encoder prints them, with the seconds
    // converted cut to whole ones as its progress lines give them.
    void estimate_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<Speed>("converted");
        QTest::addColumn<double>("at");       // when the figure is looked at
        QTest::addColumn<double>("expected"); // what it should then say

        QTest::newRow("steady 2x, 60 s job") << 60.0 << Speed([](double t) { return 2 * t; }) << 10.0 << 20.0;
        QTest::newRow("steady 0.5x, 30 s job") << 30.0 << Speed([](double t) { return t / 2; }) << 20.0 << 40.0;
        QTest::newRow("start-up of 3 s before any progress")
            << 60.0 << Speed([](double t) { return t < 3 ? 0.0 : 2 * (t - 3); }) << 13.0 << 20.0;
        // The figure may leave the clock by a couple of seconds per reading only,
        // so it comes down from the slow start's over a while.
        QTest::newRow("slow start: 0.5x for 4 s, then 2x")
            << 200.0 << Speed([](double t) { return t < 4 ? t / 2 : 2 + 2 * (t - 4); }) << 60.0 << 43.0;
        // A list of two 40 s jobs converting at once, each at 1x: the run goes at 2x.
        QTest::newRow("two jobs at once, the list")
            << 80.0 << Speed([](double t) { return 2 * t; }) << 20.0 << 20.0;
        // One of two jobs at once: 1x while the other runs (to 20 s), 2x after.
        QTest::newRow("two jobs at once, the other ends")
            << 60.0 << Speed([](double t) { return t < 20 ? t : 20 + 2 * (t - 20); }) << 35.0 << 5.0;
    }
    void estimate()
    {
        QFETCH(double, total);
        QFETCH(Speed, converted);
        QFETCH(double, at);
        QFETCH(double, expected);
        TimeLeftEstimate estimate;
        qint64 shown = -1;
        double shownAt = 0;
        for (double t = 0.5; t <= at + 1e-9; t += 0.5) {
            const qint64 now = estimate.update(t, std::floor(qMin(total, converted(t))), total);
            if (now >= 0 && shown >= 0 && t > TimeLeftEstimate::steadyAfterSeconds) {
                // Steady: off the clock by at most the step and the rounding.
                const double onClock = double(shown) - (t - shownAt);
                QVERIFY2(std::abs(double(now) - onClock) <= TimeLeftEstimate::mostStepSeconds + 1,
                         qPrintable(QStringLiteral("at %1 s: %2 after %3").arg(t).arg(now).arg(shown)));
            }
            if (now >= 0) {
                shown = now;
                shownAt = t;
            }
        }
        // Whole converted seconds make the speed a little uncertain.
        QVERIFY2(std::abs(double(shown) - expected) <= qMax(2.0, expected * 0.1),
                 qPrintable(QStringLiteral("%1 s left, %2 expected").arg(shown).arg(expected)));
    }

    void unknownUntilProgress_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QList<double>>("converted"); // readings, one a second
        QTest::addColumn<qint64>("last");
        QTest::newRow("no progress yet") << 60.0 << QList<double>{0, 0, 0} << qint64(-1);
        QTest::newRow("one reading of progress") << 60.0 << QList<double>{0, 0, 2} << qint64(-1);
        QTest::newRow("no known length") << 0.0 << QList<double>{1, 2, 3} << qint64(-1);
        QTest::newRow("all converted") << 3.0 << QList<double>{1, 2, 3} << qint64(0);
    }
    void unknownUntilProgress()
    {
        QFETCH(double, total);
        QFETCH(QList<double>, converted);
        QFETCH(qint64, last);
        TimeLeftEstimate estimate;
        qint64 shown = -2;
        for (int i = 0; i < converted.size(); ++i)
            shown = estimate.update(i + 1, converted.at(i), total);
        QCOMPARE(shown, last);
    }

    // A run simulated on a clock of its own: each job's encoder starts up
    // without a word, then converts at a steady speed and prints its whole
    // converted seconds every half second; the next job starts on the first
    // encoder to come free. From a tenth of the list on, the figure is within a
    // quarter of what the run really still needs.
    void runTimeLeft_data()
    {
        QTest::addColumn<QList<double>>("lengths");
        QTest::addColumn<double>("startup"); // seconds before a job's first reading
        QTest::addColumn<double>("speed");   // media seconds per second of one encoder
        QTest::addColumn<int>("encoders");

        const QList<double> shortJobs(20, 2.0);
        QTest::newRow("20 short jobs, one encoder") << shortJobs << 1.5 << 2.0 << 1;
        QTest::newRow("20 short jobs, two encoders") << shortJobs << 1.5 << 2.0 << 2;
        QTest::newRow("20 short jobs, fast start-up") << shortJobs << 0.3 << 4.0 << 1;
        QTest::newRow("4 long jobs, two encoders") << QList<double>(4, 120.0) << 1.5 << 1.5 << 2;
        QTest::newRow("4 long jobs, one encoder") << QList<double>(4, 120.0) << 1.5 << 3.0 << 1;
        QTest::newRow("short and long mixed, two encoders")
            << QList<double>{5, 60, 5, 60, 5, 60, 5, 60, 5, 60} << 1.5 << 2.0 << 2;
        QTest::newRow("3 jobs on 4 encoders") << QList<double>{30, 40, 50} << 2.0 << 1.0 << 4;
    }
    void runTimeLeft()
    {
        QFETCH(QList<double>, lengths);
        QFETCH(double, startup);
        QFETCH(double, speed);
        QFETCH(int, encoders);

        struct Job
        {
            int id;
            double length;
            double startedAt;
            double endsAt;
            double nextReading;
        };
        struct Look
        {
            double at;
            double doneShare;
            qint64 shown;
        };
        RunTimeLeft estimate;
        QList<double> waiting = lengths;
        QList<Job> running;
        QList<Look> looks;
        double ended = 0;
        int started = 0;
        const double total = std::accumulate(lengths.begin(), lengths.end(), 0.0);
        const auto doneSeconds = [&](double t) {
            double done = ended;
            for (const Job &job : std::as_const(running))
                done += std::floor(qBound(0.0, (t - job.startedAt - startup) * speed, job.length));
            return done;
        };
        const auto look = [&](double t) {
            looks.append({t, doneSeconds(t) / total, estimate.secondsLeft(t, waiting, encoders)});
        };
        const auto startJobs = [&](double t) {
            while (running.size() < encoders && !waiting.isEmpty()) {
                const double length = waiting.takeFirst();
                running.append({++started, length, t, t + startup + length / speed, t + 0.5});
                estimate.jobStarted(started, t, length);
            }
        };
        // Whole milliseconds, so that the half-second readings fall on the ticks.
        double t = 0;
        startJobs(t);
        for (int ms = 10; !running.isEmpty(); ms += 10) {
            t = ms / 1000.0;
            for (qsizetype i = 0; i < running.size();) {
                Job &job = running[i];
                if (t >= job.endsAt) {
                    ended += job.length;
                    estimate.jobEnded(job.id, t);
                    running.removeAt(i);
                    look(t);
                    continue;
                }
                if (t >= job.nextReading - 1e-9) {
                    job.nextReading += 0.5;
                    if (t > job.startedAt + startup) {
                        estimate.progress(job.id, t, std::floor(qMin(job.length, (t - job.startedAt - startup) * speed)));
                        look(t);
                    }
                }
                ++i;
            }
            startJobs(t);
        }
        const double end = t;
        int checked = 0;
        for (const Look &seen : std::as_const(looks)) {
            if (seen.doneShare < 0.1)
                continue;
            const double truth = end - seen.at;
            QVERIFY2(seen.shown >= 0, qPrintable(QStringLiteral("nothing shown at %1 s").arg(seen.at)));
            QVERIFY2(std::abs(double(seen.shown) - truth) <= qMax(0.25 * truth, 1.0),
                     qPrintable(QStringLiteral("at %1 s: %2 s shown, %3 s left").arg(seen.at).arg(seen.shown).arg(truth)));
            ++checked;
        }
        QVERIFY(checked > 0);
    }

    void texts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("working");
        QTest::addColumn<QString>("timeLeft");
        QTest::addColumn<QString>("progressLine"); // a run of six jobs
        QTest::newRow("unknown") << qint64(-1) << 0 << 2 << u"0:00"_s << u"Converting: 0 of 6 done, 2 at work   %p%"_s;
        QTest::newRow("seconds") << qint64(32) << 2 << 1 << u"0:32"_s << u"Converting: 2 of 6 done, 1 at work   %p%   0:32 left"_s;
        QTest::newRow("minutes") << qint64(725) << 0 << 2 << u"12:05"_s << u"Converting: 0 of 6 done, 2 at work   %p%   12:05 left"_s;
        QTest::newRow("hours") << qint64(3723) << 1 << 2 << u"1:02:03"_s << u"Converting: 1 of 6 done, 2 at work   %p%   1:02:03 left"_s;
        QTest::newRow("nothing left while a job works")
            << qint64(0) << 5 << 1 << u"0:00"_s << u"Converting: 5 of 6 done, 1 at work   %p%   0:01 left"_s;
        QTest::newRow("between two jobs") << qint64(12) << 3 << 0 << u"0:12"_s << u"Converting: 3 of 6 done   %p%   0:12 left"_s;
    }
    void texts()
    {
        QFETCH(qint64, seconds);
        QFETCH(int, done);
        QFETCH(int, working);
        QFETCH(QString, timeLeft);
        QFETCH(QString, progressLine);
        QCOMPARE(timeLeftText(seconds), timeLeft);
        QCOMPARE(progressLineText(RunCounts{.queued = 6, .done = done, .working = working}, seconds), progressLine);
    }

    void statusLine_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("ready");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty list") << 0 << 0 << QStringLiteral("Please   add   file(s)");
        QTest::newRow("one job") << 1 << 1 << QStringLiteral("1 job, 1 ready");
        QTest::newRow("some converted") << 5 << 2 << QStringLiteral("5 jobs, 2 ready");
    }
    void statusLine()
    {
        QFETCH(int, jobs);
        QFETCH(int, ready);
        QFETCH(QString, text);
        QCOMPARE(idleStatusText(jobs, ready), text);
    }

    void snapshotNotice()
    {
        QCOMPARE(snapshotNoticeText(QStringLiteral("/home/ann/QERO/a & b.flv-12.bmp")),
                 QStringLiteral("Snapshot saved: <a href=\"file:///home/ann/QERO\">a &amp; b.flv-12.bmp</a>"));
    }

    void runEnd_data()
    {
        QTest::addColumn<int>("converted");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QStringList>("folders"); // where the converted ones went
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<QString>("text"); // a run of six jobs
        const QStringList qero{u"/home/ann/QERO"_s};
        QTest::newRow("all converted") << 6 << 0 << qero << false << u"6 converted into ~/QERO"_s;
        QTest::newRow("one failed") << 5 << 1 << qero << false << u"5 converted into ~/QERO, 1 failed"_s;
        QTest::newRow("all failed") << 0 << 6 << QStringList() << false << u"0 converted, 6 failed"_s;
        QTest::newRow("into two folders") << 6 << 0 << QStringList{u"/home/ann/QERO"_s, u"/media/usb"_s} << false
                                          << u"6 converted into 2 folders"_s;
        QTest::newRow("outside home") << 6 << 0 << QStringList{u"/home/annex/out"_s} << false << u"6 converted into /home/annex/out"_s;
        QTest::newRow("stopped") << 2 << 0 << qero << true << u"Stopped: 2 converted, 4 left"_s;
        QTest::newRow("stopped after a failure") << 2 << 1 << qero << true << u"Stopped: 2 converted, 1 failed, 3 left"_s;
    }
    void runEnd()
    {
        QFETCH(int, converted);
        QFETCH(int, failed);
        QFETCH(QStringList, folders);
        QFETCH(bool, stopped);
        QFETCH(QString, text);
        const RunTally tally{.converted = converted, .failed = failed};
        QStringList shown;
        for (const QString &folder : std::as_const(folders))
            shown << homeShortened(folder, u"/home/ann"_s);
        QCOMPARE(stopped ? runStoppedText(tally, 6) : runDoneText(tally, shown), text);
    }
};

QTEST_GUILESS_MAIN(TestRunProgress)
#include "tst_runprogress.moc"
