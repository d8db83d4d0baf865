#include "platform/processes.h"
#include "tests/common/startedapp.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qeromux;

// The real program: a second start hands over to the first and ends; closing
// ends the encoders of its own program folder and no others.
class TestAppStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;

private slots:
    void secondCopyEndsAtOnce()
    {
        StartedApp first(m_root.path());
        QProcessEnvironment env = first.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QVERIFY(first.start({}, env));
        const QString socket = m_root.filePath(QStringLiteral("Qeromux-%1").arg(getuid()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(first.home() + QStringLiteral("/Documents/QERO/Qeromux/profile/destination.ini")).isFile(), 10000);

        QProcess second;
        second.setProcessEnvironment(env);
        second.start(StartedApp::program());
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.process().state(), QProcess::Running);
    }

    // A later start with files ends with 0 only when the running copy answers that
    // it took them; against a copy that holds the lock but does not, it ends on its
    // own, with 1 and a line on standard error.
    void laterStartNotAnsweredFails_data()
    {
        QTest::addColumn<QString>("running");
        QTest::newRow("holds the lock, never listens") << QStringLiteral("deaf");
        QTest::newRow("listens, never answers") << QStringLiteral("mute");
        QTest::newRow("hangs up without an answer") << QStringLiteral("hangup");
        QTest::newRow("refuses") << QStringLiteral("refuses");
    }
    void laterStartNotAnsweredFails()
    {
        QFETCH(QString, running);
        QTemporaryDir root;
        StartedApp app(root.path());
        // The running copy is this test: it holds the lock in the runtime folder
        // and, but for the deaf one, listens on the socket beside it.
        QLockFile lock(root.filePath(QStringLiteral("Qeromux.lock")));
        QVERIFY(lock.tryLock(0));
        QLocalServer server;
        if (running != QLatin1String("deaf"))
            QVERIFY(server.listen(root.filePath(QStringLiteral("Qeromux-%1").arg(getuid()))));
        connect(&server, &QLocalServer::newConnection, this, [&server, &running] {
            QLocalSocket *socket = server.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, &running] {
                if (!socket->peek(1 << 20).contains("\n\n") || running == QLatin1String("mute"))
                    return;
                if (running == QLatin1String("refuses"))
                    socket->write("refused\n");
                socket->disconnectFromServer();
            });
        });

        QProcessEnvironment env = app.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess later;
        later.setProcessEnvironment(env);
        QSignalSpy ended(&later, &QProcess::finished);
        later.start(StartedApp::program(), {root.filePath(QStringLiteral("clip.flv"))});
        QVERIFY(ended.wait(90000)); // a copy that listens gets a minute to answer
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 1);
        const QByteArray said = later.readAllStandardError();
        QVERIFY2(said.contains("qeromux: ") && said.contains("the files were not added"), said.constData());
        QCOMPARE(QDir(app.home()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList()); // no window, no folders
    }

    // The exit steps end every vidmill started from the program's folder, and no
    // vidmill elsewhere: one started from the build's folder goes on. That is what
    // lets tests that each run a copy of the folder run side by side.
    void closingEndsOnlyItsOwnFoldersEncoders()
    {
        const QString fifo = m_root.filePath(QStringLiteral("never written"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // Each waits for a writer that never comes.
        const auto startStalled = [&fifo](QProcess &vidmill, const QString &folder) {
            vidmill.start(folder + QStringLiteral("/vidmill"), {QStringLiteral(QEROMUX_TOOL_MARKER), QStringLiteral("-i"), fifo});
            return vidmill.waitForStarted();
        };
        QProcess ours;
        QProcess elsewhere;
        QVERIFY(startStalled(ours, StartedApp::programFolder()));
        QVERIFY(startStalled(elsewhere, qEnvironmentVariable("QEROMUX_APP_DIR")));
        const auto cleanup = qScopeGuard([&] {
            for (QProcess *vidmill : {&ours, &elsewhere}) {
                vidmill->kill();
                vidmill->waitForFinished();
            }
        });

        StartedApp app(m_root.path());
        QProcessEnvironment env = app.environment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QVERIFY(app.start({}, env));
        QVERIFY(platform::processRuns(ours.processId()));
        app.stop();
        QCOMPARE(app.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.process().exitCode(), 0);
        QVERIFY(ours.waitForFinished(10000));
        QVERIFY(platform::processRuns(elsewhere.processId()));
    }
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_appstart.moc"
