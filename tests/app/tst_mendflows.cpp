// End to end with the built qeromux, pressed with the real pointer and keyboard:
// a name edit ended by Start itself, a converted job's cell left unchanged, Trim
// pressed while the preview is still starting, a saved profile's own rates after a
// restart, a time typed without its colons.

#include "tests/common/appsession.h"
#include "tests/common/testclips.h"
#include "tests/preview/displaytestmain.h"

#include <QtNetwork>
#include <QtTest>

using namespace appsession;

namespace {

// The video stream's bit rate of a file in bits per second; 0 when unknown.
double videoBitRate(const QString &file)
{
    return run(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
                                           QStringLiteral("v:0"), QStringLiteral("-show_entries"), QStringLiteral("stream=bit_rate"),
                                           QStringLiteral("-of"), QStringLiteral("csv=p=0"), file})
        .toDouble();
}

// A clip whose picture does not compress to nothing, so the encoder spends the rate it is given.
bool makeBusyClip(const QString &path, int seconds)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"),
                  QStringLiteral("nullsrc=s=320x240:r=25:d=%1,geq=lum='128+60*sin(X/7+T*3)+20*random(1)':cb=128:cr=128").arg(seconds),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=%1").arg(seconds), QStringLiteral("-c:v"), QStringLiteral("flv1"),
                  QStringLiteral("-q:v"), QStringLiteral("2"), QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                  QStringLiteral("-ar"), QStringLiteral("44100"), QStringLiteral("-f"), QStringLiteral("flv"), path});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

} // namespace

