// The built qeromux on screens of two sizes, asked for three scales: its window
// opens wholly on the screen, at the asked scale where that fits and at the
// largest whole scale that fits where it does not.

#include "tests/common/appsession.h"
#include "tests/preview/testdisplay.h"

#include <QtTest>

using namespace appsession;

namespace {

// The window's place and size on the X server, as xwininfo reports them.
QRect windowOnScreen(const QString &window)
{
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto value = [&info](const QString &label) {
        const QRegularExpressionMatch match = QRegularExpression(label + QStringLiteral(":\\s+(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -100000;
    };
    return {value(QStringLiteral("Absolute upper-left X")), value(QStringLiteral("Absolute upper-left Y")),
            value(QStringLiteral("Width")), value(QStringLiteral("Height"))};
}

} // namespace

class TestScreenScale : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty(), "xwininfo is missing (scripts/setup-deps.sh)");
    }

    void windowInsideTheScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<double>("shown");
        for (const QSize screen : {QSize(1280, 1024), QSize(1600, 1200)}) {
            const QByteArray size = QByteArray::number(screen.width()) + 'x' + QByteArray::number(screen.height());
            QTest::newRow(size + " at 1") << screen << QStringLiteral("1") << 1.0;
            QTest::newRow(size + " at 1.5") << screen << QStringLiteral("1.5") << 1.5;
            // 1590 pixels are wider than 1280: the window comes at 1 there.
            QTest::newRow(size + " at 2") << screen << QStringLiteral("2") << (screen.width() >= 1590 ? 2.0 : 1.0);
        }
    }
    void windowInsideTheScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(QString, asked);
        QFETCH(double, shown);
        TestDisplay display;
        std::string error;
        const std::string geometry = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()).toStdString();
        QVERIFY2(display.start(true, error, geometry), error.c_str());
        qputenv("QT_SCALE_FACTOR", asked.toLatin1());
        QTemporaryDir root;
        AppSession app(root.path());
        const bool started = app.start();
        qunsetenv("QT_SCALE_FACTOR");
        QVERIFY(started);

        const QSize expected(qRound(795 * shown), qRound(562 * shown));
        QRect frame;
        const auto inside = [&] {
            frame = windowOnScreen(app.mainWindow());
            return QRect(QPoint(), screen).contains(frame) && qAbs(frame.width() - expected.width()) <= 1
                && qAbs(frame.height() - expected.height()) <= 1;
        };
        QVERIFY2(QTest::qWaitFor(inside, 10000), qPrintable(QStringLiteral("window at %1,%2 %3x%4")
                                                                .arg(frame.x())
                                                                .arg(frame.y())
                                                                .arg(frame.width())
                                                                .arg(frame.height())));
        // START, far down on the right, is in reach (the driver names places in the
        // program's own pixels).
        const QList<QByteArray> start = app.send("where Form1 startButton").split(' ');
        QCOMPARE(start.size(), 2);
        QVERIFY(QRect(QPoint(), screen).contains((QPointF(start[0].toInt(), start[1].toInt()) * shown).toPoint()));
        app.stop();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
    }
};

QTEST_GUILESS_MAIN(TestScreenScale)
#include "tst_screenscale.moc"
