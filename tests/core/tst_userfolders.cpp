/*
 * Checks how the folders of a user are derived from the home folder and the desktop's documents
 * folder, and that they are made on the way. The tests give deriveUserFolders() a home of their
 * own, mostly in a temporary folder, and gather its messages through the callback. A folder that
 * cannot be made costs one message and its level in the path, while a home whose parent is missing
 * gives no result at all. Tests that change the environment or write under the real root put
 * things back before their first check that could end them early.
 */
#include "platform/userfolders.h"
#include "platform/paths.h"

#include <QtTest>

using namespace qeromux;

class TestUserFolders : public QObject
{
    Q_OBJECT
private slots:
    void allFoldersMade()
    {
        // Stands for the folder that holds the homes. Only the home itself is made beforehand; the
        // levels below it are left to deriveUserFolders().
        QTemporaryDir users;
        const QString home = users.filePath(QStringLiteral("ann"));
        QVERIFY(QDir().mkdir(home));
        QStringList messages;
        // The empty third value means that the desktop names no documents folder, so "Documents"
        // in the home is taken.
        const auto paths = deriveUserFolders({QStringLiteral("/opt/qeromux"), home, QString(), users.filePath(QStringLiteral("cache"))},
                                             [&](const QString &m) { messages << m; });
        QVERIFY(paths);
        QVERIFY(messages.isEmpty());
        const QString userDir = users.path() + QStringLiteral("/ann/Documents/QERO/Qeromux");
        QCOMPARE(paths->userDir, userDir);
        QCOMPARE(paths->defaultOutputDir, userDir);
        QCOMPARE(paths->profileDir, userDir + QStringLiteral("/profile"));
        QCOMPARE(paths->userProfileIniPath, userDir + QStringLiteral("/profile/userprofile.ini"));
        QCOMPARE(paths->destinationIniPath, userDir + QStringLiteral("/profile/destination.ini"));
        QCOMPARE(paths->configIniPath, QStringLiteral("/opt/qeromux/Config/config.ini"));
        QVERIFY(QFileInfo(paths->profileDir).isDir());
        // The default destination lies directly in the home, not under Documents like the other
        // folders.
        QCOMPARE(defaultDestinationFolder(home), home + QStringLiteral("/QERO"));
    }

