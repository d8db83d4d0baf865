// The texts of the preview: the name label's shortening, the player's and the
// snapshot's command lines as the process runner splits them, the snapshot's file.

#include "platform/processes.h"
#include "preview/previewtexts.h"

#include <QtTest>

using namespace qeromux;

// The command lines are checked twice: as exact text, and after platform::splitCommandLine, where
// a source path has to come back unchanged as one argument whatever blanks, quotes or backslashes
// it holds.
class TestPreviewTexts : public QObject
{
    Q_OBJECT
private slots:
    // The limit is 22 characters: up to there the name stays whole, from 23 on it becomes the
    // first four, three dots and the last eight. A name of 23 thus shrinks to 15.
    void shortenedName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::newRow("22 characters whole") << QStringLiteral("/v/abcdefghijklmnopqr.flv") << QStringLiteral("abcdefghijklmnopqr.flv");
        QTest::newRow("22 with blanks") << QStringLiteral("/v/a b c d e f g h i .flv") << QStringLiteral("a b c d e f g h i .flv");
        QTest::newRow("23 shortened") << QStringLiteral("/v/abcdefghijklmnopqrs.flv") << QStringLiteral("abcd...pqrs.flv");
        QTest::newRow("25 shortened") << QStringLiteral("/home/ann/my_holiday_video_2008.flv") << QStringLiteral("my_h...2008.flv");
        QTest::newRow("backslash is part of the name") << QStringLiteral("/v/a\\b.flv") << QStringLiteral("a\\b.flv");
        QTest::newRow("no folder") << QStringLiteral("clip.flv") << QStringLiteral("clip.flv");
    }
    void shortenedName()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QCOMPARE(shortenedVideoName(path), caption);
    }

    void commandLines_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("plain") << QStringLiteral("/v/clip.flv");
        QTest::newRow("blanks") << QStringLiteral("/v/my holiday/clip one.flv");
        QTest::newRow("quotes and backslash") << QStringLiteral("/v/say \"hi\"\\ \\\"x.flv");
        // A backslash right before the closing quote would escape that quote if it were written as
        // it is.
        QTest::newRow("trailing backslash") << QStringLiteral("/v/odd\\");
    }
    void commandLines()
    {
        QFETCH(QString, source);
        const QString marker = QStringLiteral(QEROMUX_TOOL_MARKER);

        const QString player = playerCommandLine(source, 42);
        // The double blanks are part of the expected text; the splitter drops them, so only this
        // check would notice a change.
        QVERIFY(player.startsWith(QStringLiteral("preview ") + marker + QStringLiteral("  -ss  42 -x 320 -y 240  \"")));
        QCOMPARE(platform::splitCommandLine(player),
                 (QStringList{QStringLiteral("preview"), marker, QStringLiteral("-ss"), QStringLiteral("42"),
                              QStringLiteral("-x"), QStringLiteral("320"), QStringLiteral("-y"), QStringLiteral("240"), source}));
        // The last parameter adds one blank at the end and changes no argument.
        QCOMPARE(playerCommandLine(source, 42, true), player + QLatin1Char(' '));

        const QString file = snapshotFilePath(QStringLiteral("/out dir/"), source, 7);
        // The name is what follows the last slash, with its extension kept: /v/clip.flv at second
        // 7 gives /out dir/clip.flv-7.bmp. A backslash does not separate folders.
        QCOMPARE(file, QStringLiteral("/out dir/") + source.mid(source.lastIndexOf(QLatin1Char('/')) + 1) + QStringLiteral("-7.bmp"));
        const QString snapshot = snapshotCommandLine(source, 7, file);
        QVERIFY(snapshot.startsWith(QStringLiteral("vidmill ") + marker + QStringLiteral(" -i \"")));
        // This is the stretch between the two quoted paths, from the source's closing quote to the
        // file's opening one.
        QVERIFY(snapshot.contains(QStringLiteral("\"   -f  image2  -t  0.0001 -ss  7   \"")));
        QCOMPARE(platform::splitCommandLine(snapshot),
                 (QStringList{QStringLiteral("vidmill"), marker, QStringLiteral("-i"), source, QStringLiteral("-f"),
                              QStringLiteral("image2"), QStringLiteral("-t"), QStringLiteral("0.0001"), QStringLiteral("-ss"),
                              QStringLiteral("7"), file}));
    }

    void snapshotFile()
    {
        // The designed example, in this system's paths.
        QCOMPARE(snapshotFilePath(QStringLiteral("/d/out/"), QStringLiteral("/c/clips/party.flv"), 42),
                 QStringLiteral("/d/out/party.flv-42.bmp"));
        QCOMPARE(folderWithSeparator(QStringLiteral("/d/out/party.mp4")), QStringLiteral("/d/out/"));
        // Without a slash there is no folder to keep, and the result is empty rather than a lone
        // separator.
        QCOMPARE(folderWithSeparator(QStringLiteral("party.mp4")), QString());
    }
};

// Only texts are handled, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestPreviewTexts)
#include "tst_previewtexts.moc"
