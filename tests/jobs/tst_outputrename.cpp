/*
 * Checks, as QtTest cases, the rules that turn the text typed for a job's output into a file name.
 * Typed text goes through completeOutputName() first, and outputNameRefusal() then judges the
 * result. settleNameClash() is tested apart from them, with the question, the discarding and the
 * lookup of other jobs passed in as callbacks, so no dialog opens. The cases share one temporary
 * folder: "out" takes the output files and is emptied before each test function and data row,
 * while "data" takes the trash. A case therefore has to create the files it wants to clash with.
 */
#include "jobs/outputrename.h"

#include <QtTest>

using namespace qeromux;

// Renaming a job's output: completion, refusal, and the clash with an existing file.
// No other row of the list writes anywhere.
const auto noJob = [](const QString &) { return false; };

class TestOutputRename : public QObject
{
    Q_OBJECT

    QTemporaryDir m_root;

    // Creates a file in "out" and returns its full path, or an empty string when opening or
    // writing fails, so callers check for emptiness. The three bytes "old" let a test recognise
    // the file after it has been moved.
    QString touch(const QString &name)
    {
        QFile file(m_root.filePath(QStringLiteral("out/") + name));
        return file.open(QIODevice::WriteOnly) && file.write("old") == 3 ? file.fileName() : QString();
    }

private slots:
    void initTestCase()
    {
        // The trash lies in the test's own folder, never in the user's.
        qputenv("XDG_DATA_HOME", m_root.filePath(QStringLiteral("data")).toUtf8());
        // "data" lies beside "out", not inside it, so the clearing in init() leaves the trash
        // alone.
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("data"))));
    }
    void init()
    {
        // QtTest calls init() before each data row too. Without the removal, a holiday.mp4 made
        // for one row would still clash in the next.
        QDir(m_root.filePath(QStringLiteral("out"))).removeRecursively();
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("out"))));
    }

    void completion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("outExt");
        QTest::addColumn<QString>("name");
        const QString mp4 = QStringLiteral(".mp4");
        const QString clip = QStringLiteral("clip.flv");
        QTest::newRow("no extension") << QStringLiteral("holiday") << clip << mp4 << QStringLiteral("holiday.mp4");
        QTest::newRow("other extension") << QStringLiteral("holiday.avi") << clip << mp4 << QStringLiteral("holiday.mp4");
        QTest::newRow("letter case differs") << QStringLiteral("holiday.MP4") << clip << mp4 << QStringLiteral("holiday.mp4");
        QTest::newRow("already right") << QStringLiteral("holiday.mp4") << clip << mp4 << QStringLiteral("holiday.mp4");
        // With nothing typed, the name comes from the source's caption: clip.flv loses its
        // extension and gains the output's, giving clip.mp4.
        QTest::newRow("emptied text") << QString() << clip << mp4 << QStringLiteral("clip.mp4");
        // A leading blank counts like emptied text: the word after it is dropped and the caption's
        // name is used.
        QTest::newRow("begins with a blank") << QStringLiteral(" holiday") << clip << mp4 << QStringLiteral("clip.mp4");
        // Both extensions have to go: clip.flv.flv gives clip.mp4, not clip.flv.mp4.
        QTest::newRow("doubled source extension") << QString() << QStringLiteral("clip.flv.flv") << mp4 << QStringLiteral("clip.mp4");
        QTest::newRow("source without extension") << QString() << QStringLiteral("clip") << mp4 << QStringLiteral("clip.mp4");
        QTest::newRow("last dot is the extension") << QStringLiteral("my.holiday") << clip << mp4 << QStringLiteral("my.mp4");
        QTest::newRow("blanks inside are kept") << QStringLiteral("my holiday 2") << clip << mp4 << QStringLiteral("my holiday 2.mp4");
        // Cut in front of the extension to the 255 bytes a name may take, never inside a character.
        QTest::newRow("too long") << QString(260, QLatin1Char('a')) << clip << mp4 << QString(251, QLatin1Char('a')) + mp4;
        // The limit counts UTF-8 bytes, not characters. 62 characters of four bytes are 248, and
        // ".mp4" makes 252; a 63rd would make 256, one more than the 255 allowed, so the name
        // stops short of the limit.
        QTest::newRow("too long, four-byte characters")
            << QStringLiteral("\U0001F3AC").repeated(64) << clip << mp4
            << QStringLiteral("\U0001F3AC").repeated(62) + mp4;
        // The cut applies to a name taken from the caption as well. Each character here is two
        // bytes in UTF-8: 125 of them and ".mp4" are 254 bytes, and 126 would be 256.
        QTest::newRow("too long from the source's name") << QString() << QString(300, QChar(0xe9)) + QStringLiteral(".flv") << mp4
                                                         << QString(125, QChar(0xe9)) + mp4;
    }
    void completion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        QFETCH(QString, outExt);
        QFETCH(QString, name);
        QCOMPARE(completeOutputName(typed, caption, outExt), name);
    }

    void refusal_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("outExt");
        QTest::addColumn<QString>("refusal"); // a word of the message; empty: accepted
        QTest::newRow("plain name") << QStringLiteral("holiday") << QStringLiteral("clip.flv") << QStringLiteral(".mp4") << QString();
        // The expected word is the slash in its quotes, so the message has to name the character
        // that is not allowed.
        QTest::newRow("a folder in the name") << QStringLiteral("../holiday") << QStringLiteral("clip.flv") << QStringLiteral(".mp4")
                                              << QStringLiteral("\"/\"");
        QTest::newRow("absolute path") << QStringLiteral("/etc/holiday") << QStringLiteral("clip.flv") << QStringLiteral(".mp4")
                                       << QStringLiteral("\"/\"");
        QTest::newRow("dot") << QStringLiteral(".") << QStringLiteral("clip.flv") << QStringLiteral(".mp4") << QStringLiteral("not a file name");
        QTest::newRow("two dots") << QStringLiteral("..") << QStringLiteral("clip.flv") << QStringLiteral(".mp4")
                                  << QStringLiteral("not a file name");
        // The one way here to an empty result: nothing typed, a caption that is all extension, and
        // no output extension to add.
        QTest::newRow("empty after completion") << QString() << QStringLiteral(".flv") << QString() << QStringLiteral("empty");
        // Completion shortens the name to 251 letters and ".mp4", exactly 255 bytes, before the
        // refusal is asked, so there is nothing left to refuse.
        QTest::newRow("name beyond 255 bytes: cut, not refused") << QString(260, QLatin1Char('a')) << QStringLiteral("clip.flv")
                                                                 << QStringLiteral(".mp4") << QString();
    }
    void refusal()
    {
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        QFETCH(QString, outExt);
        QFETCH(QString, refusal);
        const QString completed = completeOutputName(typed, caption, outExt);
        // The refusal is given the typed text beside the completed name, and the folder the output
        // goes to. An empty message means the name is accepted; otherwise the message must also
        // speak of the old name.
        const QString message = outputNameRefusal(typed, completed, m_root.filePath(QStringLiteral("out")));
        if (refusal.isEmpty())
            QVERIFY2(message.isEmpty(), qPrintable(message));
        else
            QVERIFY2(message.contains(refusal) && message.contains(QStringLiteral("old name")), qPrintable(message));
    }

    // Yes puts the old file into the trash and keeps the name; the file is not lost.
    void clashYes()
    {
        const QString old = touch(QStringLiteral("holiday.mp4"));
        QVERIFY(!old.isEmpty());
        int asked = 0;
        // The real discardFile runs here, unlike in the other clash tests, which pass a recorder.
        // The comma in the question's callback counts the call and then answers Yes.
        const QString name = settleNameClash(m_root.filePath(QStringLiteral("out")), QStringLiteral("holiday.mp4"), QStringLiteral(".mp4"),
                                             [&] { return ++asked, true; }, discardFile, noJob);
        QCOMPARE(name, QStringLiteral("holiday.mp4"));
        QCOMPARE(asked, 1);
        QVERIFY(!QFileInfo::exists(old));
        QFile trashed(m_root.filePath(QStringLiteral("data/Trash/files/holiday.mp4")));
        // Reading the content back shows that the file in the trash is the one touch() wrote, not
        // merely one of the same name.
        QVERIFY(trashed.open(QIODevice::ReadOnly));
        QCOMPARE(trashed.readAll(), QByteArray("old"));
    }

    // No gives the "(new)" names, asked again for each that exists too.
    void clashNo_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QStringList>("heldByJobs"); // outputs of other rows of the list
        // The answers in the order the questions come, true for Yes. A question beyond the end of
        // the list gets No.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("questions");
        QTest::newRow("free name") << QStringList{} << QStringList{} << QList<bool>{} << QStringLiteral("holiday.mp4") << 0;
        QTest::newRow("No") << QStringList{QStringLiteral("holiday.mp4")} << QStringList{} << QList<bool>{false} << QStringLiteral("holiday(new).mp4") << 1;
        // Each No adds another "(new)" in front of the extension: holiday.mp4 exists, No;
        // holiday(new).mp4 exists, No; holiday(new)(new).mp4 is free. That makes two questions.
        QTest::newRow("No, and that exists too")
            << QStringList{QStringLiteral("holiday.mp4"), QStringLiteral("holiday(new).mp4")} << QStringList{}
            << QList<bool>{false, false}
            << QStringLiteral("holiday(new)(new).mp4") << 2;
        QTest::newRow("No, then Yes for the (new) name")
            << QStringList{QStringLiteral("holiday.mp4"), QStringLiteral("holiday(new).mp4")} << QStringList{}
            << QList<bool>{false, true} << QStringLiteral("holiday(new).mp4") << 2;
        // Another job's output is never offered for rewriting, file or not.
        QTest::newRow("another job writes there") << QStringList{} << QStringList{QStringLiteral("holiday.mp4")}
                                                  << QList<bool>{} << QStringLiteral("holiday(new).mp4") << 0;
        // The Yes in the list must stay unused: a name held by another job is passed over before
        // any question, so the count is 0 and the file stays.
        QTest::newRow("another job's finished file")
            << QStringList{QStringLiteral("holiday.mp4")} << QStringList{QStringLiteral("holiday.mp4")} << QList<bool>{true}
            << QStringLiteral("holiday(new).mp4") << 0;
    }
    void clashNo()
    {
        QFETCH(QStringList, existing);
        QFETCH(QStringList, heldByJobs);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, name);
        QFETCH(int, questions);
        for (const QString &file : existing)
            QVERIFY(!touch(file).isEmpty());
        QStringList discarded;
        int asked = 0;
        // The discard callback only notes the file name and reports success, leaving the file on
        // disk. Other jobs' outputs are compared by file name, without the folder.
        const QString result = settleNameClash(m_root.filePath(QStringLiteral("out")), QStringLiteral("holiday.mp4"), QStringLiteral(".mp4"),
                                               [&] { return answers.value(asked++, false); },
                                               [&](const QString &path) { discarded << QFileInfo(path).fileName(); return true; },
                                               [&](const QString &path) { return heldByJobs.contains(QFileInfo(path).fileName()); });
        QCOMPARE(result, name);
        QCOMPARE(asked, questions);
        // A Yes that was really given discards one file, the one whose name is then used. Testing
        // asked as well covers the row whose Yes is never fetched.
        QCOMPARE(discarded, asked > 0 && answers.contains(true) ? QStringList{name} : QStringList{});
    }

    // A folder of that name is never thrown away; with an empty extension No still moves on.
    void clashOddCases()
    {
        const QString folder = m_root.filePath(QStringLiteral("out"));
        // A folder takes the output's name. The question's callback would answer Yes, so the empty
        // list below shows that the folder never reaches the discard callback.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/holiday.mp4")));
        QStringList discarded;
        const auto record = [&](const QString &path) { discarded << path; return true; };
        QCOMPARE(settleNameClash(folder, QStringLiteral("holiday.mp4"), QStringLiteral(".mp4"), [] { return true; }, record, noJob),
                 QStringLiteral("holiday.mp4"));
        QVERIFY(discarded.isEmpty());
        QVERIFY(QFileInfo(folder + QStringLiteral("/holiday.mp4")).isDir());
        QVERIFY(!touch(QStringLiteral("holiday")).isEmpty());
        // Without an extension "(new)" goes at the very end, and the result has to differ from the
        // name that clashed.
        QCOMPARE(settleNameClash(folder, QStringLiteral("holiday"), QString(), [] { return false; }, record, noJob),
                 QStringLiteral("holiday(new)"));
    }
};

QTEST_MAIN(TestOutputRename)
#include "tst_outputrename.moc"
