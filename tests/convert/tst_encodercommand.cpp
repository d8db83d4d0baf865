/*
 * Checks the encoder command line that composeEncoderCommand builds from a job record. The
 * data-driven tests start from one worked job, overwrite the fields named in a data row, compose
 * the command and compare part of the resulting line, or the changed record, with fixed text. The
 * composer takes the record by reference and writes back the resolved size and a renamed
 * destination, so a fresh job is made for each run. Whether an output file exists is answered by a
 * callback, which keeps the disk out of it except in the last test. That one goes through a
 * JobListModel and a real file to see the rename reach the list.
 */
#include "convert/encodercommand.h"
#include "jobs/joblistmodel.h"
#include "platform/processes.h"

#include <algorithm>
#include <QtTest>

using namespace qeromux;

namespace {

// Two words that open the command line: the program name and the tool marker. Where the line is
// split into words again, the options therefore start at index 2.
const QString marker = QStringLiteral("vidmill ") + QStringLiteral(QEROMUX_TOOL_MARKER);

// The job of the worked example: a 640 x 360 clip to 320*240 in "Keep Original".
TStartRecord exampleJob()
{
    TStartRecord job;
    job.sourcePath = QStringLiteral("C:\\Videos\\clip.flv");
    job.duration = QStringLiteral("00:01:30");
    job.startTime = QStringLiteral("00:00:00");
    job.selLength = QStringLiteral("00:01:30");
    job.profileName = QStringLiteral("iPod");
    job.outExt = QStringLiteral(".mp4");
    job.srcWidth = 640;
    job.srcHeight = 360;
    // Written with a star on purpose: in full screen mode a size with a star gives -s, while the
    // same size with an x gives no size options.
    job.videoSize = QStringLiteral("320*240");
    // With "Auto" no -r option is written, so the expected line goes straight from the bit rate to
    // the audio codec.
    job.frameRate = QStringLiteral("Auto");
    job.videoCodec = QStringLiteral("mpeg4");
    // The blank counts. The unit goes together with the one character in front of it, so "1200
    // kbps" becomes 1200k but "1200kbps" would become 120k.
    job.videoBitRate = QStringLiteral("1200 kbps");
    job.sampleRate = QStringLiteral("44100 Hz");
    job.channels = QStringLiteral("2 Channels Stereo");
    job.audioCodec = QStringLiteral("libfaac");
    job.audioBitRate = QStringLiteral("128 kbps");
    // 1 is "Keep Original". The rows below use 0 for full screen, 2 for 16:9 and 3 for 4:3, and 7
    // as a mode outside these.
    job.zoomMode = 1;
    job.volume = 100;
    job.destPath = QStringLiteral("D:\\Out\\clip.mp4");
    return job;
}

// Overwrites the fields named in the map and leaves the rest of the job alone. A misspelt key
// fails the running test through QFAIL, which returns from this helper, so the keys sorted after
// it are not applied.
void applyChanges(TStartRecord &job, const QVariantMap &changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        const QString key = it.key();
        const QString text = it.value().toString();
        if (key == u"src") {
            // "640x360" gives width 640 and height 360. Both parts must be there, since at(1)
            // needs a second piece.
            const QStringList wh = text.split(QLatin1Char('x'));
            job.srcWidth = wh.at(0).toInt();
            job.srcHeight = wh.at(1).toInt();
        } else if (key == u"videoSize") job.videoSize = text;
        else if (key == u"zoomMode") job.zoomMode = it.value().toInt();
        else if (key == u"videoCodec") job.videoCodec = text;
        else if (key == u"audioCodec") job.audioCodec = text;
        else if (key == u"videoBitRate") job.videoBitRate = text;
        else if (key == u"audioBitRate") job.audioBitRate = text;
        else if (key == u"sampleRate") job.sampleRate = text;
        else if (key == u"channels") job.channels = text;
        else if (key == u"frameRate") job.frameRate = text;
        else if (key == u"selLength") job.selLength = text;
        else if (key == u"cropTop") job.cropTop = text;
        else if (key == u"cropLeft") job.cropLeft = text;
        else if (key == u"cropRight") job.cropRight = text;
        else if (key == u"cropBottom") job.cropBottom = text;
        else if (key == u"volume") job.volume = it.value().toInt();
        else if (key == u"sourcePath") job.sourcePath = text;
        else if (key == u"sizeRule") job.sizeRule = text;
        else if (key == u"audioStream") job.audioStream = it.value().toInt();
        else if (key == u"subtitleStream") job.subtitleStream = it.value().toInt();
        else if (key == u"subtitleFile") job.subtitleFile = text;
        else QFAIL(qPrintable(QStringLiteral("unknown field ") + key));
    }
}

