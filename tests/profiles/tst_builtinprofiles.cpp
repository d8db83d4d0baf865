// The installation data of the program folder: config.ini and the built-in library files.
#include "profiles/profileaccess.h"
#include "profiles/profilelibrary.h"

#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

using namespace qeromux;

// The MPEG-4 profiles lead the list.
constexpr int mpeg4ProfileCount = 17;
// The profiles older copies install; the sized-to-fit ones follow them.
constexpr int olderProfileCount = 21;

// Apart from the slots that check the whole list or the tool's handling of odd input, the tests
// run once per built-in profile, on rows from addProfileRows. They share m_files, which
// initTestCase fills; Qt Test runs that slot before the others, and runs each _data slot before
// the test of the same name.
class TestBuiltInProfiles : public QObject
{
    Q_OBJECT

private:
    // Empty until initTestCase sets it. The user profile path lies in m_dir, so the lookups here
    // name no profile file belonging to the user who runs the tests.
    ProfileFiles m_files;
    // Removed with its contents when the test object goes. The rows of one test share it, so a
    // file written per row needs the position in its name.
    QTemporaryDir m_dir;

    // Gives an empty array both for an empty file and for one that cannot be opened, so a caller
    // that must tell them apart checks for existence first.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The tool is looked for beside the installed data, so QEROMUX_APP_DIR has to name a folder
    // that holds both.
    QString tool() const { return m_files.appDir + QStringLiteral("/qeromux-profile"); }

    // A row carries the position, from which a test gets the name; the lookups take both. The
    // profile's name serves as the row's name, so a failure says which profile broke.
    void addProfileRows()
    {
        QTest::addColumn<int>("position");
        for (int i = 0; i < builtInProfileCount; ++i)
            QTest::newRow(qPrintable(builtInProfileNames().at(i))) << i;
    }

private slots:
    void initTestCase()
    {
        // An unset variable reads as an empty string. Without the check below, the paths would
        // start at the root of the file system, as in /Config/config.ini. A failure in this slot
        // makes Qt Test skip the other tests.
        m_files.appDir = qEnvironmentVariable("QEROMUX_APP_DIR");
        QVERIFY2(!m_files.appDir.isEmpty(), "QEROMUX_APP_DIR is not set");
        m_files.configIniPath = m_files.appDir + QStringLiteral("/Config/config.ini");
        m_files.userProfileIniPath = m_dir.filePath(QStringLiteral("userprofile.ini"));
        // Checked once here, so a wrong folder gives one failure with the path instead of a
        // failure for each profile.
        QVERIFY2(QFile::exists(m_files.configIniPath), qPrintable(m_files.configIniPath));
    }

    void allSectionsInListOrder()
    {
        // The position of a profile in the list is also the position of its section, so the
        // comparison covers order as well as names.
        QCOMPARE(readIniSectionNames(m_files.configIniPath), builtInProfileNames());
        QVERIFY(readFile(m_files.configIniPath).contains("\r\n"));
        // With each CRLF pair removed, a line feed that is left stood alone: "a\r\nb\n" becomes
        // "ab\n" and fails. The check before it is needed because an empty file would pass this
        // one.
        QVERIFY(!readFile(m_files.configIniPath).replace("\r\n", "").contains('\n'));
    }

