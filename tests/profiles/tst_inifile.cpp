/*
 * Exercises reading, listing and writing of INI text against real files in a temporary folder. The
 * table slots ending in _data feed rows to the slot of the same name, which puts the row's bytes
 * on disk, makes one call and compares the outcome. Writes are checked twice: byte for byte
 * against the whole file, then by reading the value back. Slots use separate file names and the
 * helper truncates, so no row depends on what an earlier one left behind.
 */
#include "profiles/inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace qeromux;

class TestIniFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The file is opened without the Text flag, so CR LF, LF and byte order marks reach the disk
    // exactly as the row spells them. Truncate matters because the rows of one test reuse one
    // name. The local QFile closes, and so flushes, on return, before the code under test opens
    // the path.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write the test file");
        file.write(content);
        return path;
    }

    // The "<missing>" marker keeps an unreadable file apart from an empty one when a comparison
    // fails.
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("defaultValue");
        QTest::addColumn<int>("room");
        QTest::addColumn<QString>("expected");

        // VideoSize stands in both sections but VBRN only in the first, so the rows below can show
        // that a lookup stays inside its section.
        const QByteArray profile = "[iPod MPEG-4 320x240 (*.mp4)]\r\nVideoSize=320*240\r\nVBRN=1200 kbps\r\n"
                                   "[Other]\r\nVideoSize=640*480\r\n";
        QTest::newRow("stored value") << profile << "iPod MPEG-4 320x240 (*.mp4)" << "VideoSize" << "" << 99 << "320*240";
        QTest::newRow("missing section") << profile << "Nope" << "VideoSize" << "dflt" << 99 << "dflt";
        QTest::newRow("missing key") << profile << "Other" << "VBRN" << "1200 kbps" << 99 << "1200 kbps";
        QTest::newRow("key of another section is not seen") << profile << "Other" << "VBRN" << "" << 99 << "";
        QTest::newRow("section and key ignore case") << profile << "IPOD mpeg-4 320X240 (*.MP4)" << "videosize" << "" << 99 << "320*240";
        QTest::newRow("first key wins") << QByteArray("[S]\r\nKey=first\r\nkey=second\r\n") << "S" << "KEY" << "" << 99 << "first";
        QTest::newRow("first section wins") << QByteArray("[S]\r\nA=1\r\n[s]\r\nA=2\r\nB=3\r\n") << "S" << "A" << "" << 99 << "1";
        // [s] matches S when case is ignored, yet the search ends with the first match; B stands
        // only in the second, so the default comes back.
        QTest::newRow("later duplicate section is not searched") << QByteArray("[S]\r\nA=1\r\n[s]\r\nB=3\r\n") << "S" << "B" << "none" << 99 << "none";
        QTest::newRow("value and key trimmed") << QByteArray("[S]\r\n  Key  =   spaced value \t \r\n") << "S" << "Key" << "" << 99 << "spaced value";
        QTest::newRow("header with blanks") << QByteArray("  [ S ]  \r\nKey=v\r\n") << "S" << "Key" << "" << 99 << "v";
        // The name itself holds a "]", so ending it at the first one would give "My [x" and the
        // section would not be found.
        QTest::newRow("name holding brackets") << QByteArray("[My [x] clips (*.mp4)]\r\nKey=v\r\n") << "My [x] clips (*.mp4)" << "Key" << "" << 99 << "v";
        // A key that is present with nothing after "=" yields the empty text; the default is for
        // absent keys.
        QTest::newRow("empty value is a value") << QByteArray("[S]\r\nKey=\r\n") << "S" << "Key" << "dflt" << 99 << "";
        QTest::newRow("value holding =") << QByteArray("[S]\r\nKey=a=b\r\n") << "S" << "Key" << "" << 99 << "a=b";
        QTest::newRow("LF line ends") << QByteArray("[S]\nKey=v\n") << "S" << "Key" << "" << 99 << "v";
        QTest::newRow("no line end at the end") << QByteArray("[S]\r\nKey=v") << "S" << "Key" << "" << 99 << "v";
        // The mark must be dropped before parsing, or the first line would not begin with "[" and
        // the section would be lost.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF[S]\r\nKey=v\r\n") << "S" << "Key" << "" << 99 << "v";
        // A line without "=" is passed over and does not count as an empty value, so the search
        // goes on to the third line.
        QTest::newRow("comment and bare lines are no keys") << QByteArray("[S]\r\n;Key=c\r\nKey\r\nKey=v\r\n") << "S" << "Key" << "" << 99 << "v";
        // The literal is split before the "e" because a hex escape takes in every hex digit that
        // follows; unsplit, \x9F would swallow it.
        QTest::newRow("UTF-8 value") << QByteArray("[S]\r\nKey=Gr\xC3\xB6\xC3\x9F" "e\r\n") << "S" << "Key" << "" << 99 << QString::fromUtf8("Größe");
        QTest::newRow("value cut to 99") << QByteArray("[S]\r\nKey=" + QByteArray(300, 'v') + "\r\n") << "S" << "Key" << "" << 99 << QString(99, QLatin1Char('v'));
        QTest::newRow("value cut to 254") << QByteArray("[S]\r\nKey=" + QByteArray(300, 'v') + "\r\n") << "S" << "Key" << "" << 254 << QString(254, QLatin1Char('v'));
        // The boundary case: exactly 99 characters fit into a room of 99, so the room leaves no
        // place aside for a terminator.
        QTest::newRow("value that fits") << QByteArray("[S]\r\nKey=" + QByteArray(99, 'v') + "\r\n") << "S" << "Key" << "" << 99 << QString(99, QLatin1Char('v'));
        // The room limits the default as well as stored values: 120 characters go in and 99 come
        // out.
        QTest::newRow("default cut to room") << QByteArray() << "S" << "Key" << QString(120, QLatin1Char('d')) << 99 << QString(99, QLatin1Char('d'));
        QTest::newRow("default loses trailing blanks") << QByteArray() << "S" << "Key" << "dflt  " << 99 << "dflt";
    }

    void read()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, defaultValue);
        QFETCH(int, room);
        QFETCH(QString, expected);
        const QString path = writeFile(QStringLiteral("read.ini"), content);
        QCOMPARE(readIniString(path, section, key, defaultValue, room), expected);
    }

    void missingFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("does-not-exist.ini"));
        QCOMPARE(readIniString(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("dflt")), QStringLiteral("dflt"));
        QVERIFY(readIniSectionNames(path).isEmpty());
        QVERIFY(!QFile::exists(path)); // reading never creates the file
    }

    void sectionNames()
    {
        // The names are expected in file order, trimmed, with case kept and the repeated Zeta
        // listed twice; neither sorting nor merging may creep in.
        const QString path = writeFile(QStringLiteral("names.ini"),
                                       "; comment\r\n[Zeta (*.mp4)]\r\nA=1\r\n\r\n[alpha (*.mp4)]\r\n[ Mid ]\r\nB=2\r\n[Zeta (*.mp4)]\r\n");
        // The extra parentheses keep the commas inside the braces from being taken as macro
        // arguments.
        QCOMPARE(readIniSectionNames(path), (QStringList{QStringLiteral("Zeta (*.mp4)"), QStringLiteral("alpha (*.mp4)"),
                                                        QStringLiteral("Mid"), QStringLiteral("Zeta (*.mp4)")}));
    }

    void write_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");

        const QByteArray two = "; head\r\n[A]\r\nK1=a\r\nK2=b\r\n\r\n[B]\r\nK1=c\r\n";
        // Section and key are found regardless of case, but the file keeps its own spelling: "k1"
        // changes the line K1 and does not rename it.
        QTest::newRow("update in place keeps order")
            << two << "a" << "k1" << "new" << QByteArray("; head\r\n[A]\r\nK1=new\r\nK2=b\r\n\r\n[B]\r\nK1=c\r\n");
        // The new line goes after the last key and before the blank line, so the gap between the
        // sections survives.
        QTest::newRow("new key at the end of its section")
            << two << "A" << "K3" << "x" << QByteArray("; head\r\n[A]\r\nK1=a\r\nK2=b\r\nK3=x\r\n\r\n[B]\r\nK1=c\r\n");
        QTest::newRow("new key in the last section")
            << two << "B" << "K2" << "y" << QByteArray("; head\r\n[A]\r\nK1=a\r\nK2=b\r\n\r\n[B]\r\nK1=c\r\nK2=y\r\n");
        // A section added to a file with content gets a blank line ahead of it; the empty file in
        // the next row gets none.
        QTest::newRow("new section at the end")
            << two << "C (*.mp4)" << "K" << "z" << QByteArray("; head\r\n[A]\r\nK1=a\r\nK2=b\r\n\r\n[B]\r\nK1=c\r\n\r\n[C (*.mp4)]\r\nK=z\r\n");
        QTest::newRow("empty file") << QByteArray() << "S" << "K" << "v" << QByteArray("[S]\r\nK=v\r\n");
        QTest::newRow("LF file is written with CR LF")
            << QByteArray("[S]\nK=v\n") << "S" << "K" << "w" << QByteArray("[S]\r\nK=w\r\n");
        QTest::newRow("first of two equal sections")
            << QByteArray("[S]\r\nK=1\r\n[s]\r\nK=2\r\n") << "S" << "K" << "9" << QByteArray("[S]\r\nK=9\r\n[s]\r\nK=2\r\n");
        // Only the first mark belongs to the file; the second is part of the comment line's text.
        // Both must still be there after the rewrite.
        QTest::newRow("byte order marks: the file's and the text's")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF;x\r\n[S]\r\n") << "S" << "K" << "v"
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF;x\r\n[S]\r\nK=v\r\n");
        QTest::newRow("value is stored as given")
            << QByteArray("[S]\r\n") << "S" << "filename" << "/home/ann/My clips" << QByteArray("[S]\r\nfilename=/home/ann/My clips\r\n");
        QTest::newRow("empty section header only")
            << QByteArray("[S]\r\n\r\n[T]\r\n") << "S" << "K" << "v" << QByteArray("[S]\r\nK=v\r\n\r\n[T]\r\n");
    }

    void write()
    {
        QFETCH(QByteArray, before);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        const QString path = writeFile(QStringLiteral("write.ini"), before);
        const WriteResult result = writeIniString(path, section, key, value);
        QVERIFY2(result.ok(), qPrintable(result.error));
        QCOMPARE(readFile(path), after);
        // No row writes "<default>", so a key that cannot be found again cannot pass as a match.
        // The long room keeps the value from being cut.
        QCOMPARE(readIniString(path, section, key, QStringLiteral("<default>"), iniRoomLong), value);
    }

    // The first call creates the file and section, the second appends to it, and the third finds
    // VBRH through "vbrh" and replaces its value in place. Hence two lines at the end, not three,
    // in the order of first writing.
    void writeCreatesMissingFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("created.ini"));
        QVERIFY(writeIniString(path, QStringLiteral("A (*.mp4)"), QStringLiteral("VBRH"), QStringLiteral("1500 kbps")).ok());
        QVERIFY(writeIniString(path, QStringLiteral("A (*.mp4)"), QStringLiteral("VBRN"), QStringLiteral("1200 kbps")).ok());
        QVERIFY(writeIniString(path, QStringLiteral("A (*.mp4)"), QStringLiteral("vbrh"), QStringLiteral("2500 kbps")).ok());
        QCOMPARE(readFile(path), QByteArray("[A (*.mp4)]\r\nVBRH=2500 kbps\r\nVBRN=1200 kbps\r\n"));
    }

    // Each row would break the line structure if stored: key "a=b" with value "v" would read back
    // as key "a" with value "b=v", and a line break in a value or section could start a new
    // header.
    void writeFailures_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("key with =") << "S" << "a=b" << "v";
        QTest::newRow("empty key") << "S" << "" << "v";
        QTest::newRow("value with line break") << "S" << "K" << "v\r\n[Evil]";
        QTest::newRow("section with line break") << "S\n[T]" << "K" << "v";
    }

    // A refusal must come with an error text and leave the old bytes untouched, so the check has
    // to happen before the file is changed.
    void writeFailures()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const QByteArray before = "[S]\r\nK=old\r\n";
        const QString path = writeFile(QStringLiteral("refuse.ini"), before);
        const WriteResult result = writeIniString(path, section, key, value);
        QVERIFY(!result.ok());
        QVERIFY(!result.error.isEmpty());
        QCOMPARE(readFile(path), before);
    }

    // The parent folder is not created on demand; the write fails and the message must name the
    // path.
    void writeIntoMissingFolderFails()
    {
        const QString path = m_dir.filePath(QStringLiteral("no-such-folder/userprofile.ini"));
        const WriteResult result = writeIniString(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        QVERIFY(!result.ok());
        QVERIFY2(result.error.contains(path), qPrintable(result.error));
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