// Passed as the file check where the output name is not the subject: the destination counts as
// free, so it stays as given whatever the disk holds.
bool nothingExists(const QString &)
{
    return false;
}

// The size and padding options: what lies between " -threads 3" and the volume.
QString sizePart(const QString &line)
{
    const QString from = QStringLiteral(" -threads 3");
    const qsizetype start = line.indexOf(from);
    const qsizetype end = line.indexOf(QStringLiteral("   -vol  "));
    // A line without both marks must not look like one without size options. The text returned
    // here equals no expected value, whereas an empty string would match the rows that expect no
    // options. A wmv2 job has no -threads option and ends up here.
    if (start < 0 || end < start)
        return QStringLiteral("<no size part>");
    return line.mid(start + from.size(), end - start - from.size());
}

} // namespace

// QtTest runs a slot once per row of the slot with the same name plus _data, and QFETCH reads the
// row's columns by name. A column name and its type must therefore agree in both places.
class TestEncoderCommand : public QObject
{
    Q_OBJECT
private slots:
    // Pins the whole line, blanks included. The other tests look for pieces with their surrounding
    // blanks, so a change in spacing shows here first. The picture is 640 x 360 halved to 320 x
    // 180, and the 60 lines left of 240 are split into pads of 30.
    void workedExample()
    {
        TStartRecord job = exampleJob();
        const EncoderCommand command = composeEncoderCommand(job, nothingExists);
        QCOMPARE(command.commandLine,
                 marker + QStringLiteral(R"( -y -i "C:\Videos\clip.flv"  -ss  00:00:00  -t  00:01:30  -vcodec  mpeg4  -b 1200k  -acodec  libfaac  -ac  2  -ar  44100 -ab 128k  -qscale 6 -threads 3  -padtop 30  -padbottom 30  -s 320*180   -vol  100   "D:\Out\clip.mp4")"));
        QVERIFY(!command.destPathChanged);
        QVERIFY(!command.sizeOptionsLeftOut);
        // The record keeps the frame size of 320*240 although -s carries the picture without its
        // borders, 320*180.
        QCOMPARE(job.videoSize.text(), QStringLiteral("320*240"));
    }