    // A file standing where a folder should go makes exactly that step fail.
    void oneStepFails_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("userDir");
        QTest::addColumn<QString>("profileDir");
        // The level that fails is left out and the next ones hang from its parent: with "ann"
        // blocked, Documents goes beside it into the folder of the homes. The two blanks in the
        // message are part of the expected text.
        QTest::newRow("6a user name") << QStringLiteral("ann") << QStringLiteral("Can't create directory  /ann !")
                                      << QStringLiteral("Documents/QERO/Qeromux") << QStringLiteral("Documents/QERO/Qeromux/profile");
        // The message names the step by a fixed text, not by the folder's real name, which is
        // Documents here.
        QTest::newRow("6b documents") << QStringLiteral("ann/Documents") << QStringLiteral("Can't create directory /My Documents !")
                                      << QStringLiteral("ann/QERO/Qeromux") << QStringLiteral("ann/QERO/Qeromux/profile");
        QTest::newRow("6c QERO") << QStringLiteral("ann/Documents/QERO") << QStringLiteral("Can't create directory /QERO !")
                                 << QStringLiteral("ann/Documents/Qeromux") << QStringLiteral("ann/Documents/Qeromux/profile");
        QTest::newRow("6d product") << QStringLiteral("ann/Documents/QERO/Qeromux") << QStringLiteral("Can't create directory /PROG-NAME !")
                                    << QStringLiteral("ann/Documents/QERO") << QStringLiteral("ann/Documents/QERO/profile");
        // When the last step fails, the profile folder falls back to userDir itself.
        QTest::newRow("6e profile") << QStringLiteral("ann/Documents/QERO/Qeromux/profile") << QStringLiteral("Can't create directory /profile !")
                                    << QStringLiteral("ann/Documents/QERO/Qeromux") << QStringLiteral("ann/Documents/QERO/Qeromux");
    }
    void oneStepFails()
    {
        QFETCH(QString, blocked);
        QFETCH(QString, message);
        QFETCH(QString, userDir);
        QFETCH(QString, profileDir);
        QTemporaryDir users;
        const QString home = users.filePath(QStringLiteral("ann"));
        // In the first row the blocking file takes the place of the home, so no folder may stand
        // there.
        if (blocked != QLatin1String("ann"))
            QVERIFY(QDir().mkdir(home));
        const QString blocker = users.filePath(blocked);
        // The levels above the blocker are made beforehand, so that its own step is the only one
        // that can fail.
        QVERIFY(QDir().mkpath(QFileInfo(blocker).absolutePath()));
        // A file in the way stops mkdir for root too, which a folder without write permission
        // would not.
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QStringList messages;
        const auto paths = deriveUserFolders({QStringLiteral("/opt/q"), home, QString(), users.filePath(QStringLiteral("cache"))},
                                             [&](const QString &m) { messages << m; });
        QVERIFY(paths);
        // Exactly one message: the steps after the blocked one must succeed in the place they
        // moved to.
        QCOMPARE(messages, QStringList{message});
        QCOMPARE(paths->userDir, users.filePath(userDir));
        QCOMPARE(paths->profileDir, users.filePath(profileDir));
        QVERIFY(QFileInfo(paths->profileDir).isDir());
    }

    void noUsersFolderEndsTheProgram()
    {
        QTemporaryDir root;
        // Unlike row 6a, the parent "gone" is missing too. That is no step to leave out: there is
        // one message, no result, and the home is not made.
        const QString home = root.filePath(QStringLiteral("gone/ann"));
        QStringList messages;
        const auto paths = deriveUserFolders({QStringLiteral("/opt/q"), home, QString(), root.filePath(QStringLiteral("c"))},
                                             [&](const QString &m) { messages << m; });
        QVERIFY(!paths);
        QCOMPARE(messages, QStringList{QStringLiteral("User path is not valid!\r\n\r\nProgram terminate!")});
        QVERIFY(!QFileInfo::exists(home));
    }

    // The user's folder is $HOME whatever $USER says; the documents folder is
    // the desktop's one when it lies in $HOME.
    void homeDecides_data()
    {
        QTest::addColumn<QString>("documents"); // below the temporary root; empty for none
        QTest::addColumn<QString>("userDir");
        QTest::newRow("no documents folder set") << QString() << QStringLiteral("x/ann/Documents/QERO/Qeromux");
        QTest::newRow("desktop's documents folder") << QStringLiteral("x/ann/Dokumente")
                                                    << QStringLiteral("x/ann/Dokumente/QERO/Qeromux");
        QTest::newRow("nested documents folder") << QStringLiteral("x/ann/files/papers")
                                                 << QStringLiteral("x/ann/files/papers/QERO/Qeromux");
        // A documents folder counts only when it lies below the home. One outside is passed over
        // for "Documents", and so is the home itself in the next row.
        QTest::newRow("documents outside home") << QStringLiteral("x/elsewhere") << QStringLiteral("x/ann/Documents/QERO/Qeromux");
        QTest::newRow("documents is home") << QStringLiteral("x/ann") << QStringLiteral("x/ann/Documents/QERO/Qeromux");
    }
    void homeDecides()
    {
        QFETCH(QString, documents);
        QFETCH(QString, userDir);
        QTemporaryDir root;
        // The slash at the end is part of the test: the expected paths have single separators.
        const QString home = root.filePath(QStringLiteral("x/ann/"));
        QVERIFY(QDir().mkpath(home));
        if (!documents.isEmpty())
            QVERIFY(QDir().mkpath(root.filePath(documents)));
        const QByteArray savedUser = qgetenv("USER");
        qputenv("USER", "root");
        QStringList messages;
        const auto paths = deriveUserFolders(
            {QStringLiteral("/opt/q"), home, documents.isEmpty() ? QString() : root.filePath(documents), root.filePath(QStringLiteral("c"))},
            [&](const QString &m) { messages << m; });
        // Put back before the checks, as a failing one returns at once and would leave "root" to
        // the tests that follow.
        qputenv("USER", savedUser);
        QVERIFY(paths);
        QCOMPARE(messages, QStringList{});
        QCOMPARE(paths->userDir, root.filePath(userDir));
        // A folder named after $USER would have been made here, beside the real home.
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("x/root"))));
    }

    // A home folder directly under the root gives single separators throughout.
    void homeUnderTheRoot()
    {
        // The process number keeps test runs at the same time from meeting in the root folder.
        const QString name = QStringLiteral("qmx-home-%1").arg(QCoreApplication::applicationPid());
        if (!QDir(QStringLiteral("/")).mkdir(name))
            QSKIP("the root folder is not writable here");
        const QString home = QLatin1Char('/') + name;
        QStringList messages;
        // The cache folder is put inside the home as well, so that the one removal below takes
        // everything away.
        const auto paths = deriveUserFolders({QStringLiteral("/"), home, QString(), home + QStringLiteral("/cache")},
                                             [&](const QString &m) { messages << m; });
        // Removed before the first check, since a failing one would return and leave the folder in
        // the root.
        QDir(home).removeRecursively();
        QVERIFY(paths);
        QCOMPARE(paths->userDir, home + QStringLiteral("/Documents/QERO/Qeromux"));
        QCOMPARE(paths->destinationIniPath, home + QStringLiteral("/Documents/QERO/Qeromux/profile/destination.ini"));
        // The program folder is "/" here, so joining with a plain extra slash would give
        // "//Config/config.ini".
        QCOMPARE(paths->configIniPath, QStringLiteral("/Config/config.ini"));
        QCOMPARE(platform::joinPath(QStringLiteral("/"), QStringLiteral("root")), QStringLiteral("/root"));
        QCOMPARE(defaultDestinationFolder(QStringLiteral("/")), QStringLiteral("/QERO"));
    }

    void homeFromEnvironment()
    {
        const QByteArray savedHome = qgetenv("HOME");
        QTemporaryDir home;
        qputenv("HOME", (home.path() + QStringLiteral("/")).toUtf8());
        const QString homeDir = platform::homeDir();
        // Restored before the check, so that a failure does not leave $HOME on a temporary folder.
        qputenv("HOME", savedHome);
        QCOMPARE(homeDir, home.path());
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_userfolders.moc"