    // Names, order and library files of the first twenty-one are what earlier versions
    // installed: user profiles and job lists name them. The sized-to-fit ones follow.
    void listKeepsItsPlaces()
    {
        // Written out by hand instead of taken from the library, so that a reordering there shows
        // up here. A new profile belongs at the end, after the twenty-one older ones and the four
        // that follow them.
        const QList<std::pair<QString, QString>> expected = {
            {QStringLiteral("iPod MPEG-4 320x240 (*.mp4)"), QStringLiteral("ipod-mpeg4-320x240")},
            {QStringLiteral("iPod MPEG-4 Mini 320x240 (*.mp4)"), QStringLiteral("ipod-mpeg4-mini-320x240")},
            {QStringLiteral("iPod MPEG-4 640x480 (*.mp4)"), QStringLiteral("ipod-mpeg4-640x480")},
            {QStringLiteral("iPod nano MPEG-4 320x240 (*.mp4)"), QStringLiteral("ipod-nano-mpeg4-320x240")},
            {QStringLiteral("iPod nano MPEG-4 Mini 320x240 (*.mp4)"), QStringLiteral("ipod-nano-mpeg4-mini-320x240")},
            {QStringLiteral("iPod nano MPEG-4 640x480 (*.mp4)"), QStringLiteral("ipod-nano-mpeg4-640x480")},
            {QStringLiteral("iPod touch MPEG-4 (*.mp4)"), QStringLiteral("ipod-touch-mpeg4")},
            {QStringLiteral("iPod touch MPEG-4 480P (*.mp4)"), QStringLiteral("ipod-touch-mpeg4-480p")},
            {QStringLiteral("iPod touch MPEG-4 Wide Screen (*.mp4)"), QStringLiteral("ipod-touch-mpeg4-wide")},
            {QStringLiteral("iPod touch MPEG-4 320x240 (*.mp4)"), QStringLiteral("ipod-touch-mpeg4-320x240")},
            {QStringLiteral("iPod Video2 For TV (*.mp4)"), QStringLiteral("ipod-video-tv")},
            {QStringLiteral("Custom iPod Video (*.mp4)"), QStringLiteral("custom-ipod-video")},
            {QStringLiteral("iPhone MPEG-4 480x320 (*.mp4)"), QStringLiteral("iphone-mpeg4-480x320")},
            {QStringLiteral("iPhone MPEG-4 480P (*.mp4)"), QStringLiteral("iphone-mpeg4-480p")},
            {QStringLiteral("iPhone MPEG-4 Wide Screen (*.mp4)"), QStringLiteral("iphone-mpeg4-wide")},
            {QStringLiteral("iPhone MPEG-4 320x240 (*.mp4)"), QStringLiteral("iphone-mpeg4-320x240")},
            {QStringLiteral("Custom iPhone Video (*.mp4)"), QStringLiteral("custom-iphone-video")},
            {QStringLiteral("iPod H.264 320x240 (*.mp4)"), QStringLiteral("ipod-h264-320x240")},
            {QStringLiteral("iPod H.264 640x480 (*.mp4)"), QStringLiteral("ipod-h264-640x480")},
            {QStringLiteral("iPhone H.264 480x320 (*.mp4)"), QStringLiteral("iphone-h264-480x320")},
            {QStringLiteral("iPhone H.264 Wide Screen (*.mp4)"), QStringLiteral("iphone-h264-wide")},
            {QStringLiteral("iPhone/iPad H.264 720p (*.mp4)"), QStringLiteral("iphone-ipad-h264-720p")},
            {QStringLiteral("iPhone/iPad H.264 1080p (*.mp4)"), QStringLiteral("iphone-ipad-h264-1080p")},
            {QStringLiteral("iPhone/iPad HEVC 1080p (*.mp4)"), QStringLiteral("iphone-ipad-hevc-1080p")},
            {QStringLiteral("iPhone/iPad HEVC 1080p HDR (*.mp4)"), QStringLiteral("iphone-ipad-hevc-1080p-hdr")},
        };
        // Must come before the loop, which indexes this list with positions up to
        // builtInProfileCount and would run past its end if the list were shorter.
        QCOMPARE(builtInProfileCount, int(expected.size()));
        for (int position = 0; position < builtInProfileCount; ++position) {
            const auto &[name, file] = expected.at(position);
            QCOMPARE(builtInProfileNames().at(position), name);
            // The default is an empty string, which equals no expected path, so a missing key
            // fails too. Position 0 has to give /Config/Profiles/ipod-mpeg4-320x240.
            QCOMPARE(readProfileValue(position, name, profilekey::libraryFile, QString(), m_files),
                     QStringLiteral("/Config/Profiles/") + file);
        }
    }

    void profile_data() { addProfileRows(); }

