#include "tests/common/startedapp.h"

#include <QtTest>

#include <unistd.h>

// The real program: a second start hands over to the first and ends.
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
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_appstart.moc"