class TestMendFlows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;

    QString clip(const QString &name, int seconds, const QString &size = QStringLiteral("320x240"))
    {
        return madeClip(m_clips, name, seconds, size);
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "xdotool is missing (scripts/setup-deps.sh)");
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty(), "xwininfo is missing (scripts/setup-deps.sh)");
    }

    // A new name typed in the Destination cell and Start pressed at once: the edit
    // ends before the run, so the file is written under the new name and the row says so.
    void renameThenStartAtOnce()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("first.flv"), 2);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({source}));
        QCOMPARE(app.send("choose afterDoneBox 0"), QByteArray("ok"));

        QVERIFY(app.pressCell(0, 3));
        app.keys({QStringLiteral("ctrl+a")});
        app.type(QStringLiteral("renamed"));
        QVERIFY(app.press("Form1 startButton"));
        QVERIFY(app.waitForStatuses(1, QStringLiteral("100%"), 180000));
        QCOMPARE(app.column("destination"), QStringList{QStringLiteral("renamed.mp4")});
        QVERIFY(QFileInfo(app.outputs() + QStringLiteral("renamed.mp4")).size() > 0);
        QVERIFY(!QFileInfo::exists(app.outputs() + QStringLiteral("first.mp4")));
        QVERIFY(!QFileInfo::exists(app.outputs() + QStringLiteral("rename.mp4")));
        QVERIFY(app.close());
    }

    // The cell of a converted job opened and left as it was, or typed over and given
    // back with Escape: no question about the job's own file, the name stays.
    void convertedJobCellLeftUnchanged()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("done.flv"), 2);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({source}));
        QVERIFY(convertAll(app, 1));
        const QString output = app.outputs() + QStringLiteral("done.mp4");
        QVERIFY(QFileInfo(output).size() > 0);
        const int windows = int(app.shownWindows().size());

        QVERIFY(app.pressCell(0, 3));
        QVERIFY(app.pressCell(0, 0)); // leaves the cell as it was, once handled
        QCOMPARE(app.shownWindows().size(), windows); // no box came up
        QCOMPARE(app.column("destination"), QStringList{QStringLiteral("done.mp4")});

        QVERIFY(app.pressCell(0, 3));
        app.keys({QStringLiteral("ctrl+a")});
        app.type(QStringLiteral("other"));
        QTRY_COMPARE_WITH_TIMEOUT(app.column("destination"), QStringList{QStringLiteral("other")}, 5000);
        app.keys({QStringLiteral("Escape")});
        QTRY_COMPARE_WITH_TIMEOUT(app.column("destination"), QStringList{QStringLiteral("done.mp4")}, 5000);
        QCOMPARE(app.shownWindows().size(), windows);
        QCOMPARE(app.column("status"), QStringList{QStringLiteral("100%")});
        QVERIFY(QFileInfo(output).size() > 0);
        QVERIFY(app.close());
    }

    // Play and at once Trim, while the player is still starting: no player is left
    // running behind the dialog, nor after it closes.
    void playThenTrimAtOnce()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("play then trim.flv"), 10);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({source}));
        QVERIFY(app.pressCell(0, 0));

        const QByteArray play = app.send("where Form1 previewBtn");
        const QByteArray trim = app.send("where Form1 trimBtn");
        QVERIFY(app.clickAt(play));
        QVERIFY(app.clickAt(trim));
        QTRY_VERIFY_WITH_TIMEOUT(!app.send("where trimFrm BitBtn5").startsWith("error"), 5000);
        // Both presses were handled, so the player started by Play is there or
        // ended: it must end, and no window of it stays.
        QTRY_COMPARE_WITH_TIMEOUT(app.children(QStringLiteral("preview")), QStringList(), 10000);
        QVERIFY(!holdsWindow(app.mainWindow(), QStringLiteral("Preview")));

        QVERIFY(app.press("trimFrm BitBtn5")); // Cancel, handled
        QTRY_VERIFY_WITH_TIMEOUT(app.send("where trimFrm BitBtn5").startsWith("error"), 5000);
        QVERIFY(!holdsWindow(app.mainWindow(), QStringLiteral("Preview")));
        QCOMPARE(app.children(QStringLiteral("preview")), QStringList());
        QVERIFY(app.close());
    }

    // A profile saved with 512 kbps chosen converts at that rate at Normal quality after
    // a restart, well under its source profile's 1000 kbps.
    void savedProfileKeepsItsRate()
    {
        QTemporaryDir root;
        const QString source = m_clips.filePath(QStringLiteral("busy.flv"));
        QVERIFY(makeBusyClip(source, 6));
        const QString saved = QStringLiteral("Half (*.mp4)");
        int builtIns = 0;
        {
            AppSession app(root.path());
            QVERIFY(app.start());
            QVERIFY(app.addAndWait({source}));
            builtIns = int(app.profiles().size());
            QVERIFY(app.press("Form1 settingBtn"));
            QTRY_COMPARE_WITH_TIMEOUT(app.send("text SettingFrm VBitRateCombox"), QByteArray("1000 kbps"), 5000);
            QVERIFY(app.press("SettingFrm VBitRateCombox")); // opens its list
            app.keys({QStringLiteral("Up"), QStringLiteral("Return")});
            QTRY_COMPARE_WITH_TIMEOUT(app.send("text SettingFrm VBitRateCombox"), QByteArray("512 kbps"), 5000);
            QVERIFY(app.press("SettingFrm saveasBtn"));
            QVERIFY(app.press("saveasFrm profileEdit1"));
            app.keys({QStringLiteral("ctrl+a")});
            app.type(QStringLiteral("Half"));
            QVERIFY(app.press("saveasFrm okBtn"));
            QVERIFY(app.press("SettingFrm BitBtn3")); // Cancel: the job stays as it was
            QTRY_COMPARE_WITH_TIMEOUT(app.profiles().value(builtIns), saved, 5000);
            QVERIFY(app.close());
        }
        AppSession again(root.path());
        QVERIFY(again.start());
        QCOMPARE(again.profiles().value(builtIns), saved);
        QCOMPARE(again.send("choose afterDoneBox 0"), QByteArray("ok"));
        // Two copies added at the source profile's Normal; the second pressed and given the
        // saved profile (a choice changes the pressed job only).
        const QString copy = m_clips.filePath(QStringLiteral("busy copy.flv"));
        QVERIFY(QFile::copy(source, copy));
        QCOMPARE(again.send("drop " + source.toUtf8()), QByteArray("ok"));
        QCOMPARE(again.send("drop " + copy.toUtf8()), QByteArray("ok"));
        QTRY_COMPARE_WITH_TIMEOUT(again.column("status"), QStringList(2, QStringLiteral("ready")), 30000);
        QVERIFY(again.pressCell(1, 0));
        QCOMPARE(again.send("choose profileBox " + QByteArray::number(builtIns)), QByteArray("ok"));
        QVERIFY(again.press("Form1 startButton"));
        QVERIFY(again.waitForStatuses(2, QStringLiteral("100%"), 180000));
        const QStringList names = again.column("destination");
        const double atSource = videoBitRate(again.outputs() + names.at(0));
        const double atSaved = videoBitRate(again.outputs() + names.at(1));
        QVERIFY2(atSource > 0 && atSaved > 0, qPrintable(names.join(u',')));
        QVERIFY2(atSaved < 0.75 * atSource, qPrintable(QStringLiteral("%1 against %2").arg(atSaved).arg(atSource)));
        QVERIFY2(atSaved < 1000000, qPrintable(QString::number(atSaved)));
        QVERIFY(again.close());
    }

    // A digit that makes the start no time of day brings up the error box over the trim
    // dialog; once it is closed the end typed before is still there, and the start keeps
    // its text.
    void errorBoxOverTrimKeepsTypedTimes()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("ten seconds.flv"), 10);
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({source}));
        QVERIFY(app.press("Form1 trimBtn"));
        QVERIFY(app.press("trimFrm edit2"));
        app.keys({QStringLiteral("Home")});
        app.type(QStringLiteral("000008"));
        QCOMPARE(app.send("text trimFrm edit2"), QByteArray("00:00:08"));
        const int windows = int(app.shownWindows().size());
        QVERIFY(app.press("trimFrm edit1"));
        app.keys({QStringLiteral("Home")});
        app.type(QStringLiteral("3")); // hour 30
        QTRY_COMPARE_WITH_TIMEOUT(int(app.shownWindows().size()), windows + 1, 5000); // the error box
        app.keys({QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(int(app.shownWindows().size()), windows, 5000);
        QCOMPARE(app.send("text trimFrm edit2"), QByteArray("00:00:08"));
        QCOMPARE(app.send("text trimFrm edit1"), QByteArray("30:00:00"));
        QVERIFY(app.press("trimFrm BitBtn5"));
        QTRY_VERIFY_WITH_TIMEOUT(app.send("where trimFrm BitBtn5").startsWith("error"), 5000);
        QVERIFY(app.close());
    }

    // A start time typed as six digits over the field: the colons are stepped over.
    void trimTimeTypedWithoutColons()
    {
        QTemporaryDir root;
        const QString source = clip(QStringLiteral("two minutes.flv"), 120, QStringLiteral("160x120"));
        QVERIFY(!source.isEmpty());
        AppSession app(root.path());
        QVERIFY(app.start());
        QVERIFY(app.addAndWait({source}));
        QVERIFY(app.press("Form1 trimBtn"));
        QVERIFY(app.press("trimFrm edit1"));
        app.keys({QStringLiteral("Home")});
        app.type(QStringLiteral("000130"));
        QCOMPARE(app.send("text trimFrm edit1"), QByteArray("00:01:30"));
        QCOMPARE(app.send("text trimFrm Edit3"), QByteArray("00:00:30"));
        QVERIFY(app.press("trimFrm BitBtn5"));
        QTRY_VERIFY_WITH_TIMEOUT(app.send("where trimFrm BitBtn5").startsWith("error"), 5000);
        QVERIFY(app.close());
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestMendFlows, QCoreApplication>(true, argc, argv);
}

#include "tst_mendflows.moc"
