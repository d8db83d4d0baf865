/*
 * Checks how a profile name, its position in the list and a quality choice turn into encoder
 * settings, a library path and a line in a grouped list. Built-in profiles come first in the list
 * and user profiles follow, so the position alone decides which of two INI files is read. Both
 * files are written once before the other slots run, and no later slot changes them, so the tables
 * can rely on their exact content. Bit rate comparison, file extensions and grouping are tested on
 * names and numbers without those files.
 */
#include "profiles/profileaccess.h"
#include "profiles/profilegroups.h"

#include "tools/converterror.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qeromux;
using namespace Qt::StringLiterals;

class TestProfileAccess : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // Shared by the slots that read profiles; a test that needs other paths changes a copy.
    ProfileFiles m_files;

    void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the test file");
        file.write(content);
    }

private slots:
    // Qt Test runs this slot once before the others. [Shared (*.mp4)] stands in both files with a
    // different VideoCodec, so a result shows which file was read. [My clips (*.mp4)] lacks
    // several keys to bring out the defaults, and the filename under [Long (*.mp4)] has 151
    // characters, too many for a room of 99 but not for 254.
    void initTestCase()
    {
        m_files.appDir = m_dir.path();
        m_files.configIniPath = m_dir.filePath(QStringLiteral("config.ini"));
        m_files.userProfileIniPath = m_dir.filePath(QStringLiteral("userprofile.ini"));
        writeFile(m_files.configIniPath,
                  "[iPod MPEG-4 320x240 (*.mp4)]\r\nVideoSize=320*240\r\nVFR=29.97\r\nVideoCodec=mpeg4\r\n"
                  "VBRH=1500 kbps\r\nVBRN=1200 kbps\r\nVBRL=512 kbps\r\nASR=44100 Hz\r\nAC=2 Channels Stereo\r\n"
                  "AudioCodec=libfaac\r\nABRH=160 kbps\r\nABRN=128 kbps\r\nABRL=96 kbps\r\nfilename=/Config/Profiles/ipod\r\n"
                  "[Shared (*.mp4)]\r\nVideoCodec=from-config\r\n");
        writeFile(m_files.userProfileIniPath,
                  "[My clips (*.mp4)]\r\nVideoSize=480*320\r\nVideoCodec=mpeg4\r\nVBRH=2500 kbps\r\nABRL=64 kbps\r\n"
                  "filename=/home/ann/Documents/QERO/Qeromux/profile/My clips\r\n"
                  "[Shared (*.mp4)]\r\nVideoCodec=from-user\r\n"
                  "[Long (*.mp4)]\r\nfilename=/" + QByteArray(150, 'p') + "\r\n");
    }

    void extension_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("extension");
        QTest::newRow("built-in") << "iPod MPEG-4 320x240 (*.mp4)" << ".mp4";
        QTest::newRow("user profile") << "My clips (*.mp4)" << ".mp4";
        QTest::newRow("other extension") << "Phone (*.3gp)" << ".3gp";
        QTest::newRow("long extension") << "Web (*.webm)" << ".webm";
        // The text is taken from behind the first "(*" to the end of the name, less its last
        // character, so the second mask stays in the result.
        QTest::newRow("first mask counts") << "A (*.mp4) (*.avi)" << ".mp4) (*.avi";
        // The last character is dropped without checking that it is a closing bracket, which costs
        // the "4" here.
        QTest::newRow("mask without closing") << "B (*.mp4" << ".mp";
        QTest::newRow("no mask") << "Plain name" << "";
        QTest::newRow("empty") << "" << "";
    }

    void extension()
    {
        QFETCH(QString, name);
        QFETCH(QString, extension);
        QCOMPARE(profileExtension(name), extension);
    }

    // The number is what stands before "kbps", less the one character directly in front of the
    // unit, normally a blank. Both numbers are then compared: greater than the normal preset is
    // High, equal is Normal, smaller is Low.
    void quality_data()
    {
        QTest::addColumn<QString>("bitRate");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("expected");
        QTest::newRow("above") << "1500 kbps" << "1200 kbps" << "High";
        QTest::newRow("equal") << "1200 kbps" << "1200 kbps" << "Normal";
        QTest::newRow("below") << "512 kbps" << "1200 kbps" << "Low";
        QTest::newRow("audio above") << "160 kbps" << "128 kbps" << "High";
        // As texts "96" would sort after "128" and give High; as numbers it is Low.
        QTest::newRow("compared as numbers, not texts") << "96 kbps" << "128 kbps" << "Low";
        // Without a blank, the dropped character is a digit: "1200kbps" becomes 120, which equals
        // the preset of 120 here and falls below 1200 in the next row.
        QTest::newRow("1200kbps loses its last digit") << "1200kbps" << "120 kbps" << "Normal";
        QTest::newRow("1200kbps against 1200 kbps") << "1200kbps" << "1200 kbps" << "Low";
        QTest::newRow("leading blanks") << "  256 kbps" << "256 kbps" << "Normal";
        QTest::newRow("text after kbps") << "2500 kbps (max)" << "1200 kbps" << "High";
    }

    void quality()
    {
        QFETCH(QString, bitRate);
        QFETCH(QString, normal);
        QFETCH(QString, expected);
        QCOMPARE(qualityForBitRate(bitRate, normal), expected);
    }

    void qualityFailure_data()
    {
        QTest::addColumn<QString>("bitRate");
        QTest::addColumn<QString>("normal");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty box") << "" << "1200 kbps" << "'' is not a valid integer value";
        // Without the unit there is nothing in front of it to take, so the message quotes an empty
        // text and not "1200".
        QTest::newRow("no kbps") << "1200" << "1200 kbps" << "'' is not a valid integer value";
        QTest::newRow("nothing before kbps") << "kbps" << "1200 kbps" << "'' is not a valid integer value";
        QTest::newRow("one blank before kbps") << " kbps" << "1200 kbps" << "'' is not a valid integer value";
        QTest::newRow("no digits") << "abc kbps" << "1200 kbps" << "'abc' is not a valid integer value";
        // The unit is searched with case, so capitals count as no unit at all.
        QTest::newRow("units in capitals") << "1200 KBPS" << "1200 kbps" << "'' is not a valid integer value";
        QTest::newRow("bad preset") << "1200 kbps" << "fast kbps" << "'fast' is not a valid integer value";
        // The bit rate is converted before the preset, so its error is the one that surfaces.
        QTest::newRow("both bad: the bit rate is named") << "x kbps" << "y kbps" << "'x' is not a valid integer value";
    }

    // QFAIL leaves the slot when the call returns normally, so a missing exception cannot pass.
    // The full message is compared, including the quoted text that could not be converted.
    void qualityFailure()
    {
        QFETCH(QString, bitRate);
        QFETCH(QString, normal);
        QFETCH(QString, message);
        try {
            qualityForBitRate(bitRate, normal);
            QFAIL("no error");
        } catch (const ConvertError &error) {
            QCOMPARE(error.message(), message);
        }
    }

    // Positions from builtInProfileCount upwards belong to the user file; everything below,
    // including -1 for a name not in the list, goes to config.ini. The rows on both sides of the
    // limit guard against an off-by-one error.
    void indexPath_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("user");
        QTest::newRow("not in the list") << -1 << false;
        QTest::newRow("first") << 0 << false;
        QTest::newRow("last MPEG-4 built-in") << 16 << false;
        QTest::newRow("first H.264 built-in") << 17 << false;
        QTest::newRow("last built-in") << builtInProfileCount - 1 << false;
        QTest::newRow("first user") << builtInProfileCount << true;
        // This holds as long as there are at most 40 built-in profiles; a longer list needs a
        // larger number here.
        QTest::newRow("later user") << 40 << true;
    }

    void indexPath()
    {
        QFETCH(int, position);
        QFETCH(bool, user);
        QCOMPARE(profileIndexPath(position, m_files), user ? m_files.userProfileIniPath : m_files.configIniPath);
    }

    void position()
    {
        QStringList names = builtInProfileNames();
        names << QStringLiteral("My clips (*.mp4)") << QStringLiteral("iphone mpeg-4 480p (*.mp4)");
        // The first user name has index builtInProfileCount, because the user names were appended
        // right behind the built-in ones.
        QCOMPARE(profilePosition(names, QStringLiteral("MY CLIPS (*.MP4)")), builtInProfileCount);
        // The first equal name wins: a user name equal to a built-in one points at the built-in.
        QCOMPARE(profilePosition(names, QStringLiteral("iPhone MPEG-4 480P (*.mp4)")), 13);
        QCOMPARE(profilePosition(names, QStringLiteral("Nobody (*.mp4)")), -1);
        // The constant and the list must agree, since file choice and user positions are computed
        // from the constant. Adding a built-in name means changing both.
        QCOMPARE(builtInProfileNames().size(), builtInProfileCount);
    }

    // Quality 0 picks the high preset, 1 the normal and 2 the low one, separately for video and
    // audio. The expected list follows the order in which settings() gathers the fields.
    void settings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("videoQuality");
        QTest::addColumn<int>("audioQuality");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("built-in, normal")
            << "iPod MPEG-4 320x240 (*.mp4)" << 0 << 1 << 1
            << QStringList{u"320*240"_s, u"29.97"_s, u"mpeg4"_s, u"1200 kbps"_s, u"44100 Hz"_s, u"2 Channels Stereo"_s, u"libfaac"_s, u"128 kbps"_s};
        // Video 0 reads VBRH, 1500 kbps, while audio 2 reads ABRL, 96 kbps. The name in small
        // letters still finds its section.
        QTest::newRow("built-in, high and low")
            << "ipod mpeg-4 320x240 (*.mp4)" << 0 << 0 << 2
            << QStringList{u"320*240"_s, u"29.97"_s, u"mpeg4"_s, u"1500 kbps"_s, u"44100 Hz"_s, u"2 Channels Stereo"_s, u"libfaac"_s, u"96 kbps"_s};
        QTest::newRow("quality beyond 2 reads the low preset")
            << "iPod MPEG-4 320x240 (*.mp4)" << 0 << 5 << 7
            << QStringList{u"320*240"_s, u"29.97"_s, u"mpeg4"_s, u"512 kbps"_s, u"44100 Hz"_s, u"2 Channels Stereo"_s, u"libfaac"_s, u"96 kbps"_s};
        // VBRN is missing, so video quality 1 gives the fixed default of 1200 kbps; the stored
        // VBRH of 2500 kbps is not used in its place. ABRL is there and gives 64 kbps. The audio
        // codec has no default and stays empty.
        QTest::newRow("user profile with missing keys")
            << "My clips (*.mp4)" << builtInProfileCount << 1 << 2
            << QStringList{u"480*320"_s, u"Auto"_s, u"mpeg4"_s, u"1200 kbps"_s, u"44100 Hz"_s, u"2 Channels Stereo"_s, u""_s, u"64 kbps"_s};
        QTest::newRow("the position picks the file") << "Shared (*.mp4)" << builtInProfileCount << 1 << 1
            << QStringList{u""_s, u"Auto"_s, u"from-user"_s, u"1200 kbps"_s, u"44100 Hz"_s, u"2 Channels Stereo"_s, u""_s, u"128 kbps"_s};
        QTest::newRow("not in the list reads config.ini") << "Shared (*.mp4)" << -1 << 1 << 1
            << QStringList{u""_s, u"Auto"_s, u"from-config"_s, u"1200 kbps"_s, u"44100 Hz"_s, u"2 Channels Stereo"_s, u""_s, u"128 kbps"_s};
        // The default bit rates do not follow the quality: 0 asks for high, yet 1200 and 128 kbps
        // come back.
        QTest::newRow("unknown profile gives the defaults") << "Nobody (*.mp4)" << builtInProfileCount + 3 << 0 << 0
            << QStringList{u""_s, u"Auto"_s, u""_s, u"1200 kbps"_s, u"44100 Hz"_s, u"2 Channels Stereo"_s, u""_s, u"128 kbps"_s};
    }

    void settings()
    {
        QFETCH(QString, name);
        QFETCH(int, position);
        QFETCH(int, videoQuality);
        QFETCH(int, audioQuality);
        QFETCH(QStringList, expected);
        const ProfileSettings s = readProfileSettings(name, videoQuality, audioQuality, position, m_files);
        QCOMPARE((QStringList{s.videoSize, s.frameRate, s.videoCodec, s.videoBitRate, s.sampleRate, s.channels,
                              s.audioCodec, s.audioBitRate}),
                 expected);
    }

    // A missing file acts like a missing section: bit rates fall back to their defaults and the
    // size and codecs stay empty, with no error raised.
    void settingsOfMissingFile()
    {
        ProfileFiles missing = m_files;
        missing.configIniPath = m_dir.filePath(QStringLiteral("gone.ini"));
        const ProfileSettings s = readProfileSettings(builtInProfileNames().at(0), 1, 1, 0, missing);
        QCOMPARE(s.videoBitRate, QStringLiteral("1200 kbps"));
        QCOMPARE(s.audioBitRate, QStringLiteral("128 kbps"));
        QVERIFY(s.videoSize.isEmpty() && s.videoCodec.isEmpty() && s.audioCodec.isEmpty());
    }

    void libraryPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("expected");
        // The stored value starts with a slash and is joined to the program folder as it is; no
        // separator is added.
        QTest::newRow("built-in: program folder and value")
            << "iPod MPEG-4 320x240 (*.mp4)" << 0 << 99 << m_dir.path() + u"/Config/Profiles/ipod"_s;
        QTest::newRow("user: the value itself")
            << "my clips (*.mp4)" << builtInProfileCount << 99 << "/home/ann/Documents/QERO/Qeromux/profile/My clips";
        QTest::newRow("missing key") << "Shared (*.mp4)" << builtInProfileCount << 99 << "";
        // Position 3 is a built-in one, so the program folder would normally be put in front. With
        // no stored value the result must be empty, not the bare folder.
        QTest::newRow("missing section") << "Nobody (*.mp4)" << 3 << 99 << "";
        // The slash and 98 letters make up the 99 characters that remain of the 151 stored.
        QTest::newRow("cut to 99") << "Long (*.mp4)" << builtInProfileCount << 99 << u"/"_s + QString(98, QLatin1Char('p'));
        QTest::newRow("254 holds it") << "Long (*.mp4)" << builtInProfileCount << 254 << u"/"_s + QString(150, QLatin1Char('p'));
    }

    void libraryPath()
    {
        QFETCH(QString, name);
        QFETCH(int, position);
        QFETCH(int, room);
        QFETCH(QString, expected);
        QCOMPARE(profileLibraryPath(position, name, m_files, room), expected);
    }

    // Each built-in profile stands under the player it was made for; the user's own under Custom.
    void group_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("group");
        const QString today = u"iPhone and iPad today"_s, iPhone = u"iPhone (older)"_s,
                      iPod = u"iPod classic, video and touch"_s, nano = u"iPod nano"_s;
        // The group does not follow from the first word: the two built-in names that start with
        // "Custom" belong to their players, and iPod nano is kept apart from the other iPods.
        const QList<std::pair<QString, QString>> rows{
            {u"iPhone/iPad H.264 720p (*.mp4)"_s, today},  {u"iPhone/iPad HEVC 1080p (*.mp4)"_s, today},
            {u"iPhone/iPad HEVC 1080p HDR (*.mp4)"_s, today},
            {u"iPhone H.264 Wide Screen (*.mp4)"_s, iPhone}, {u"iPhone MPEG-4 480x320 (*.mp4)"_s, iPhone},
            {u"Custom iPhone Video (*.mp4)"_s, iPhone},     {u"iPod MPEG-4 320x240 (*.mp4)"_s, iPod},
            {u"iPod touch MPEG-4 Wide Screen (*.mp4)"_s, iPod}, {u"iPod Video2 For TV (*.mp4)"_s, iPod},
            {u"iPod H.264 640x480 (*.mp4)"_s, iPod},        {u"Custom iPod Video (*.mp4)"_s, iPod},
            {u"iPod nano MPEG-4 Mini 320x240 (*.mp4)"_s, nano},
        };
        for (const auto &[name, group] : rows)
            QTest::newRow(qPrintable(name)) << name << group;
        QTest::newRow("a user profile") << u"My phone (*.mp4)"_s << u"Custom"_s;
    }
    void group()
    {
        QFETCH(QString, name);
        QFETCH(QString, group);
        const QStringList names = builtInProfileNames() + QStringList{u"My phone (*.mp4)"_s};
        // The row names must match the built-in list exactly, case included, or indexOf gives -1
        // and the group of no profile is tested. The appended user name lands on
        // builtInProfileCount.
        QCOMPARE(profileGroupOf(int(names.indexOf(name))), group);
    }

    // The box lists every profile once under its group's header, today's group first;
    // a group without a profile has no header.
    void groupedLines_data()
    {
        QTest::addColumn<QStringList>("user");
        QTest::addColumn<QStringList>("headers");
        const QStringList builtIn{u"iPhone and iPad today"_s, u"iPhone (older)"_s, u"iPod classic, video and touch"_s,
                                  u"iPod nano"_s};
        QTest::newRow("built-in profiles only") << QStringList{} << builtIn;
        // B is listed before A on purpose: user profiles keep their stored order, and sorting by
        // name would fail the last check of groupedLines().
        QTest::newRow("with the user's own") << QStringList{u"B (*.mp4)"_s, u"A (*.mp4)"_s} << builtIn + QStringList{u"Custom"_s};
    }
    void groupedLines()
    {
        QFETCH(QStringList, user);
        QFETCH(QStringList, headers);
        const QStringList names = builtInProfileNames() + user;
        const QList<ProfileListLine> lines = groupedProfileLines(names);
        QStringList shownHeaders;
        QList<int> positions;
        // Holds the latest header's text while walking the lines. It starts empty, so a profile
        // line ahead of the first header fails the group comparison.
        QString group;
        for (const ProfileListLine &line : lines) {
            if (line.isHeader()) {
                shownHeaders << line.text;
                group = line.text;
                continue;
            }
            QCOMPARE(line.text, names.at(line.position));
            QCOMPARE(profileGroupOf(line.position), group);
            // Positions must rise only inside a group. When the previous profile belongs to
            // another group the order is not checked, since a new group may begin at a lower
            // position than the last one ended.
            QVERIFY2(positions.isEmpty() || profileGroupOf(positions.last()) != group || positions.last() < line.position,
                     "stored order within a group");
            positions << line.position;
        }
        QCOMPARE(shownHeaders, headers);
        QCOMPARE(lines.first().text, u"iPhone and iPad today"_s);
        QCOMPARE(lines.at(1).text, u"iPhone/iPad H.264 720p (*.mp4)"_s);
        // Once sorted, the positions must read 0, 1, 2 and so on up to the number of names.
        // Together with the size check this shows that no profile is missing or listed twice.
        std::sort(positions.begin(), positions.end());
        QCOMPARE(positions.size(), names.size());
        for (int i = 0; i < positions.size(); ++i)
            QCOMPARE(positions.at(i), i);
        // The user's profiles close the list, with positions counted on from the built-in ones.
        if (!user.isEmpty())
            QCOMPARE(lines.mid(lines.size() - 2), (QList<ProfileListLine>{{user.at(0), builtInProfileCount}, {user.at(1), builtInProfileCount + 1}}));
    }
};

QTEST_GUILESS_MAIN(TestProfileAccess)
#include "tst_profileaccess.moc"
