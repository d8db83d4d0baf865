#include <QtTest>

#include <unistd.h>

// The real program: a second start hands over to the first and ends.
class TestAppStart : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("users/ann")));
        env.insert(QStringLiteral("USER"), QStringLiteral("ann"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.path());
        env.insert(QStringLiteral("TMPDIR"), m_root.path());
        env.insert(QStringLiteral("XDG_CACHE_HOME"), m_root.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return env;
    }
    QString program() const { return qEnvironmentVariable("QEROMUX_APP_DIR") + QStringLiteral("/qeromux"); }

private slots:
    void secondCopyEndsAtOnce()
    {
        QVERIFY(QDir().mkpath(m_root.filePath(QStringLiteral("users/ann"))));
        QProcess first;
        first.setProcessEnvironment(environment());
        first.start(program());
        QVERIFY(first.waitForStarted());
        const QString socket = m_root.filePath(QStringLiteral("Qeromux-%1").arg(getuid()));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(m_root.filePath(QStringLiteral("users/ann/Documents/QERO/Qeromux/profile/destination.ini"))).isFile(), 10000);

        QProcess second;
        second.setProcessEnvironment(environment());
        second.start(program());
        QVERIFY(second.waitForFinished(10000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        first.kill(); // no exit steps: they would end every encoder of this user
        first.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(TestAppStart)
#include "tst_appstart.moc"