    void profile()
    {
        QFETCH(int, position);
        const QString name = builtInProfileNames().at(position);
        // The extension is worked out from the name alone, which ends in a file pattern such as
        // (*.mp4).
        QCOMPARE(profileExtension(name), QStringLiteral(".mp4"));

        // The default is a text no profile holds, so a key that is absent can be told from one
        // that is present but empty.
        const auto value = [&](const QString &key) {
            return readProfileValue(position, name, key, QStringLiteral("<missing>"), m_files);
        };
        // The size rule is left out of this list because the older profiles do not have it; it is
        // compared separately further down.
        for (const QString &key : {QString(profilekey::videoSize), QString(profilekey::frameRate), QString(profilekey::videoCodec),
                                   QString(profilekey::videoBitRateHigh), QString(profilekey::videoBitRateNormal),
                                   QString(profilekey::videoBitRateLow), QString(profilekey::sampleRate),
                                   QString(profilekey::channels), QString(profilekey::audioCodec),
                                   QString(profilekey::audioBitRateHigh), QString(profilekey::audioBitRateNormal),
                                   QString(profilekey::audioBitRateLow), QString(profilekey::resolutionMulti),
                                   QString(profilekey::libraryFile)})
            QVERIFY2(value(key) != QLatin1String("<missing>"), qPrintable(key));
        QVERIFY(value(profilekey::libraryFile).startsWith(QLatin1Char('/')));

        // The presets rank High >= Normal >= Low, and the quality levels name them so.
        QVERIFY(bitRateNumber(value(profilekey::videoBitRateHigh)) > bitRateNumber(value(profilekey::videoBitRateNormal)));
        // Both video comparisons are strict: two presets with the same rate fail, even though they
        // would still be in order.
        QVERIFY(bitRateNumber(value(profilekey::videoBitRateNormal)) > bitRateNumber(value(profilekey::videoBitRateLow)));
        // A rate is named by comparing it with the Normal one, so an audio High preset equal to
        // Normal could not be told apart from it by this function's arguments.
        QCOMPARE(qualityForBitRate(value(profilekey::audioBitRateHigh), value(profilekey::audioBitRateNormal)), QStringLiteral("High"));
        QCOMPARE(qualityForBitRate(value(profilekey::audioBitRateLow), value(profilekey::audioBitRateNormal)), QStringLiteral("Low"));

        // What the encoder is handed: codecs it knows, a size it can scale to, a real rate.
        // The seventeen MPEG-4 profiles come first, the H.264 ones after them, then the
        // sized-to-fit ones (the last two HEVC, the very last keeping HDR), which alone carry a
        // size rule.
        const ProfileSettings s = readProfileSettings(name, 1, 1, position, m_files);
        // True for positions 21 to 24. It selects the larger limits on size and video rate below.
        const bool fits = position >= olderProfileCount;
        // With 25 profiles this gives mpeg4 for positions 0 to 16, h264 for 17 to 22, hevc for 23
        // and hevc-hdr for 24. The HEVC cases count from the end, so a profile appended to the
        // list shifts them.
        const QString codec = position < mpeg4ProfileCount ? QStringLiteral("mpeg4")
            : position == builtInProfileCount - 1          ? QStringLiteral("hevc-hdr")
            : position == builtInProfileCount - 2          ? QStringLiteral("hevc")
                                                           : QStringLiteral("h264");
        QCOMPARE(s.videoCodec, codec);
        // The settings show a missing rule as an empty string. The next comparison reads the raw
        // key, to show that an older profile has no such key at all and not just an empty one.
        QCOMPARE(s.sizeRule, fits ? QString(sizeRuleFit) : QString());
        QCOMPARE(value(profilekey::sizeRule), fits ? QString(sizeRuleFit) : QStringLiteral("<missing>"));
        QCOMPARE(s.audioCodec, QStringLiteral("libfaac"));
        const QStringList size = s.videoSize.split(QLatin1Char('*'));
        // The bounds belong to the group, not to the single profile: a 320*240 profile is only
        // held to 640 by 480.
        const QSize largest = fits ? QSize(1920, 1080) : QSize(640, 480);
        QCOMPARE(size.size(), 2);
        // toInt gives 0 for text that is not a number, so the lower bound also rejects a malformed
        // size. Width and height must be even because video with halved colour planes cannot hold
        // an odd one.
        QVERIFY(size.at(0).toInt() > 0 && size.at(0).toInt() <= largest.width() && size.at(0).toInt() % 2 == 0);
        QVERIFY(size.at(1).toInt() > 0 && size.at(1).toInt() <= largest.height() && size.at(1).toInt() % 2 == 0);
        QVERIFY(s.frameRate.toDouble() > 0 && s.frameRate.toDouble() <= 30);
        QVERIFY(s.channels.startsWith(QLatin1Char('1')) || s.channels.startsWith(QLatin1Char('2')));
        QVERIFY(bitRateNumber(s.audioBitRate) <= 160);
        // The ceiling depends on the group as the size does: 10000 for the sized-to-fit profiles,
        // 2500 for the older ones.
        QVERIFY(bitRateNumber(s.videoBitRate) <= (fits ? 10000 : 2500));
    }

