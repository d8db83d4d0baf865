// End to end: the built qeromux under X11, driven with xdotool as a user would.
// A source with black bars is added, the Crop dialog's Auto finds the bars, OK keeps
// them, and the converted file shows the picture without them.

#include "tests/common/testclips.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>

namespace {

QString run(const QString &program, const QStringList &args, int timeoutMs = 30000)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(timeoutMs);
    return QString::fromUtf8(p.readAll());
}

QString xdotool(const QStringList &args)
{
    return run(QStringLiteral("xdotool"), args).trimmed();
}

// The first window of the process with that exact title, waiting for it to show.
QString findWindow(qint64 pid, const QString &title)
{
    for (int i = 0; i < 100; ++i) {
        const QStringList ids = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                         QString::number(pid), QStringLiteral("--name"),
                                         QStringLiteral("^%1$").arg(title)})
                                    .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        if (!ids.isEmpty())
            return ids.constFirst();
        QTest::qWait(200);
    }
    return {};
}

QPoint windowPosition(const QString &window)
{
    const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), window});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(geometry);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

void clickAt(const QString &window, QPoint at)
{
    xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), window, QString::number(at.x()), QString::number(at.y())});
    QTest::qWait(150);
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
    QTest::qWait(300);
}

// The rows above the picture that cropdetect finds black in a file.
int blackTop(const QString &file)
{
    const QString log = run(QStringLiteral("ffmpeg"), {QStringLiteral("-hide_banner"), QStringLiteral("-ss"), QStringLiteral("1"),
                                                       QStringLiteral("-i"), file, QStringLiteral("-frames:v"), QStringLiteral("5"),
                                                       QStringLiteral("-vf"), QStringLiteral("cropdetect=limit=24:round=2"),
                                                       QStringLiteral("-f"), QStringLiteral("null"), QStringLiteral("-")});
    QRegularExpressionMatch last;
    for (auto it = QRegularExpression(QStringLiteral("y1:(\\d+)")).globalMatch(log); it.hasNext();)
        last = it.next();
    return last.hasMatch() ? last.captured(1).toInt() : -1;
}

QSize pictureSize(const QString &file)
{
    const QStringList parts = run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                                              QStringLiteral("v:0"), QStringLiteral("-show_entries"),
                                                              QStringLiteral("stream=width,height"), QStringLiteral("-of"),
                                                              QStringLiteral("csv=p=0"), file})
                                  .trimmed()
                                  .split(QLatin1Char(','));
    return parts.size() == 2 ? QSize(parts[0].toInt(), parts[1].toInt()) : QSize();
}

} // namespace

class TestCropFlow : public QObject
{
    Q_OBJECT

private slots:
    void autoCropThenConvert()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (scripts/with-display.sh)");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");

        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("users/ann"));
        QVERIFY(QDir().mkpath(home));
        // A 640x360 source whose picture has 40-pixel black bars top and bottom.
        const QString source = root.filePath(QStringLiteral("barred clip.flv"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("testsrc2=s=640x280:r=25:d=4,pad=640:360:0:60:black"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=4"), QStringLiteral("-c:v"),
                                                QStringLiteral("flv1"), QStringLiteral("-q:v"), QStringLiteral("3"), QStringLiteral("-c:a"),
                                                QStringLiteral("libmp3lame"), QStringLiteral("-ar"), QStringLiteral("44100"), source});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("USER"), QStringLiteral("ann"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
        env.insert(QStringLiteral("TMPDIR"), root.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(qEnvironmentVariable("QEROMUX_APP_DIR") + QStringLiteral("/qeromux"));
        QVERIFY(app.waitForStarted());
        const auto cleanup = qScopeGuard([&app] {
            app.kill(); // no exit steps: they would end every encoder of this user
            app.waitForFinished();
        });

        const QString main = findWindow(app.processId(), QStringLiteral("Qeromux"));
        QVERIFY2(!main.isEmpty(), "the main window did not show");
        QTest::qWait(500);
        clickAt(main, {51, 61}); // Add
        QTest::qWait(1000);
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"), source});
        xdotool({QStringLiteral("key"), QStringLiteral("Return")});
        QTest::qWait(2500); // the probe

        clickAt(main, {186, 61}); // Crop: the only row is the current job
        const QString crop = findWindow(app.processId(), QStringLiteral("Crop"));
        QVERIFY2(!crop.isEmpty(), "the crop dialog did not open");
        QTest::qWait(1500); // the still
        clickAt(crop, {62, 26 + 210}); // Auto
        QTest::qWait(4000);
        clickAt(crop, {190, 26 + 249}); // OK

        clickAt(main, {698, 505}); // Start
        const QString outDir = home + QStringLiteral("/QERO");
        QString output;
        for (int i = 0; i < 300 && output.isEmpty(); ++i) {
            const QFileInfoList done = QDir(outDir).entryInfoList({QStringLiteral("barred clip*")}, QDir::Files);
            if (!done.isEmpty())
                output = done.constFirst().absoluteFilePath();
            else
                QTest::qWait(200);
        }
        QVERIFY2(!output.isEmpty(), qPrintable(QStringLiteral("nothing converted into ") + outDir));
        // A run that ends with "No Action" leaves the program open.
        QTest::qWait(1500);
        QCOMPARE(app.state(), QProcess::Running);

        // Keep Original: the 640x280 picture left after cutting the bars (60 lines on top,
        // 20 below) is scaled to the output's width and centred between equal borders;
        // uncut bars would leave the picture lower than the middle.
        const QSize written = pictureSize(output);
        QVERIFY(written.isValid());
        int newH = int(std::lround(written.width() * 280.0 / 640.0));
        newH += newH % 2;
        int pad = (written.height() - newH) / 2;
        pad += pad % 2;
        int uncutH = int(std::lround(written.width() * 360.0 / 640.0));
        uncutH += uncutH % 2;
        const int uncutTop = (written.height() - uncutH) / 2 + int(std::lround(60.0 * uncutH / 360.0));
        const int top = blackTop(output);
        QVERIFY2(std::abs(top - pad) <= 3,
                 qPrintable(QStringLiteral("black rows at the top: %1; borders %2, with uncut bars %3").arg(top).arg(pad).arg(uncutTop)));
    }
};

QTEST_MAIN(TestCropFlow)
#include "tst_cropflow.moc"
