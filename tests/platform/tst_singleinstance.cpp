#include "platform/singleinstance.h"

#include <QLocalSocket>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using qeromux::platform::HandOver;
using qeromux::platform::SingleInstance;

class TestSingleInstance : public QObject
{
    Q_OBJECT
    QTemporaryDir m_runtime;
    QTemporaryDir m_temp;
    QString m_name = QStringLiteral("QeromuxTest-%1").arg(QCoreApplication::applicationPid());

    static QString probe() { return QCoreApplication::applicationDirPath() + QStringLiteral("/instance_probe"); }

    static QProcessEnvironment withRuntime(const QString &folder)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        return env;
    }

    // A first copy in its own process, once it says it listens.
    static bool startFirst(QProcess &first, const QString &name, const QProcessEnvironment &env)
    {
        first.setProcessEnvironment(env);
        first.start(probe(), {name});
        return first.waitForReadyRead(10000) && first.readLine().trimmed() == "first";
    }

    // What a later copy said when it ended; this process's event loop runs
    // meanwhile, so a first copy in it can answer.
    static QByteArray laterCopy(const QString &name, const QStringList &files = {},
                                const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
    {
        QProcess later;
        later.setProcessEnvironment(env);
        QSignalSpy finished(&later, &QProcess::finished);
        later.start(probe(), QStringList{name} + files);
        if (!finished.wait(20000) || later.exitCode() != 0)
            return "did not end cleanly";
        return later.readAllStandardOutput().trimmed();
    }

private slots:
    void initTestCase()
    {
        qputenv("XDG_RUNTIME_DIR", m_runtime.path().toUtf8());
        // The socket must not land in the temporary folder, which other users share.
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }

    void secondCopyRestoresTheFirst()
    {
        SingleInstance first(m_name);
        QVERIFY(first.claim());
        QSignalSpy restored(&first, &SingleInstance::restoreRequested);
        QCOMPARE(laterCopy(m_name), QByteArray("second taken"));
        QCOMPARE(restored.count(), 1);
    }

    // The files a later copy was started with reach the first copy whole, after
    // its restore request, whatever characters their names hold; the later copy
    // hears that they were taken.
    void secondCopyHandsOverFiles_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("none") << QStringList{};
        QTest::newRow("two in order") << QStringList{QStringLiteral("/home/ann/b.flv"), QStringLiteral("/home/ann/a.flv")};
        QTest::newRow("odd characters")
            << QStringList{QStringLiteral("/tmp/with blank & 100% #1?.mp4"), QStringLiteral("/tmp/Gr\u00fc\u00dfe \u65e5\u672c.mkv")};
        QStringList many;
        for (int i = 0; i < 2000; ++i)
            many << QStringLiteral("/media/clips/a rather long folder name/clip %1.flv").arg(i);
        QTest::newRow("more than a socket buffer holds") << many;
    }
    void secondCopyHandsOverFiles()
    {
        QFETCH(QStringList, files);
        SingleInstance first(m_name + QStringLiteral("-files"));
        QVERIFY(first.claim());
        QStringList events;
        connect(&first, &SingleInstance::restoreRequested, this, [&events] { events << QStringLiteral("restore"); });
        connect(&first, &SingleInstance::filesOpened, this, [&events](const QStringList &opened) { events << opened; });

        QCOMPARE(laterCopy(m_name + QStringLiteral("-files"), files), QByteArray("second taken"));
        QCOMPARE(events, QStringList{QStringLiteral("restore")} + files);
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
        QCOMPARE(laterCopy(name, {QStringLiteral("/tmp/late.flv")}), QByteArray("second taken"));
        QCOMPARE(heard, QStringList{QStringLiteral("/tmp/late.flv")});
    }

    // A first copy that cannot answer for a while (stopped here) is waited for,
    // and the later copy's word agrees with what the first copy did: its files
    // are added once it says they were taken, and a request whose sender has
    // gone before the answer is never carried out.
    void handOverToAStoppedCopy_data()
    {
        QTest::addColumn<bool>("senderWaits"); // false: the sender hangs up while the first copy is stopped
        QTest::newRow("the later copy waits") << true;
        QTest::newRow("the sender gone meanwhile") << false;
    }
    void handOverToAStoppedCopy()
    {
        QFETCH(bool, senderWaits);
        const QString name = m_name + QStringLiteral("-stopped");
        QProcess first;
        QVERIFY(startFirst(first, name, QProcessEnvironment::systemEnvironment()));
        QByteArray said;
        connect(&first, &QProcess::readyReadStandardOutput, this, [&] { said += first.readAllStandardOutput(); });
        const pid_t stopped = pid_t(first.processId());
        QCOMPARE(::kill(stopped, SIGSTOP), 0);
        if (senderWaits) {
            // Continued after eight seconds, while the later copy still waits.
            QTimer::singleShot(8000, &first, [stopped] { ::kill(stopped, SIGCONT); });
            QCOMPARE(laterCopy(name, {QStringLiteral("/tmp/waited.flv")}), QByteArray("second taken"));
            QTRY_VERIFY(said.contains("opened /tmp/waited.flv\n"));
        } else {
            QLocalSocket sender;
            sender.connectToServer(SingleInstance(name).socketPath());
            QVERIFY(sender.waitForConnected(5000));
            sender.write("restore\nopen file:///tmp/gone.flv\n\n");
            QVERIFY(sender.waitForBytesWritten(5000));
            sender.abort(); // it gave up and told its user the file was not added
            QCOMPARE(::kill(stopped, SIGCONT), 0);
            // The next request is carried out; the one before it never.
            QCOMPARE(laterCopy(name, {QStringLiteral("/tmp/next.flv")}), QByteArray("second taken"));
            QTRY_VERIFY(said.contains("opened /tmp/next.flv\n"));
            QVERIFY2(!said.contains("gone.flv"), said.constData());
        }
        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(10000));
    }

    void lockOfADeadCopyIsTakenOver()
    {
        const QString name = m_name + QStringLiteral("-stale");
        QProcess crashed;
        QVERIFY(startFirst(crashed, name, QProcessEnvironment::systemEnvironment()));
        SingleInstance blocked(name);
        QVERIFY(!blocked.claim());
        crashed.kill(); // no chance to remove its lock file or socket
        QVERIFY(crashed.waitForFinished(5000));
        SingleInstance next(name);
        QVERIFY(next.claim());
        QCOMPARE(laterCopy(name), QByteArray("second taken")); // and it listens again
    }

    void secondCopyWithoutListenerEndsSilently()
    {
        SingleInstance nobody(m_name + QStringLiteral("-none"));
        QCOMPARE(nobody.requestRestore(), HandOver::NoListener);
    }

    // The lock and the socket lie side by side in the user's runtime folder when
    // it is private, else in a folder of this user's alone; never in the shared
    // temporary folder.
    void lockAndSocketInAPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // how XDG_RUNTIME_DIR is given
        QTest::addColumn<bool>("used");
        QTest::newRow("private runtime folder") << QStringLiteral("private") << true;
        QTest::newRow("no runtime folder") << QStringLiteral("unset") << false;
        QTest::newRow("runtime folder others may enter") << QStringLiteral("open") << false;
        QTest::newRow("runtime folder that is missing") << QStringLiteral("missing") << false;
    }
    void lockAndSocketInAPrivateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, used);
        QTemporaryDir given, cache;
        const QString name = m_name + QStringLiteral("-private");
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([&saved] { qputenv("XDG_RUNTIME_DIR", saved); qunsetenv("XDG_CACHE_HOME"); });
        qputenv("XDG_CACHE_HOME", cache.path().toUtf8());
        if (runtime == QLatin1String("unset"))
            qunsetenv("XDG_RUNTIME_DIR");
        else if (runtime == QLatin1String("missing"))
            qputenv("XDG_RUNTIME_DIR", given.filePath(QStringLiteral("gone")).toUtf8());
        else
            qputenv("XDG_RUNTIME_DIR", given.path().toUtf8());
        if (runtime == QLatin1String("open"))
            QVERIFY(QFile::setPermissions(given.path(), QFile::permissions(given.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther));

        SingleInstance first(name);
        const QString folder = used ? given.path() : cache.filePath(QStringLiteral("qeromux"));
        QCOMPARE(first.lockPath(), QDir(folder).filePath(name + QStringLiteral(".lock")));
        QCOMPARE(first.socketPath(), QDir(folder).filePath(QStringLiteral("%1-%2").arg(name).arg(getuid())));
        QVERIFY(first.claim());
        struct stat socket = {};
        QCOMPARE(::stat(QFile::encodeName(first.socketPath()).constData(), &socket), 0);
        QVERIFY(S_ISSOCK(socket.st_mode));
        QCOMPARE(QFileInfo(folder).ownerId(), ::getuid());
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        QVERIFY(!QFileInfo::exists(QDir(m_temp.path()).filePath(QFileInfo(first.socketPath()).fileName())));
    }

    // Copies with different runtime folders (another session, another display)
    // neither hear each other's requests nor remove each other's socket.
    void runtimeFoldersKeepCopiesApart()
    {
        QTemporaryDir here, there;
        const QString name = m_name + QStringLiteral("-apart");
        QProcess first, other;
        QVERIFY(startFirst(first, name, withRuntime(here.path())));
        QVERIFY(startFirst(other, name, withRuntime(there.path())));

        QCOMPARE(laterCopy(name, {QStringLiteral("/tmp/here.flv")}, withRuntime(here.path())), QByteArray("second taken"));
        QCOMPARE(laterCopy(name, {QStringLiteral("/tmp/there.flv")}, withRuntime(there.path())), QByteArray("second taken"));
        other.closeWriteChannel(); // closed, as the user closes a copy
        QVERIFY(other.waitForFinished(10000));
        QCOMPARE(other.exitCode(), 0);
        QCOMPARE(laterCopy(name, {QStringLiteral("/tmp/again.flv")}, withRuntime(here.path())), QByteArray("second taken"));

        first.closeWriteChannel();
        QVERIFY(first.waitForFinished(10000));
        QCOMPARE(first.readAllStandardOutput(),
                 QByteArray("restored\nopened /tmp/here.flv\nrestored\nopened /tmp/again.flv\n"));
        QCOMPARE(other.readAllStandardOutput(), QByteArray("restored\nopened /tmp/there.flv\n"));
    }

    // A request that is not whole is refused whole: no restore, no file of it,
    // and the copy goes on taking the next request.
    void requestNotWholeIsRefused_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<bool>("dropped"); // the sender goes before the answer
        const QByteArray one = "restore\nopen file:///tmp/one.flv\n";
        QTest::newRow("dropped before the closing line") << one << true;
        QTest::newRow("dropped within a line") << one + "open file:///tmp/tw" << true;
        QTest::newRow("dropped at once") << QByteArray() << true;
        QTest::newRow("a line out of form") << one + "remove /tmp/one.flv\n\n" << false;
        QTest::newRow("no restore line") << QByteArray("open file:///tmp/one.flv\n\n") << false;
        QTest::newRow("not a local file") << QByteArray("restore\nopen http://example.org/one.flv\n\n") << false;
        QTest::newRow("a file of another host") << QByteArray("restore\nopen file://elsewhere/tmp/one.flv\n\n") << false;
        QTest::newRow("a relative file") << QByteArray("restore\nopen file:one.flv\n\n") << false;
        QTest::newRow("a NUL in a name") << QByteArray("restore\nopen file:///tmp/one%00.flv\n\n") << false;
        QTest::newRow("a NUL in a later name") << one + "open file:///tmp/two%00/three.flv\n\n" << false;
        QTest::newRow("a line break in a name") << QByteArray("restore\nopen file:///tmp/line%0Abreak.flv\n\n") << false;
        QTest::newRow("a DEL in a name") << QByteArray("restore\nopen file:///tmp/one%7F.flv\n\n") << false;
        QTest::newRow("more after the end") << one + "\nopen file:///tmp/two.flv\n\n" << false;
        QTest::newRow("beyond the size a request may have")
            << one + "open file:///" + QByteArray(5 * 1024 * 1024, 'a') + "\n\n" << false;
    }
    void requestNotWholeIsRefused()
    {
        QFETCH(QByteArray, request);
        QFETCH(bool, dropped);
        const QString name = m_name + QStringLiteral("-cut");
        SingleInstance first(name);
        QVERIFY(first.claim());
        QStringList events;
        connect(&first, &SingleInstance::restoreRequested, this, [&events] { events << QStringLiteral("restore"); });
        connect(&first, &SingleInstance::filesOpened, this, [&events](const QStringList &opened) { events << opened; });
        QSignalSpy refused(&first, &SingleInstance::requestRefused);

        QLocalSocket sender;
        QByteArray answer;
        connect(&sender, &QLocalSocket::readyRead, this, [&] { answer += sender.readAll(); });
        sender.connectToServer(first.socketPath());
        QVERIFY(sender.waitForConnected(5000));
        sender.write(request);
        if (dropped) {
            QTRY_COMPARE(sender.bytesToWrite(), qint64(0));
            sender.abort();
        }
        QVERIFY(refused.wait(10000));
        if (!dropped)
            QTRY_COMPARE(answer, QByteArray("refused\n"));
        QCOMPARE(events, QStringList());

        QCOMPARE(laterCopy(name, {QStringLiteral("/tmp/two.flv")}), QByteArray("second taken"));
        QCOMPARE(events, (QStringList{QStringLiteral("restore"), QStringLiteral("/tmp/two.flv")}));
        QCOMPARE(refused.count(), 1);
    }

    // A lock that cannot be taken, not held by a live copy, lets the program start.
    void unusableLockStartsAnyway()
    {
        SingleInstance first(m_name + QStringLiteral("-unusable"));
        QVERIFY(QDir().mkpath(first.lockPath())); // a folder where the lock file should go
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot take the single-instance lock")));
        QVERIFY(first.claim());
        QLocalSocket knock; // it listens like a first copy
        knock.connectToServer(first.socketPath());
        QVERIFY(knock.waitForConnected(5000));
        QDir(first.lockPath()).removeRecursively();
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