    void library_data() { addProfileRows(); }

    void library()
    {
        QFETCH(int, position);
        const QString name = builtInProfileNames().at(position);
        const QString path = profileLibraryPath(position, name, m_files);
        // Comes first because readFile would turn a missing file into empty data, and the count
        // below would then fail without naming the path.
        QVERIFY2(QFile::exists(path), qPrintable(path));
        // One image per box of the dialog; a file with fewer or more does not fit the boxes.
        QCOMPARE(readComponentImages(readFile(path)).images.size(), libraryBoxCount);

        // Loading changes boxes that already exist, so they start as the design has them, and what
        // a file leaves out keeps the design's value.
        LibraryBoxes boxes = settingsDesignBoxes();
        const auto error = loadProfileLibrary(path, boxes);
        // The message may be evaluated even when the check passes, so it must not reach into an
        // empty error.
        QVERIFY2(!error, error ? qPrintable(error->message) : "");

        const ProfileSettings normal = readProfileSettings(name, 1, 1, position, m_files);
        // In the order of the box indexes, since entry i is compared with box i below. A box that
        // moves in the enumeration has to move here as well.
        const QStringList shown = {normal.videoSize, normal.frameRate, normal.videoBitRate, normal.videoCodec,
                                   normal.audioCodec, normal.channels, normal.sampleRate, normal.audioBitRate};
        const LibraryBoxes design = settingsDesignBoxes();
        for (int i = 0; i < libraryBoxCount; ++i) {
            const ComboBoxState &box = boxes[i];
            // The choices are the design's, some left out, none added, order kept.
            qsizetype last = -1;
            for (const QString &item : box.items) {
                // Positions in the design must rise strictly. Items found at 0, 2 and 5 pass; a
                // repeated item gives the same position again and fails, and an unknown one gives
                // -1, which is never above last.
                const qsizetype at = design[i].items.indexOf(item);
                QVERIFY2(at > last, qPrintable(libraryBoxNames().at(i) + QStringLiteral(": ") + item));
                last = at;
            }
            // The text a library file shows has to agree with what config.ini says for the same
            // profile, since the two are stored separately.
            QCOMPARE(box.text, shown.at(i));
            QCOMPARE(box.style, design[i].style);
            // The size box is exempt: it may be disabled, and its text need not be one of its
            // items. Whether it is enabled is compared with the profile's own key at the end.
            if (i != VresolutionBox) {
                QVERIFY(box.enabled);
                QVERIFY2(box.itemIndex >= 0, qPrintable(libraryBoxNames().at(i)));
            }
        }
        // Every preset of the quality levels is a choice the dialog can show.
        for (int quality = 0; quality < 3; ++quality) {
            const ProfileSettings s = readProfileSettings(name, quality, quality, position, m_files);
            QVERIFY(boxes[VBitRateBox].items.contains(s.videoBitRate));
            QVERIFY(boxes[ABitRateBox].items.contains(s.audioBitRate));
        }
        // A missing key reads as empty and so counts as no choice of size, just like a value other
        // than T.
        const bool sizeChoice = readProfileValue(position, name, profilekey::resolutionMulti, QString(), m_files) == QLatin1String("T");
        QCOMPARE(boxes[VresolutionBox].enabled, sizeChoice);
    }

    void toolRoundTrip_data() { addProfileRows(); }

