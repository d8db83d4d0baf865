/*
 * Checks the list of destination folders kept in a text file: sorted without regard to case, one
 * entry for each folder however its letters are cased, and completed from a typed beginning. Each
 * test builds a DestinationHistory of its own, by add() alone or by setUp() with a file in a
 * temporary folder, so none depends on another. setUp() joins the file's lines with the default
 * folder it is given, and save() writes the list back with CR LF line ends.
 */
#include "destination/destinationhistory.h"

#include <QtTest>

using namespace qeromux;

class TestDestinationHistory : public QObject
{
    Q_OBJECT
private slots:
    void sortedWithoutCaseDuplicates()
    {
        DestinationHistory history;
        QVERIFY(history.add(QStringLiteral("/media/Music")));
        QVERIFY(history.add(QStringLiteral("/media/movies")));
        // The result of add() tells whether the list grew. The spelling that came first stays, so
        // /media/movies is kept as it was.
        QVERIFY(!history.add(QStringLiteral("/MEDIA/MOVIES")));
        QVERIFY(history.add(QStringLiteral("/home/ann/QERO")));
        // Compared by character code, "Music" would come before "movies"; this order holds only if
        // case is ignored.
        QCOMPARE(history.entries(), (QStringList{QStringLiteral("/home/ann/QERO"), QStringLiteral("/media/movies"),
                                                 QStringLiteral("/media/Music")}));
        QVERIFY(history.contains(QStringLiteral("/Media/Music")));
    }

    void roundTripWithCrLf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("destination.ini"));
        QFile seed(path);
        QVERIFY(seed.open(QIODevice::WriteOnly));
        // CR LF and bare LF are mixed on purpose. Of the five lines, /B/FILMS repeats the first
        // and drops out; the blank line stays as an empty entry and sorts first. With the default
        // folder that makes five entries again.
        seed.write("/b/Films\r\n/a/Clips\n/B/FILMS\r\n\r\n/c/Vidéos\r\n");
        seed.close();

        DestinationHistory history;
        history.setUp(path, QStringLiteral("/home/ann/QERO"));
        QCOMPARE(history.entries(), (QStringList{QString(), QStringLiteral("/a/Clips"), QStringLiteral("/b/Films"),
                                                 QStringLiteral("/c/Vidéos"), QStringLiteral("/home/ann/QERO")}));
        QVERIFY(history.save(path).ok());
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // Compared as bytes: the empty entry is written as a line of its own, the bare LF has
        // become CR LF, and é takes two bytes in UTF-8.
        QCOMPARE(written.readAll(), QByteArray("\r\n/a/Clips\r\n/b/Films\r\n/c/Vid\xc3\xa9os\r\n/home/ann/QERO\r\n"));
    }

    void missingFileIsCreatedEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("destination.ini"));
        DestinationHistory history;
        history.setUp(path, QStringLiteral("/home/ann/QERO"));
        QVERIFY(QFileInfo::exists(path));
        QCOMPARE(history.entries(), QStringList{QStringLiteral("/home/ann/QERO")});

        // Without its parent folder the file cannot be created. setUp() still offers the default
        // folder, and the failure shows only in the result of save().
        DestinationHistory noFolder;
        noFolder.setUp(dir.filePath(QStringLiteral("missing/destination.ini")), QStringLiteral("/x"));
        QCOMPARE(noFolder.entries(), QStringList{QStringLiteral("/x")});
        QVERIFY(!noFolder.save(dir.filePath(QStringLiteral("missing/destination.ini"))).ok());
    }

    void completion_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("first in sorted order") << QStringLiteral("/d/m") << QStringLiteral("/D/Movies");
        QTest::newRow("case of the letters ignored") << QStringLiteral("/D/MU") << QStringLiteral("/D/Music");
        QTest::newRow("complete entry proposes nothing") << QStringLiteral("/D/Movies") << QString();
        QTest::newRow("empty proposes nothing") << QString() << QString();
        QTest::newRow("no entry fits") << QStringLiteral("/e") << QString();
    }
    void completion()
    {
        QFETCH(QString, typed);
        QFETCH(QString, proposal);
        DestinationHistory history;
        history.add(QStringLiteral("/D/Music"));
        history.add(QStringLiteral("/D/Movies"));
        QCOMPARE(history.completion(typed).value_or(QString()), proposal);
    }
};

QTEST_GUILESS_MAIN(TestDestinationHistory)
#include "tst_destinationhistory.moc"
