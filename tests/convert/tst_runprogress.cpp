// What a run shows of its progress. The time a conversion still needs, from
// readings of its progress: right for a steady speed, recovering from a slow
// start, counting two jobs at once for a list, and steady from one reading to
// the next once a job has run 5 s. The status line's texts.

#include "convert/statusline.h"
#include "convert/timeleft.h"
#include "tools/timecode.h"

#include <QtTest>

#include <functional>

using namespace qeromux;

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

    void texts_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("timeLeft");
        QTest::addColumn<QString>("progressLine"); // the second job of five started
        QTest::newRow("unknown") << qint64(-1) << QStringLiteral("0:00") << QStringLiteral("Converting 2 of 5   %p%");
        QTest::newRow("seconds") << qint64(32) << QStringLiteral("0:32") << QStringLiteral("Converting 2 of 5   %p%   0:32 left");
        QTest::newRow("minutes") << qint64(725) << QStringLiteral("12:05") << QStringLiteral("Converting 2 of 5   %p%   12:05 left");
        QTest::newRow("hours") << qint64(3723) << QStringLiteral("1:02:03") << QStringLiteral("Converting 2 of 5   %p%   1:02:03 left");
    }
    void texts()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, timeLeft);
        QFETCH(QString, progressLine);
        QCOMPARE(timeLeftText(seconds), timeLeft);
        QCOMPARE(progressLineText(2, 5, seconds), progressLine);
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

    void runDone_data()
    {
        QTest::addColumn<int>("converted");
        QTest::addColumn<int>("failed");
        QTest::addColumn<QString>("text");
        QTest::newRow("all converted") << 5 << 0 << QStringLiteral("Done: 5 converted, 0 failed");
        QTest::newRow("some failed") << 3 << 2 << QStringLiteral("Done: 3 converted, 2 failed");
    }
    void runDone()
    {
        QFETCH(int, converted);
        QFETCH(int, failed);
        QFETCH(QString, text);
        QCOMPARE(runDoneText(RunTally{.converted = converted, .failed = failed}), text);
    }
};

QTEST_GUILESS_MAIN(TestRunProgress)
#include "tst_runprogress.moc"
