// The widget-free side of the settings dialog and of Save as.
#include "profiles/inifile.h"
#include "profiles/jobsettings.h"
#include "profiles/userprofilesave.h"

#include <QtTest>

using namespace qeromux;

// Checks how the settings boxes, job records and saved profiles feed one another, with no window
// shown. Values go from a job into the boxes, from the boxes into selected jobs, and from the
// boxes into a library file plus an ini section that is then read back. The apply and save tests
// share one set of changed boxes from chosenBoxes, so the values they expect are those edits on
// top of the design defaults. Files go into a temporary folder made by each test that needs one,
// so the tests can run in any order.
class TestUserSettings : public QObject
{
    Q_OBJECT

    static LibraryBoxes chosenBoxes()
    {
        // Boxes not changed below keep their design values, which the later tests expect by name:
        // Auto, mpeg4, libfaac, 44100 Hz and 2 Channels Stereo. A changed default in
        // settingsDesignBoxes therefore shows up as failures there.
        LibraryBoxes boxes = settingsDesignBoxes();
        boxes[VresolutionBox].text = QStringLiteral("200*150"); // typed, in no item
        // Index -1 with a text that is not empty stands for a typed value; the text alone has to
        // carry 200*150 into jobs and files.
        boxes[VresolutionBox].itemIndex = -1;
        boxes[VBitRateBox].itemIndex = 1;
        boxes[VBitRateBox].text = QStringLiteral("512 kbps");
        boxes[ABitRateBox].itemIndex = 4;
        boxes[ABitRateBox].text = QStringLiteral("64 kbps");
        // Differs from the state the save test sets before it loads the library, so the comparison
        // there also covers the enabled flag.
        boxes[AencoderBox].enabled = false;
        return boxes;
    }

private slots:
    // Qt Test runs this first and then calls selectJobValues once for each row. The index is the
    // position expected in the video bit rate list, and -1 goes with an empty text.
    void selectJobValues_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("offered") << "1500 kbps" << 6 << "1500 kbps";
        // The match ignores letter case, but the box ends up with the spelling of its own item,
        // not that of the job.
        QTest::newRow("other letter case") << "1500 KBPS" << 6 << "1500 kbps";
        QTest::newRow("not offered") << "700 kbps" << -1 << "";
        QTest::newRow("empty") << "" << -1 << "";
    }
    void selectJobValues()
    {
        QFETCH(QString, value);
        QFETCH(int, index);
        QFETCH(QString, text);
        LibraryBoxes boxes = settingsDesignBoxes();
        // Differs from the job's 640*480, so the check at the end can tell a box left alone from
        // one filled from the job.
        boxes[VresolutionBox].text = QStringLiteral("480*320");
        TStartRecord job;
        job.videoBitRate = value;
        job.audioBitRate = QStringLiteral("96 KBPS");
        job.frameRate = QStringLiteral("29.97");
        job.sampleRate = QStringLiteral("22050 hz");
        job.channels = QStringLiteral("1 Channel Mono");
        job.videoSize = QStringLiteral("640*480");
        job.videoCodec = QStringLiteral("h263");
        // The qualifier is needed: inside the class the plain name finds the test slot, which
        // takes no arguments and hides the function under test.
        qeromux::selectJobValues(boxes, job);
        QCOMPARE(boxes[VBitRateBox].itemIndex, index);
        QCOMPARE(boxes[VBitRateBox].text, text);
        QCOMPARE(boxes[ABitRateBox].text, QStringLiteral("96 kbps"));
        QCOMPARE(boxes[VframeRateBox].text, QStringLiteral("29.97"));
        QCOMPARE(boxes[AsampleRateBox].text, QStringLiteral("22050 Hz"));
        QCOMPARE(boxes[AChannelBox].itemIndex, 0);
        // Frame size and encoders stay the library file's.
        QCOMPARE(boxes[VresolutionBox].text, QStringLiteral("480*320"));
        QCOMPARE(boxes[VencoderBox].text, QStringLiteral("mpeg4"));
    }

    void applySettings_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("destination");     // of the first job
        QTest::addColumn<QString>("lastDestination"); // of the last
        QTest::addColumn<int>("folderAsked");
        // With .mp4 on both sides each job keeps its destination, even though the two share one
        // name, and the folder is never asked for.
        QTest::newRow("same extension") << "Mine (*.mp4)" << "typed.mp4" << "typed.mp4" << 0;
        // Two rows never write one file: the second takes the "(new)" name.
        QTest::newRow("other extension") << "Mine (*.avi)" << "clip.avi" << "clip(new).avi" << 1;
    }
    void applySettings()
    {
        QFETCH(QString, profile);
        QFETCH(QString, destination);
        QFETCH(QString, lastDestination);
        QFETCH(int, folderAsked);
        QTemporaryDir out;
        JobListModel jobs;
        // Three equal rows, of which only 0 and 2 are passed on; row 1 shows that an unselected
        // job between them is not touched. The test creates no output file, so the second name
        // does not depend on one it left on disk.
        for (int i = 0; i < 3; ++i) {
            JobRow row;
            row.caption = QStringLiteral("clip.flv");
            row.destination = QStringLiteral("typed.mp4");
            row.record.profileName = QStringLiteral("iPod MPEG-4 320x240 (*.mp4)");
            row.record.outExt = QStringLiteral(".mp4");
            row.record.destPath = out.filePath(QStringLiteral("typed.mp4"));
            row.record.channels = QStringLiteral("2 Channels Stereo");
            jobs.append(row);
        }
        LibraryBoxes boxes = chosenBoxes();
        // Longer than the record keeps: the first 18 characters are "1 Channel Mono, cu", which is
        // what the job must hold afterwards.
        boxes[AChannelBox].text = QStringLiteral("1 Channel Mono, cut at 18");
        // Attached after the rows are appended and before the settings are applied, so the count
        // covers the apply step alone.
        QSignalSpy edited(&jobs, &JobListModel::recordChanged);
        int asked = 0;
        applySettingsToJobs(jobs, {0, 2}, profile, boxes, QString(), [&] {
            ++asked;
            return out.path();
        });
        QCOMPARE(asked, folderAsked);
        for (const int row : {0, 2}) {
            const TStartRecord &job = jobs.record(row);
            QCOMPARE(job.profileName.text(), profile);
            QCOMPARE(job.outExt.text(), profileExtension(profile));
            const QString name = row == 0 ? destination : lastDestination;
            // The full path in the record and the bare name shown in the row have to change
            // together.
            QCOMPARE(job.destPath, out.filePath(name));
            QCOMPARE(jobs.row(row).destination, name);
            QCOMPARE(job.videoSize.text(), QStringLiteral("200*150"));
            QCOMPARE(job.frameRate.text(), QStringLiteral("Auto"));
            QCOMPARE(job.videoBitRate.text(), QStringLiteral("512 kbps"));
            QCOMPARE(job.videoCodec.text(), QStringLiteral("mpeg4"));
            QCOMPARE(job.audioCodec.text(), QStringLiteral("libfaac"));
            QCOMPARE(job.audioBitRate.text(), QStringLiteral("64 kbps"));
            QCOMPARE(job.sampleRate.text(), QStringLiteral("44100 Hz"));
            QCOMPARE(job.channels.text(), QStringLiteral("1 Channel Mono, cu"));
        }
        QCOMPARE(jobs.record(1).profileName.text(), QStringLiteral("iPod MPEG-4 320x240 (*.mp4)"));
        // Every changed record is told, so that the journal keeps it.
        QCOMPARE(edited.count(), 2);
        QCOMPARE(edited.at(0).at(0).toInt(), 0);
        QCOMPARE(edited.at(1).at(0).toInt(), 2);
    }

    void userProfileName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("name");
        QTest::newRow("built-in source") << "My clips" << "iPod MPEG-4 320x240 (*.mp4)" << "My clips (*.mp4)";
        QTest::newRow("blanks around") << "  My clips \t" << "iPod MPEG-4 320x240 (*.mp4)" << "My clips (*.mp4)";
        QTest::newRow("user source") << "Small" << "Big (*.avi)" << "Small (*.avi)";
        // The tail starts at the first mask and runs to the end, so "a (*.b) (*.c)" gives " (*.b)
        // (*.c)" and not just the last mask.
        QTest::newRow("tail from the first mask") << "x" << "a (*.b) (*.c)" << "x (*.b) (*.c)";
        // Without a mask in the source nothing is appended, and the profile is named exactly as
        // typed.
        QTest::newRow("source without a tail") << "x" << "Plain" << "x";
    }
    void userProfileName()
    {
        QFETCH(QString, typed);
        QFETCH(QString, source);
        QFETCH(QString, name);
        QCOMPARE(qeromux::userProfileName(typed, source), name);
    }

    // The sixteen keys in their order: High and Low presets and ResolutionMuti from the
    // source's index file, the rest from the boxes, whose rates are the Normal presets
    // too; the library file holds the boxes as shown.
    void saveWritesLibraryAndSection()
    {
        QTemporaryDir dir;
        const ProfileFiles files{dir.path(), dir.filePath(QStringLiteral("config.ini")),
                                 dir.filePath(QStringLiteral("userprofile.ini"))};
        const QString source = QStringLiteral("Src (*.mp4)");
        QVERIFY(writeIniString(files.configIniPath, source, QStringLiteral("VBRH"), QStringLiteral("1500 kbps")).ok());
        // A decoy: the saved ABRN must be 64 kbps from the boxes, not this 96. VBRH above is
        // copied as it is, while the presets the source lacks are written as empty values.
        QVERIFY(writeIniString(files.configIniPath, source, QStringLiteral("ABRN"), QStringLiteral("96 kbps")).ok());
        const QString library = dir.filePath(QStringLiteral("Mine"));
        UserProfileSave save{QStringLiteral("Mine (*.mp4)"), library, source, 3, files, chosenBoxes()};

        QVERIFY(saveUserProfile(save).ok());

        QFile ini(files.userProfileIniPath);
        // Opened without the Text flag, so the bytes arrive untranslated and the CRLF line ends
        // are compared too.
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QString expected = QStringLiteral(
            "[Mine (*.mp4)]\r\nVBRH=1500 kbps\r\nVBRN=512 kbps\r\nVBRL=\r\nABRH=\r\nABRN=64 kbps\r\nABRL=\r\n"
            "VideoSize=200*150\r\nVFR=Auto\r\nVideoCodec=mpeg4\r\nVBR=512 kbps\r\nAudioCodec=libfaac\r\n"
            "ABR=64 kbps\r\nAC=2 Channels Stereo\r\nASR=44100 Hz\r\nResolutionMuti=F\r\nfilename=%1\r\n").arg(library);
        QCOMPARE(QString::fromUtf8(ini.readAll()), expected);
        LibraryBoxes read = settingsDesignBoxes();
        // Set opposite to the saved state: the final comparison holds only if loading really turns
        // the box off again.
        read[AencoderBox].enabled = true;
        // A false result means the library was loaded; the boxes are filled in place.
        QVERIFY(!loadProfileLibrary(library, read));
        QVERIFY(read == chosenBoxes());
        // A job at Normal quality of the saved profile converts at the chosen rates.
        const ProfileSettings normal = readProfileSettings(QStringLiteral("Mine (*.mp4)"), 1, 1, builtInProfileCount, files);
        QCOMPARE(normal.videoBitRate, QStringLiteral("512 kbps"));
        QCOMPARE(normal.audioBitRate, QStringLiteral("64 kbps"));
    }

    // A key that cannot be written ends the save; the keys before it stay.
    void saveStopsAtTheFirstFailedKey()
    {
        QTemporaryDir dir;
        const ProfileFiles files{dir.path(), dir.filePath(QStringLiteral("config.ini")),
                                 dir.filePath(QStringLiteral("userprofile.ini"))};
        LibraryBoxes boxes = chosenBoxes();
        // A line break inside a value would split it over two ini lines, the second reading as a
        // section header [x]. VideoSize is the seventh key, so the six presets come before the
        // failure.
        boxes[VresolutionBox].text = QStringLiteral("200*150\n[x]");
        UserProfileSave save{QStringLiteral("Mine (*.mp4)"), dir.filePath(QStringLiteral("Mine")),
                             QStringLiteral("Src (*.mp4)"), 0, files, boxes};
        const WriteResult result = saveUserProfile(save);
        QVERIFY(!result.ok());
        QVERIFY(result.error.contains(files.userProfileIniPath));
        // The library file is already written when the key fails, and it is not removed again.
        QVERIFY(QFileInfo(save.libraryPath).isFile());
        const IniDocument ini = IniDocument::load(files.userProfileIniPath);
        // Loaded afresh from disk. ABRL is the last key before VideoSize and filename the last of
        // all, so the three checks show where the writing stopped.
        QVERIFY(ini.find(save.newName, QStringLiteral("ABRL")));
        QVERIFY(!ini.find(save.newName, QStringLiteral("VideoSize")));
        QVERIFY(!ini.find(save.newName, QStringLiteral("filename")));
    }
};

// Runs with a QCoreApplication, so no display is needed; a test added here cannot create widgets.
QTEST_GUILESS_MAIN(TestUserSettings)
#include "tst_usersettings.moc"
