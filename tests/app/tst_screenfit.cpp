// The scale the program takes on a screen too small for the asked one, and where
// its window opens so that all of it is on the screen.

#include "app/screenfit.h"

#include <QtTest>

using namespace qeromux;

// Checks fittingScale and placedInside on plain sizes and rectangles, so no window is opened. Each
// _data slot fills a table, and Qt Test runs the slot of the same base name once per row, which
// fetches its columns by the names given there. The rows share no state.
class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void scale_data()
    {
        QTest::addColumn<double>("asked");
        QTest::addColumn<QSize>("area");
        QTest::addColumn<double>("expected");
        const auto row = [](const char *name, double asked, QSize area, double expected) {
            QTest::newRow(name) << asked << area << expected;
        };
        row("1 on 1280x1024", 1, {1280, 1024}, 1);
        row("1.5 on 1280x1024 fits", 1.5, {1280, 1024}, 1.5);
        row("2 on 1280x1024 is too wide: 1", 2, {1280, 1024}, 1);
        row("2 on 1600x1200 fits", 2, {1600, 1200}, 2);
        row("1.5 on 1600x1200", 1.5, {1600, 1200}, 1.5);
        row("3 on 1600x1200: 2", 3, {1600, 1200}, 2);
        // Height alone can rule a scale out: 2 needs 1590x1124, which fits a width of 1920 but not
        // a height of 1080.
        row("2 on a screen too low: 1", 2, {1920, 1080}, 1);
        row("3 on 2560x1440: 2", 3, {2560, 1440}, 2);
        row("2.5 on 2560x1440 fits", 2.5, {2560, 1440}, 2.5);
        row("exactly the screen", 2, {1590, 1124}, 2);
        row("a pixel short", 2, {1589, 1124}, 1);
        // 795 * 1.5 is 1192.5, which takes 1193 pixels, one more than the area has; the height of
        // 843 fits exactly.
        row("half a pixel counts whole", 1.5, {1192, 843}, 1);
        row("too small even at 1 stays 1", 2, {800, 600}, 1);
        row("below 1 left as asked", 0.75, {1280, 1024}, 0.75);
    }
    void scale()
    {
        QFETCH(double, asked);
        QFETCH(QSize, area);
        QFETCH(double, expected);
        QCOMPARE(fittingScale(asked, {795, 562}, area), expected);
    }

    void place_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QPoint>("expected");
        const QRect designed(249, 113, 795, 562);
        QTest::newRow("inside stays") << designed << QRect(0, 0, 1280, 1024) << QPoint(249, 113);
        // An overhanging frame moves back just until its far edges meet the area's: 1600 - 1590 =
        // 10 and 1200 - 1124 = 76.
        QTest::newRow("scaled by 2 on 1600x1200") << QRect(498, 226, 1590, 1124) << QRect(0, 0, 1600, 1200) << QPoint(10, 76);
        QTest::newRow("the same in scaled pixels") << designed << QRect(0, 0, 800, 600) << QPoint(5, 38);
        QTest::newRow("below a top panel") << QRect(249, 10, 795, 562) << QRect(0, 30, 1280, 994) << QPoint(249, 30);
        QTest::newRow("left of and above the screen") << QRect(-100, -50, 795, 562) << QRect(0, 0, 1280, 1024) << QPoint(0, 0);
        // Aligning the far edges here would give 640 - 795 = -155, so the area's top left corner
        // wins.
        QTest::newRow("larger than the screen") << designed << QRect(0, 0, 640, 480) << QPoint(0, 0);
        QTest::newRow("too wide only") << designed << QRect(0, 0, 640, 1024) << QPoint(0, 113);
        QTest::newRow("area of a second screen") << designed << QRect(1280, 0, 1280, 1024) << QPoint(1280, 113);
    }
    void place()
    {
        QFETCH(QRect, frame);
        QFETCH(QRect, area);
        QFETCH(QPoint, expected);
        const QPoint at = placedInside(frame, area);
        QCOMPARE(at, expected);
        // A frame larger than the area cannot lie inside it, so those rows check the corner alone.
        if (frame.width() <= area.width() && frame.height() <= area.height())
            QVERIFY(area.contains(QRect(at, frame.size())));
    }
};

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
