#include "app/userfolders.h"
#include "platform/paths.h"

#include <QtTest>

using namespace qeromux;

class TestUserFolders : public QObject
{
    Q_OBJECT
private slots:
    void allFoldersMade()
    {
        QTemporaryDir users;
        const QString home = users.filePath(QStringLiteral("ann"));
        QVERIFY(QDir().mkdir(home));
        QStringList messages;
        const auto paths = deriveUserFolders({QStringLiteral("/opt/qeromux"), home, QStringLiteral("ann"), users.filePath(QStringLiteral("cache"))},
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
        QCOMPARE(defaultDestinationFolder(home), home + QStringLiteral("/QERO"));
    }

    // A file standing where a folder should go makes exactly that step fail.
    void oneStepFails_data()
    {
        QTest::addColumn<QString>("blocked");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("userDir");
        QTest::addColumn<QString>("profileDir");
        QTest::newRow("6a user name") << QStringLiteral("ann") << QStringLiteral("Can't create directory  /ann !")
                                      << QStringLiteral("Documents/QERO/Qeromux") << QStringLiteral("Documents/QERO/Qeromux/profile");
        QTest::newRow("6b documents") << QStringLiteral("ann/Documents") << QStringLiteral("Can't create directory /My Documents !")
                                      << QStringLiteral("ann/QERO/Qeromux") << QStringLiteral("ann/QERO/Qeromux/profile");
        QTest::newRow("6c QERO") << QStringLiteral("ann/Documents/QERO") << QStringLiteral("Can't create directory /QERO !")
                                 << QStringLiteral("ann/Documents/Qeromux") << QStringLiteral("ann/Documents/Qeromux/profile");
        QTest::newRow("6d product") << QStringLiteral("ann/Documents/QERO/Qeromux") << QStringLiteral("Can't create directory /PROG-NAME !")
                                    << QStringLiteral("ann/Documents/QERO") << QStringLiteral("ann/Documents/QERO/profile");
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
        const QString home = users.filePath(QStringLiteral("home-of-ann"));
        QVERIFY(QDir().mkdir(home));
        const QString blocker = users.filePath(blocked);
        QVERIFY(QDir().mkpath(QFileInfo(blocker).absolutePath()));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        QStringList messages;
        const auto paths = deriveUserFolders({QStringLiteral("/opt/q"), home, QStringLiteral("ann"), users.filePath(QStringLiteral("cache"))},
                                             [&](const QString &m) { messages << m; });
        QVERIFY(paths);
        QCOMPARE(messages, QStringList{message});
        QCOMPARE(paths->userDir, users.filePath(userDir));
        QCOMPARE(paths->profileDir, users.filePath(profileDir));
        QVERIFY(QFileInfo(paths->profileDir).isDir());
    }

    void noUsersFolderEndsTheProgram()
    {
        QTemporaryDir root;
        const QString home = root.filePath(QStringLiteral("gone/ann"));
        QStringList messages;
        const auto paths = deriveUserFolders({QStringLiteral("/opt/q"), home, QStringLiteral("ann"), root.filePath(QStringLiteral("c"))},
                                             [&](const QString &m) { messages << m; });
        QVERIFY(!paths);
        QCOMPARE(messages, QStringList{QStringLiteral("User path is not valid!\r\n\r\nProgram terminate!")});
        QVERIFY(!QFileInfo::exists(home));
    }

    void userAndHomeFromEnvironment_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("logname");
        QTest::addColumn<bool>("fromPasswd");
        QTest::newRow("USER wins") << QByteArray("ann") << QByteArray("bob") << false;
        QTest::newRow("LOGNAME next") << QByteArray() << QByteArray("bob") << false;
        QTest::newRow("password database last") << QByteArray() << QByteArray() << true;
    }
    void userAndHomeFromEnvironment()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, logname);
        QFETCH(bool, fromPasswd);
        const QByteArray savedUser = qgetenv("USER"), savedLog = qgetenv("LOGNAME"), savedHome = qgetenv("HOME");
        QTemporaryDir home;
        qputenv("HOME", home.path().toUtf8());
        user.isEmpty() ? qunsetenv("USER") : qputenv("USER", user);
        logname.isEmpty() ? qunsetenv("LOGNAME") : qputenv("LOGNAME", logname);
        const QString name = platform::userName();
        const QString homeDir = platform::homeDir();
        qputenv("USER", savedUser);
        qputenv("LOGNAME", savedLog);
        qputenv("HOME", savedHome);
        QCOMPARE(homeDir, home.path());
        if (fromPasswd)
            QVERIFY(!name.isEmpty() && name != QStringLiteral("QERO_USER"));
        else
            QCOMPARE(name, QString::fromUtf8(user.isEmpty() ? logname : user));
    }
};

QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_userfolders.moc"
