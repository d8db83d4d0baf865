// End to end: the built qeromux on a private X server with a window manager,
// pressed with the real pointer and keyboard (xdotool) as a user would, where its
// test driver says the controls are. A source with black bars is added, the Crop
// dialog's Auto finds the bars, OK keeps them, and the converted file shows the
// picture without them.

#include "tests/common/appsession.h"
#include "tests/preview/displaytestmain.h"

#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using namespace appsession;

namespace {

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
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");

        QTemporaryDir root;
        // A 640x360 source whose picture has black bars, 60 lines on top and 20 below.
        const QString source = root.filePath(QStringLiteral("barred clip.flv"));
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"),
                                                QStringLiteral("testsrc2=s=640x280:r=25:d=4,pad=640:360:0:60:black"), QStringLiteral("-f"),
                                                QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=d=4"), QStringLiteral("-c:v"),
                                                QStringLiteral("flv1"), QStringLiteral("-q:v"), QStringLiteral("3"), QStringLiteral("-c:a"),
                                                QStringLiteral("libmp3lame"), QStringLiteral("-ar"), QStringLiteral("44100"), source});
        QVERIFY(ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0);

        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.press("Form1 addButton"));
        // The file dialog has the keyboard once the window manager has made it the active window.
        const auto dialogActive = [&app] {
            const QString active = xdotool({QStringLiteral("getactivewindow")});
            return active != app.mainWindow() && app.shownWindows().contains(active);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(dialogActive(), qPrintable(app.shownWindows().join(QLatin1Char(' ')) + QStringLiteral(" active ") + xdotool({QStringLiteral("getactivewindow")})), 10000);
        app.type(source);
        app.keys({QStringLiteral("Return")});
        QVERIFY(app.waitForStatuses(1, QStringLiteral("ready"), 30000)); // the probe

        QVERIFY(app.press("Form1 CropBtn")); // the only row is the current job
        QTRY_VERIFY_WITH_TIMEOUT(!app.send("where CropFrm autoBtn").startsWith("error"), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(app.children(QStringLiteral("vidmill")).isEmpty(), 20000); // the still is taken
        const QByteArray unCropped = app.send("text CropFrm outputLabel");
        QVERIFY(app.press("CropFrm autoBtn"));
        // The borders found are shown as the frame that is written.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            const QByteArray shown = app.send("text CropFrm outputLabel");
            return shown != unCropped && shown != "Looking for black borders...";
        }(), 30000);
        QVERIFY(app.press("CropFrm suiButton2")); // OK
        QTRY_VERIFY_WITH_TIMEOUT(app.send("where CropFrm suiButton2").startsWith("error"), 10000);

        QVERIFY(app.press("Form1 startButton"));
        QVERIFY(app.waitForStatuses(1, QStringLiteral("100%"), 60000));
        const QFileInfoList done = QDir(app.outputs()).entryInfoList({QStringLiteral("barred clip*")}, QDir::Files);
        QCOMPARE(done.size(), 1);
        const QString output = done.constFirst().absoluteFilePath();
        // A run that ends with "No Action" leaves the program open: the last row's
        // "100%" and the step after the run come in one go.
        QCOMPARE(app.process().state(), QProcess::Running);
        QVERIFY(app.state().value(QStringLiteral("visible")).toBool());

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

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestCropFlow, QCoreApplication>(true, argc, argv);
}

#include "tst_cropflow.moc"
