#include "platform/singleinstance.h"

#include <QtTest>

using qeromux::platform::SingleInstance;

class TestSingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;
    QString m_name = QStringLiteral("QeromuxTest-%1").arg(QCoreApplication::applicationPid());

    QString probe() const { return QCoreApplication::applicationDirPath() + QStringLiteral("/instance_probe"); }

private slots:
    void initTestCase() { qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8()); }

    void secondCopyRestoresTheFirst()
    {
        SingleInstance first(m_name);
        QVERIFY(first.claim());
        QSignalSpy restored(&first, &SingleInstance::restoreRequested);

        QProcess second;
        second.start(probe(), {m_name});
        // The first copy answers from its event loop while the second waits.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("second restore-sent"));
        QTRY_COMPARE(restored.count(), 1);
    }

    // The files a later copy was started with reach the first copy whole, after
    // its restore request, whatever characters their names hold.
    void secondCopyHandsOverFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("two in order") << QStringList{QStringLiteral("/home/ann/b.flv"), QStringLiteral("/home/ann/a.flv")};
        QTest::newRow("odd characters")
            << QStringList{QStringLiteral("/tmp/with blank & 100% #1?.mp4"), QStringLiteral("/tmp/line\nbreak.flv"),
                           QStringLiteral("/tmp/Gr\u00fc\u00dfe \u65e5\u672c.mkv")};
    }
    void secondCopyHandsOverFiles()
    {
        QFETCH(QStringList, files);
        SingleInstance first(m_name + QStringLiteral("-files"));
        QVERIFY(first.claim());
        QStringList events;
        connect(&first, &SingleInstance::restoreRequested, this, [&events] { events << QStringLiteral("restore"); });
        connect(&first, &SingleInstance::filesOpened, this, [&events](const QStringList &opened) { events << opened; });

        QProcess second;
        second.start(probe(), QStringList{m_name + QStringLiteral("-files")} + files);
        QTRY_VERIFY_WITH_TIMEOUT(second.state() == QProcess::NotRunning, 10000);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput().trimmed(), QByteArray("second restore-sent"));
        QTRY_COMPARE(events, QStringList{QStringLiteral("restore")} + files);
    }

    // A later copy with files that finds the lock taken while the first copy
    // does not listen yet waits a little for it instead of losing the files.
    void filesWaitForAFirstCopyStillStarting()
    {
        const QString name = m_name + QStringLiteral("-late");
        QLockFile early(QDir(m_runtime.path()).filePath(name + QStringLiteral(".lock")));
        QVERIFY(early.tryLock(0)); // held by this live process, nobody listens
        SingleInstance listener(name);
        QTimer::singleShot(600, this, [&] {
            early.unlock();
            QVERIFY(listener.claim());
        });
        QStringList heard;
        connect(&listener, &SingleInstance::filesOpened, this, [&heard](const QStringList &opened) { heard = opened; });
        QProcess waiting;
        waiting.start(probe(), {name, QStringLiteral("/tmp/late.flv")});
        QTRY_VERIFY_WITH_TIMEOUT(waiting.state() == QProcess::NotRunning, 10000);
        QCOMPARE(waiting.readAllStandardOutput().trimmed(), QByteArray("second restore-sent"));
        QTRY_COMPARE(heard, QStringList{QStringLiteral("/tmp/late.flv")});
    }

    void lockOfADeadCopyIsTakenOver()
    {
        QProcess crashed;
        crashed.start(probe(), {m_name + QStringLiteral("-stale")});
        QVERIFY(crashed.waitForReadyRead(10000));
        QCOMPARE(crashed.readAllStandardOutput().trimmed(), QByteArray("first"));
        SingleInstance blocked(m_name + QStringLiteral("-stale"));
        QVERIFY(!blocked.claim());
        crashed.kill(); // no chance to remove its lock file or socket
        QVERIFY(crashed.waitForFinished(5000));
        SingleInstance next(m_name + QStringLiteral("-stale"));
        QVERIFY(next.claim());
        QVERIFY(next.requestRestore()); // and it listens again
    }

    void secondCopyWithoutListenerEndsSilently()
    {
        SingleInstance nobody(m_name + QStringLiteral("-none"));
        QVERIFY(!nobody.requestRestore());
    }

    // Without a runtime folder the lock lies in a private folder of this user.
    void noRuntimeFolder()
    {
        QTemporaryDir cache;
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        SingleInstance first(m_name + QStringLiteral("-private"));
        const QString lock = first.lockPath();
        const bool claimed = first.claim();
        qputenv("XDG_RUNTIME_DIR", saved);
        QCOMPARE(lock, cache.filePath(QStringLiteral("qeromux/%1-private.lock").arg(m_name)));
        QVERIFY(claimed);
        QCOMPARE(QFileInfo(cache.filePath(QStringLiteral("qeromux"))).permissions() & 0x0077, QFileDevice::Permissions());
    }

    // A lock that cannot be taken, not held by a live copy, lets the program start.
    void unusableLockStartsAnyway()
    {
        SingleInstance first(m_name + QStringLiteral("-unusable"));
        QVERIFY(QDir().mkpath(first.lockPath())); // a folder where the lock file should go
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot take the single-instance lock")));
        QVERIFY(first.claim());
        QVERIFY(first.requestRestore()); // it listens like a first copy
        QDir(first.lockPath()).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