    // Each row gives the source size, the chosen size and the zoom mode, then the exact size
    // options and the text left in videoSize. The pads and the picture together must add up to the
    // chosen frame.
    void sizes_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("videoSizeAfter");
        const auto row = [](const char *name, const QString &src, const QString &size, int mode, const QString &expected,
                            const QString &after) {
            QTest::newRow(name) << QVariantMap{{QStringLiteral("src"), src}, {QStringLiteral("videoSize"), size},
                                               {QStringLiteral("zoomMode"), mode}}
                                << expected << after;
        };
        const QString any = QStringLiteral("0x0"); // the source does not matter outside "Keep Original"
        // 400 x 300 has the shape of 320 x 240, so there is nothing to pad.
        row("400x300 to 320*240 keep", QStringLiteral("400x300"), QStringLiteral("320*240"), 1, QStringLiteral("  -s 320*240"), QStringLiteral("320*240"));
        row("640x360 to 320*240 keep", QStringLiteral("640x360"), QStringLiteral("320*240"), 1, QStringLiteral("  -padtop 30  -padbottom 30  -s 320*180"), QStringLiteral("320*240"));
        // A pad made even is taken from the picture: the frame is the profile's, never larger.
        row("720x480 to 320*240 keep", QStringLiteral("720x480"), QStringLiteral("320*240"), 1, QStringLiteral("  -padtop 14  -padbottom 14  -s 320*212"), QStringLiteral("320*240"));
        // Height 240 gives a width of 293.3, which leaves pads of 13 whole pixels. Made even they
        // are 14, and the picture shrinks to 320 - 28 = 292.
        row("352x288 to 320*240 keep", QStringLiteral("352x288"), QStringLiteral("320*240"), 1, QStringLiteral("  -padleft 14  -padright 14  -s 292*240"), QStringLiteral("320*240"));
        // The picture would be 450 wide with pads of 95. Made even they are 96, so 640 - 192 = 448
        // remains.
        row("720x576 to 640*360 keep", QStringLiteral("720x576"), QStringLiteral("640*360"), 1, QStringLiteral("  -padleft 96  -padright 96  -s 448*360"), QStringLiteral("640*360"));
        row("1080x1920 to 480*320 keep", QStringLiteral("1080x1920"), QStringLiteral("480*320"), 1, QStringLiteral("  -padleft 150  -padright 150  -s 180*320"), QStringLiteral("480*320"));
        // The picture would be 426.7 wide, with 26.7 at each side. The fraction is cut and 26 is
        // already even, so the picture takes up the rest: 480 - 52 = 428.
        row("400x300 to 480*320 keep", QStringLiteral("400x300"), QStringLiteral("480*320"), 1, QStringLiteral("  -padleft 26  -padright 26  -s 428*320"), QStringLiteral("480*320"));
        // Height 270 would leave pads of 25. They become 26 and the picture 268 high, unlike the
        // fixed 16:9 shape of the next row.
        row("1280x720 to 480*320 keep", QStringLiteral("1280x720"), QStringLiteral("480*320"), 1, QStringLiteral("  -padtop 26  -padbottom 26  -s 480*268"), QStringLiteral("480*320"));
        // The same 270 lines as above, but the fixed shapes keep the odd pad of 25 instead of
        // making it even.
        row("480*320 in 16:9", any, QStringLiteral("480*320"), 2, QStringLiteral("  -padtop 25  -padbottom 25  -s 480*270"), QStringLiteral("480*320"));
        row("320*240 in 16:9", any, QStringLiteral("320*240"), 2, QStringLiteral("  -padtop 30  -padbottom 30  -s 320*180"), QStringLiteral("320*240"));
        row("480*320 in 4:3", any, QStringLiteral("480*320"), 3, QStringLiteral("  -padleft 26  -padright 26  -s 428*320"), QStringLiteral("480*320"));
        row("320*240 in 4:3", any, QStringLiteral("320*240"), 3, QStringLiteral("  -s 320*240"), QStringLiteral("320*240"));
        row("320*240 full screen", any, QStringLiteral("320*240"), 0, QStringLiteral("  -s 320*240"), QStringLiteral("320*240"));
        // The same size as the row above but written with an x, which full screen does not turn
        // into -s.
        row("320x240 full screen", any, QStringLiteral("320x240"), 0, QString(), QStringLiteral("320x240"));
        // "Auto" is replaced in the record by the source's size, written with an x. Full screen
        // then adds no options, just as in the row before.
        row("source size full screen", QStringLiteral("400x300"), QStringLiteral("Auto"), 0, QString(), QStringLiteral("400x300"));
        // Keeping the shape reads the filled-in 400x300 and writes it back with a star, even
        // though the size does not change.
        row("source size keep", QStringLiteral("400x300"), QStringLiteral("Auto"), 1, QStringLiteral("  -s 400*300"), QStringLiteral("400x300"));
        row("320x240 keep uses x too", QStringLiteral("640x360"), QStringLiteral("320x240"), 1, QStringLiteral("  -padtop 30  -padbottom 30  -s 320*180"), QStringLiteral("320x240"));
        // 16:9 at height 240 is 426.7 wide, so this time the borders go to the sides: pads of 106,
        // and 640 - 212 = 428 for the picture.
        row("16:9 wider than target", any, QStringLiteral("640*240"), 2, QStringLiteral("  -padleft 106  -padright 106  -s 428*240"), QStringLiteral("640*240"));
        row("other zoom mode", QStringLiteral("640x360"), QStringLiteral("320*240"), 7, QString(), QStringLiteral("320*240"));
        // Jobs outside what the size step can work with convert without size options.
        row("height 0", QStringLiteral("640x360"), QStringLiteral("320*0"), 1, QString(), QStringLiteral("320*0"));
        row("unknown source keep", QStringLiteral("0x0"), QStringLiteral("320*240"), 1, QString(), QStringLiteral("320*240"));
        // The source's size is filled in even when it is unknown, so the record ends with 0x0
        // while the command goes without size options.
        row("unknown source, own size", QStringLiteral("0x0"), QStringLiteral("Auto"), 1, QString(), QStringLiteral("0x0"));
        row("width not a number", any, QStringLiteral("abc*240"), 2, QString(), QStringLiteral("abc*240"));
        row("full screen not a number", any, QStringLiteral("320*24a"), 0, QString(), QStringLiteral("320*24a"));
    }
    void sizes()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, expected);
        QFETCH(QString, videoSizeAfter);
        TStartRecord job = exampleJob();
        applyChanges(job, changes);
        const EncoderCommand command = composeEncoderCommand(job, nothingExists);
        QCOMPARE(sizePart(command.commandLine), expected);
        QCOMPARE(job.videoSize.text(), videoSizeAfter);
        // Whatever the size step does, the destination must remain the last argument, after the
        // volume.
        QVERIFY(command.commandLine.endsWith(QStringLiteral("   \"D:\\Out\\clip.mp4\"")));
    }

    // Sources as the prober reports them (as shown: upright, square pixels), with margins;
    // the crop options follow the size options.
    void sizesOfThePictureShown_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QString>("expected");
        const auto s = [](const char *text) { return QString::fromUtf8(text); };
        // Height 240 gives a width of 135 and pads of 92.5. Cut to 92, they leave 320 - 184 = 136
        // for the picture.
        QTest::newRow("phone clip shown upright: a portrait picture between side borders")
            << QVariantMap{{s("src"), s("1080x1920")}} << s("  -padleft 92  -padright 92  -s 136*240");
        QTest::newRow("16:9 DVD shown 1024 wide: letterboxed")
            << QVariantMap{{s("src"), s("1024x576")}} << s("  -padtop 30  -padbottom 30  -s 320*180");
        // The margins come off before the shape is worked out: 480 - 60 - 60 = 360, so the picture
        // is 640 x 360 and gets the pads of the worked example.
        QTest::newRow("letterbox cut top and bottom: the 16:9 left over")
            << QVariantMap{{s("src"), s("640x480")}, {s("cropTop"), s("60")}, {s("cropBottom"), s("60")}}
            << s("  -padtop 30  -padbottom 30  -s 320*180  -croptop  60  -cropbottom  60");
        // 640 - 80 - 80 = 480, and 480 x 360 is 4:3 like the frame, so no pads are needed.
        QTest::newRow("pillarbox cut at the sides")
            << QVariantMap{{s("src"), s("640x360")}, {s("cropLeft"), s("80")}, {s("cropRight"), s("80")}}
            << s("  -s 320*240  -cropleft  80  -cropright  80");
        QTest::newRow("margins do not change the fixed shapes")
            << QVariantMap{{s("src"), s("640x480")}, {s("cropTop"), s("60")}, {s("cropBottom"), s("60")}, {s("zoomMode"), 3}}
            << s("  -s 320*240  -croptop  60  -cropbottom  60");
        QTest::newRow("nor full screen")
            << QVariantMap{{s("src"), s("640x480")}, {s("cropTop"), s("60")}, {s("zoomMode"), 0}} << s("  -s 320*240  -croptop  60");
        // 80 - 40 - 40 leaves a height of 0, which has no shape to keep. The crop options are
        // still written.
        QTest::newRow("margins that leave nothing: no size options")
            << QVariantMap{{s("src"), s("100x80")}, {s("cropTop"), s("40")}, {s("cropBottom"), s("40")}}
            << s("  -croptop  40  -cropbottom  40");
    }
    void sizesOfThePictureShown()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QString, expected);
        TStartRecord job = exampleJob();
        applyChanges(job, changes);
        const EncoderCommand command = composeEncoderCommand(job, nothingExists);
        QCOMPARE(sizePart(command.commandLine), expected);
        // The flag must be set in just those rows whose expected text has no -s. The blank after
        // -s keeps other options that begin with the same letter from matching.
        QCOMPARE(command.sizeOptionsLeftOut, !expected.contains(QStringLiteral("-s ")));
    }

    // Looks for pieces of the line instead of the whole. The blanks inside a piece are part of the
    // check, and a piece that spans two options also fixes their order. In the absent pieces a
    // trailing blank keeps "-s " from matching -ss, and "-b " and "-r " do not match -ab and -ar
    // because of the letter between.
    void pieces_data()
    {
        QTest::addColumn<QVariantMap>("changes");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        const auto s = [](const char *text) { return QString::fromUtf8(text); };
        QTest::newRow("h264 gets libx264 and a second -y")
            << QVariantMap{{s("videoCodec"), s("h264")}} << QStringList{s("  -t  00:01:30 -vcodec libx264  -y  -b 1200k")} << QStringList{};
        // Without -threads the size options follow -qscale directly, so this row cannot use
        // sizePart.
        QTest::newRow("wmv2 drops the threads")
            << QVariantMap{{s("videoCodec"), s("wmv2")}} << QStringList{s("  -vcodec  wmv2"), s("-qscale 6  -padtop 30")} << QStringList{s("-threads")};
        // The aspect comes from the picture inside the borders, 320:180, not from the 320*240
        // frame.
        QTest::newRow("xvid adds the aspect of the scaled picture")
            << QVariantMap{{s("videoCodec"), s("xvid")}} << QStringList{s("  -s 320*180  -aspect  320:180   -vol  100")} << QStringList{};
        QTest::newRow("wma becomes wmav2")
            << QVariantMap{{s("audioCodec"), s("wma")}} << QStringList{s("  -b 1200k -acodec  wmav2  -ac  2")} << QStringList{};
        QTest::newRow("one character in front of kbps is dropped")
            << QVariantMap{{s("videoBitRate"), s("1200kbps")}} << QStringList{s("  -b 120k  -acodec")} << QStringList{};
        QTest::newRow("bit rate without kbps")
            << QVariantMap{{s("videoBitRate"), s("1200")}} << QStringList{s("  -vcodec  mpeg4  -acodec")} << QStringList{s("-b ")};
        QTest::newRow("sample rate without Hz")
            << QVariantMap{{s("sampleRate"), s("44100")}} << QStringList{s("  -ac  2 -ab 128k")} << QStringList{s("-ar")};
        // Losing the audio bit rate takes -qscale away as well, so the sample rate is followed
        // directly by -threads.
        QTest::newRow("audio bit rate without kbps")
            << QVariantMap{{s("audioBitRate"), s("128")}} << QStringList{s("  -ar  44100 -threads 3")} << QStringList{s("-ab"), s("-qscale")};
        QTest::newRow("mono")
            << QVariantMap{{s("channels"), s("1 Channel Mono")}} << QStringList{s("  -ac  1  -ar  44100")} << QStringList{};
        // The first eight characters of 00:01:30.55 are 00:01:30, so fractions of a second are
        // dropped.
        QTest::newRow("length cut to eight characters")
            << QVariantMap{{s("selLength"), s("00:01:30.55")}} << QStringList{s("  -t  00:01:30  -vcodec")} << QStringList{s(".55")};
        QTest::newRow("frame rate")
            << QVariantMap{{s("frameRate"), s("25")}} << QStringList{s("  -b 1200k  -r  25  -acodec")} << QStringList{};
        // A margin of "0" is still written as an option. A margin that was not filled in is left
        // out, as the next row shows.
        QTest::newRow("crops in order, 0 included")
            << QVariantMap{{s("cropTop"), s("0")}, {s("cropLeft"), s("2")}, {s("cropRight"), s("3")}, {s("cropBottom"), s("4")}}
            << QStringList{s("  -s 320*180  -croptop  0  -cropleft  2  -cropright  3  -cropbottom  4   -vol  100")} << QStringList{};
        QTest::newRow("only the filled crop")
            << QVariantMap{{s("cropRight"), s("8")}} << QStringList{s("  -s 320*180  -cropright  8   -vol")} << QStringList{s("-croptop"), s("-cropleft"), s("-cropbottom")};
        QTest::newRow("volume")
            << QVariantMap{{s("volume"), 250}} << QStringList{s("   -vol  250   \"D:")} << QStringList{};
        // Sized to fit: vidmill gets the box, the cap and the ceiling; no pads, whatever the zoom mode.
        const auto fit = [&](const QVariantMap &changes) {
            QVariantMap all{{s("sizeRule"), s("Fit")}, {s("videoSize"), s("1280*720")}, {s("frameRate"), s("30")},
                            {s("videoBitRate"), s("4000 kbps")}};
            // Inserting a map replaces the values of keys already there, so a row can override the
            // defaults above, such as the box or the rate.
            all.insert(changes);
            return all;
        };
        QTest::newRow("fit: box, cap and ceiling")
            << fit({}) << QStringList{s("  -maxrate 4000k  -fpsmax  30  -acodec"), s(" -threads 3  -fit  1280*720   -vol  100")}
            << QStringList{s("-b "), s("-r "), s("-pad"), s("-s ")};
        // Mode 1 is covered by the row above, since the worked job already has it.
        for (const int mode : {0, 2, 3, 7})
            QTest::addRow("fit ignores zoom mode %d", mode)
                << fit({{s("zoomMode"), mode}}) << QStringList{s(" -threads 3  -fit  1280*720   -vol")} << QStringList{s("-pad"), s("-s ")};
        QTest::newRow("fit with crops: vidmill crops first")
            << fit({{s("cropTop"), s("8")}, {s("cropBottom"), s("8")}})
            << QStringList{s("  -fit  1280*720  -croptop  8  -cropbottom  8   -vol")} << QStringList{s("-pad")};
        QTest::newRow("fit box written with x")
            << fit({{s("videoSize"), s("1920x1080")}}) << QStringList{s("  -fit  1920*1080   -vol")} << QStringList{s("-s ")};
        QTest::newRow("fit without a box keeps the source's size")
            << fit({{s("videoSize"), s("Auto")}}) << QStringList{s(" -threads 3   -vol")} << QStringList{s("-fit"), s("-s ")};
        QTest::newRow("fit with Auto rate has no ceiling")
            << fit({{s("frameRate"), s("Auto")}}) << QStringList{s("  -maxrate 4000k  -acodec")} << QStringList{s("-fpsmax"), s("-r ")};
        // The rule's name is compared with its case: "fit" is not "Fit", so the job takes the
        // ordinary path with -b, pads and -s.
        QTest::newRow("another rule is no rule")
            << QVariantMap{{s("sizeRule"), s("fit")}} << QStringList{s("  -b 1200k"), s("  -s 320*180")} << QStringList{s("-fit"), s("-maxrate")};
        // The sound and subtitles chosen; none chosen adds nothing.
        QTest::newRow("no track chosen")
            << QVariantMap{} << QStringList{s("   -vol  100   \"D:")} << QStringList{s("-atrack"), s("-strack"), s("-subfile")};
        QTest::newRow("audio track and subtitle track")
            << QVariantMap{{s("audioStream"), 2}, {s("subtitleStream"), 4}} << QStringList{s("   -vol  100  -atrack  2  -strack  4   \"D:")}
            << QStringList{s("-subfile")};
        QTest::newRow("subtitle file beside the source, quoted")
            << QVariantMap{{s("subtitleFile"), s("C:\\Videos\\my clip.srt")}}
            << QStringList{s("   -vol  100  -subfile  \"C:\\Videos\\my clip.srt\"   \"D:")} << QStringList{s("-atrack"), s("-strack")};
        QTest::newRow("empty codec leaves the option bare")
            << QVariantMap{{s("videoCodec"), QString()}} << QStringList{s("  -vcodec    -b 1200k")} << QStringList{};
    }
    void pieces()
    {
        QFETCH(QVariantMap, changes);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        TStartRecord job = exampleJob();
        applyChanges(job, changes);
        const QString line = composeEncoderCommand(job, nothingExists).commandLine;
        // On failure the whole line is printed, because the missing piece alone would not show
        // what was written in its place.
        for (const QString &piece : present)
            QVERIFY2(line.contains(piece), qPrintable(line));
        for (const QString &piece : absent)
            QVERIFY2(!line.contains(piece), qPrintable(line));
    }

    // Whatever a file name holds, the encoder gets it back as one argument.
    void pathsStayOneArgument_data()
    {
        // Names that could break out of their quotes. A quote inside would end the argument early,
        // a backslash in front of it must not undo its escape, and a trailing backslash must not
        // swallow the closing quote.
        QTest::addColumn<QString>("source");
        QTest::newRow("blanks") << QStringLiteral("/home/ann/my clips/a b.flv");
        QTest::newRow("quotes and options") << QStringLiteral("/in/a\" -f x \"b.flv");
        QTest::newRow("backslash before quote") << QStringLiteral("/in/a\\\" -y.flv");
        QTest::newRow("trailing backslash") << QStringLiteral("/in/odd\\");
    }
    void pathsStayOneArgument()
    {
        QFETCH(QString, source);
        TStartRecord job = exampleJob();
        job.sourcePath = source;
        job.destPath = source + QStringLiteral(".mp4");
        // Splitting the line again is the real check: the names must come back unchanged, however
        // the composer chose to quote them.
        const QStringList words = platform::splitCommandLine(composeEncoderCommand(job, nothingExists).commandLine);
        const qsizetype input = words.indexOf(QStringLiteral("-i"));
        // indexOf gives -1 when -i is missing. Stopping here keeps the next line from comparing an
        // unrelated word.
        QVERIFY(input > 0);
        QCOMPARE(words.at(input + 1), source);
        QCOMPARE(words.last(), source + QStringLiteral(".mp4"));
        QCOMPARE(words.at(2), QStringLiteral("-y"));
    }

    void outputName_data()
    {
        QTest::addColumn<QString>("destPath");
        QTest::addColumn<QString>("outExt");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringLiteral("/out/clip.mp4") << QStringLiteral(".mp4") << QStringList{} << QStringLiteral("/out/clip.mp4");
        QTest::newRow("taken") << QStringLiteral("/out/clip.mp4") << QStringLiteral(".mp4") << QStringList{QStringLiteral("/out/clip.mp4")}
                               << QStringLiteral("/out/clip-1.mp4");
        // The mark is added to the name just tried instead of being counted up: clip, then clip-1,
        // then clip-1-1.
        QTest::newRow("taken twice") << QStringLiteral("/out/clip.mp4") << QStringLiteral(".mp4")
                                     << QStringList{QStringLiteral("/out/clip.mp4"), QStringLiteral("/out/clip-1.mp4")}
                                     << QStringLiteral("/out/clip-1-1.mp4");
        // The name is cut at the first .mp4 and what follows is dropped, so a.mp4.mp4 becomes
        // a-1.mp4 and not a.mp4-1.mp4.
        QTest::newRow("first occurrence in the name") << QStringLiteral("/out/a.mp4.mp4") << QStringLiteral(".mp4")
                                                      << QStringList{QStringLiteral("/out/a.mp4.mp4")} << QStringLiteral("/out/a-1.mp4");
        // The folder keeps its name even when it looks like the extension.
        QTest::newRow("extension in a folder name") << QStringLiteral("/v.mp4s/clip.mp4") << QStringLiteral(".mp4")
                                                    << QStringList{QStringLiteral("/v.mp4s/clip.mp4")} << QStringLiteral("/v.mp4s/clip-1.mp4");
        // When the job's extension does not occur in the name, the mark goes in front of the
        // suffix the name does have.
        QTest::newRow("name without the extension") << QStringLiteral("/out/clip.avi") << QStringLiteral(".mp4")
                                                    << QStringList{QStringLiteral("/out/clip.avi")} << QStringLiteral("/out/clip-1.avi");
        QTest::newRow("empty extension") << QStringLiteral("/out/clip") << QString()
                                         << QStringList{QStringLiteral("/out/clip")} << QStringLiteral("/out/clip-1");
        // A name of the longest the file systems take (255 bytes) is cut in front of its
        // marks, whole characters at a time, so every step gives a new name.
        const QString folder = QStringLiteral("/out/") + QString(300, QLatin1Char('f')) + QLatin1Char('/');
        // 251 characters and ".mp4" make 255 bytes. The folder alone is longer than that, which
        // shows that the limit applies to the file name and not to the path.
        const QString longest = folder + QString(251, QLatin1Char('n')) + QStringLiteral(".mp4");
        // The mark "-1" needs two bytes, so 249 + 2 + 4 is 255 again.
        const QString cut = folder + QString(249, QLatin1Char('n'));
        QTest::newRow("longest name") << longest << QStringLiteral(".mp4") << QStringList{longest} << cut + QStringLiteral("-1.mp4");
        // The second mark takes two more: 247 + 4 + 4 = 255. Cutting in front of the marks keeps
        // them whole, so the name differs from the one tried before.
        QTest::newRow("longest name taken twice") << longest << QStringLiteral(".mp4")
                                                  << QStringList{longest, cut + QStringLiteral("-1.mp4")}
                                                  << folder + QString(247, QLatin1Char('n')) + QStringLiteral("-1-1.mp4");
        const QString wide = folder + QString(125, QChar(0xe9)) + QStringLiteral("a.mp4"); // two bytes each
        // The name has 125 x 2 + 1 + 4 = 255 bytes. Dropping the "a" frees one byte where two are
        // needed, so a two-byte character goes as well: 124 x 2 + 2 + 4 = 254.
        QTest::newRow("longest name of two-byte characters") << wide << QStringLiteral(".mp4") << QStringList{wide}
                                                             << folder + QString(124, QChar(0xe9)) + QStringLiteral("-1.mp4");
    }
    void outputName()
    {
        QFETCH(QString, destPath);
        QFETCH(QString, outExt);
        QFETCH(QStringList, existing);
        QFETCH(QString, expected);
        TStartRecord job = exampleJob();
        job.destPath = destPath;
        job.outExt = outExt;
        // The list in the row plays the part of the disk, so names too long or too odd for a real
        // file system can be tried.
        const EncoderCommand command = composeEncoderCommand(job, [&](const QString &path) { return existing.contains(path); });
        QCOMPARE(job.destPath, expected);
        // The flag must agree with the record: set when the destination was renamed, clear when
        // the name was free.
        QCOMPARE(command.destPathChanged, expected != destPath);
        QVERIFY(command.commandLine.endsWith(QStringLiteral("   \"") + expected + QLatin1Char('"')));
    }

    // The renamed output shows in the row's Destination cell and stays for later runs.
    void renameShowsInTheList()
    {
        QTemporaryDir dir;
        const QString taken = dir.filePath(QStringLiteral("clip.mp4"));
        // A real file is needed here because the check passed below asks the disk. Opening it for
        // writing is enough to create it.
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        JobListModel jobs;
        JobRow row;
        row.destination = QStringLiteral("clip.mp4");
        row.status = JobStatus::ready();
        row.record = exampleJob();
        row.record.destPath = taken;
        jobs.append(row);
        // Set up after the append, so that it records the changes made while the command is built.
        QSignalSpy changed(&jobs, &JobListModel::dataChanged);
        const EncoderCommand command = buildEncoderCommand(jobs, 0, [](const QString &path) { return QFileInfo::exists(path); });
        QVERIFY(command.commandLine.endsWith(QLatin1Char('"') + dir.filePath(QStringLiteral("clip-1.mp4")) + QLatin1Char('"')));
        // Read back from the model, not from the local row: the new name has to be stored there to
        // hold for later runs.
        QCOMPARE(jobs.record(0).destPath, dir.filePath(QStringLiteral("clip-1.mp4")));
        QCOMPARE(jobs.index(0, JobListModel::DestinationColumn).data().toString(), QStringLiteral("clip-1.mp4"));
        // The view redraws the Destination cell.
        const bool destinationRedrawn = std::any_of(changed.cbegin(), changed.cend(), [](const QList<QVariant> &signal) {
            // dataChanged carries the top left and bottom right index of the changed block. A
            // signal for the whole row counts too, as long as the Destination column lies between
            // the two.
            const int column = JobListModel::DestinationColumn;
            return signal.at(0).toModelIndex().column() <= column && signal.at(1).toModelIndex().column() >= column;
        });
        QVERIFY(destinationRedrawn);
    }
};

// Runs with a core application and no display; the model is read here without a view.
QTEST_GUILESS_MAIN(TestEncoderCommand)
#include "tst_encodercommand.moc"
