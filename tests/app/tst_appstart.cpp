#include "platform/processes.h"
#include "tests/common/startedapp.h"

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