    // dump prints what build turns back into the same bytes.
    void toolRoundTrip()
    {
        QFETCH(int, position);
        const QString path = profileLibraryPath(position, builtInProfileNames().at(position), m_files);
        QProcess dump;
        dump.start(tool(), {QStringLiteral("dump"), path});
        // Also false if the tool could not be started, so a missing program fails here and not at
        // the exit code.
        QVERIFY(dump.waitForFinished(30000));
        QCOMPARE(dump.exitCode(), 0);
        const QByteArray text = dump.readAllStandardOutput();
        // Makes sure there is real output before it is built again.
        QVERIFY(text.contains("object VresolutionCombox: TComboBox"));
        const QString textPath = m_dir.filePath(QStringLiteral("dump%1.txt").arg(position));
        const QString rebuilt = m_dir.filePath(QStringLiteral("rebuilt%1").arg(position));
        QFile file(textPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
        // Closing flushes the text to disk; the build process started next reads the file by its
        // path.
        file.close();
        QProcess build;
        build.start(tool(), {QStringLiteral("build"), textPath, rebuilt});
        QVERIFY(build.waitForFinished(30000));
        QCOMPARE(build.exitCode(), 0);
        QCOMPARE(readFile(rebuilt), readFile(path));
    }

    // A file from a form designer: the look it stores is shown and marked as not used.
    void toolMarksSkippedProperties()
    {
        const QString text = m_dir.filePath(QStringLiteral("designer.txt"));
        const QString binary = m_dir.filePath(QStringLiteral("designer"));
        QFile textFile(text);
        QVERIFY(textFile.open(QIODevice::WriteOnly));
        // Mixes properties of both kinds: place, font and tab order, which are only looks, and the
        // selection and items, which the dialog uses.
        textFile.write("object VBitRateCombox: TComboBox\n  Left = Int16 272\n  Font.Style = Set [fsBold]\n"
                       "  TabOrder = Int8 3\n  ItemIndex = Int8 0\n  Items.Strings = List (\n    String \"256 kbps\"\n  )\nend\n");
        textFile.close();
        QProcess build;
        build.start(tool(), {QStringLiteral("build"), text, binary});
        QVERIFY(build.waitForFinished(30000));
        QCOMPARE(build.exitCode(), 0);
        QProcess dump;
        dump.start(tool(), {QStringLiteral("dump"), binary});
        QVERIFY(dump.waitForFinished(30000));
        const QByteArray shown = dump.readAllStandardOutput();
        QVERIFY2(shown.contains("  Left = Int16 272  # skipped\n"), shown.constData());
        QVERIFY(shown.contains("  Font.Style = Set [fsBold]  # skipped\n"));
        // The line feed right after the value matters: a mark added to this line would break the
        // match, so this shows that a used property is not marked.
        QVERIFY(shown.contains("  ItemIndex = Int8 0\n"));
        QVERIFY(shown.contains("  Items.Strings = List (\n"));
    }

    void toolReportsBrokenFiles()
    {
        const QString broken = m_dir.filePath(QStringLiteral("broken"));
        QFile file(broken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The image breaks off after tag 7, where the length of an identifier should follow. The
        // literal is split after \x03 because the B of Box is a hex digit and would otherwise join
        // the escape.
        file.write("TPF0\x09TComboBox\x03" "Box\x05Style\x07");
        file.close();
        QProcess dump;
        dump.start(tool(), {QStringLiteral("dump"), broken});
        QVERIFY(dump.waitForFinished(30000));
        QCOMPARE(dump.exitCode(), 1);
        QVERIFY(dump.readAllStandardError().contains("Stream read error"));

        const QString text = m_dir.filePath(QStringLiteral("bad.txt"));
        QFile textFile(text);
        QVERIFY(textFile.open(QIODevice::WriteOnly));
        // The misspelt type stands on the third line, which is the number the message has to
        // carry.
        textFile.write("object Box: TComboBox\n  Style = Ident csDropDown\n  Text = Strin \"x\"\nend\n");
        textFile.close();
        QProcess build;
        build.start(tool(), {QStringLiteral("build"), text, m_dir.filePath(QStringLiteral("never"))});
        QVERIFY(build.waitForFinished(30000));
        QCOMPARE(build.exitCode(), 1);
        QVERIFY(build.readAllStandardError().contains(":3:"));
        // A failed build must not leave an output file that could be taken for a finished library.
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("never"))));
    }
};

// Runs with a core application only, so no display is needed. The moc output is included after it
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBuiltInProfiles)
#include "tst_builtinprofiles.moc"
