// The real program killed in the middle of a run: started again and told Yes,
// it puts the list back and converts the rest, no file twice, and never takes a
// file of someone else for a job's output.

#include "jobs/jobjournal.h"
#include "platform/processes.h"
#include "tests/common/startedapp.h"
#include "tests/common/testclips.h"

#include <QtTest>

#include <unistd.h>

using namespace qeromux;


class TestJournalCrash : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;

    QString home() const { return m_root.filePath(QStringLiteral("users/ann")); }
    QString destination() const { return home() + QStringLiteral("/QERO"); }
    QString journal() const { return journalPath(home() + QStringLiteral("/Documents/QERO/Qeromux/profile")); }

    // The start's environment: its questions answered from answers, files chosen
    // in the Add dialog, and buttons pressed once the window shows.
    static QProcessEnvironment environment(const StartedApp &app, const QString &answers, const QString &files, const QString &presses)
    {
        QProcessEnvironment env = app.environment();
        env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // no desktop notices from a test
        env.insert(QStringLiteral("QEROMUX_TEST_ANSWERS"), answers);
        if (!files.isEmpty())
            env.insert(QStringLiteral("QEROMUX_TEST_FILES"), files);
        env.insert(QStringLiteral("QEROMUX_TEST_PRESS"), presses);
        return env;
    }

    QStringList journalStatuses() const
    {
        QFile file(journal());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList statuses;
        for (const JobRow &row : readJournal(file.readAll()).rows)
            statuses << row.status.text();
        return statuses;
    }
    QStringList outputs() const
    {
        return QDir(destination()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

private slots:
    void killedDuringARun()
    {
        QVERIFY(QDir().mkpath(home()));
        QStringList sources;
        for (const char *name : {"first", "second", "third"}) {
            const QString source = m_root.filePath(QLatin1StringView(name) + QStringLiteral(".flv"));
            QVERIFY(testclips::make(source, testclips::Kind::FlashVideo, 20, QStringLiteral("640x360")));
            sources << source;
        }

        // Two encoders at once, whatever the machine.
        const QString profile = home() + QStringLiteral("/Documents/QERO/Qeromux/profile");
        QVERIFY(QDir().mkpath(profile));
        {
            QFile settings(profile + QStringLiteral("/run.ini"));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[Run]\r\nEncoders=2\r\n");
        }

        // The encoders of this test's own copy of the program folder.
        const QString vidmill = QFileInfo(StartedApp::programFolder() + QStringLiteral("/vidmill")).canonicalFilePath();
        QVERIFY(!vidmill.isEmpty());

        // First start: three files added and the run started; killed while the
        // first two jobs convert.
        StartedApp firstStart(m_root.path());
        QProcess &first = firstStart.process();
        first.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QVERIFY(firstStart.start({}, environment(firstStart, QStringLiteral("no"), sources.join(QLatin1Char(':')),
                                                 QStringLiteral("addButton,startButton"))));
        const auto journalPids = [this] {
            QFile file(journal());
            return file.open(QIODevice::ReadOnly) ? readJournal(file.readAll()).encoderPids : QList<qint64>{};
        };
        QTRY_VERIFY_WITH_TIMEOUT(journalStatuses().size() == 3 && journalStatuses().at(0) == u"0%"
                                     && journalStatuses().at(1) == u"0%" && journalPids().size() == 2,
                                 120000);
        QCOMPARE(journalStatuses().at(2), QStringLiteral("ready"));
        // Someone else's file takes the first job's name while it converts.
        const QString foreign = destination() + QStringLiteral("/first.mp4");
        {
            QFile file(foreign);
            QVERIFY(file.open(QIODevice::NewOnly));
            file.write("not the encoder's file\n");
        }
        first.kill();
        QVERIFY(first.waitForFinished());
        // Its encoders go on alone: the restore must end them, or their jobs
        // would be converted twice.
        const QList<qint64> orphans = journalPids();
        QCOMPARE(orphans.size(), 2);
        for (const qint64 orphan : orphans)
            QCOMPARE(QFileInfo(QStringLiteral("/proc/%1/exe").arg(orphan)).symLinkTarget(), vidmill);
        QVERIFY(!QString::fromLocal8Bit(first.readAllStandardError()).contains(QLatin1StringView("question:")));
        QVERIFY2(QFile::exists(journal()), "a killed program leaves its journal");

        // Second start: asked once, told Yes, the run goes on.
        StartedApp secondStart(m_root.path());
        QProcess &second = secondStart.process();
        second.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        QByteArray errors;
        connect(&second, &QProcess::readyReadStandardError, this, [&] { errors += second.readAllStandardError(); });
        QVERIFY(secondStart.start({}, environment(secondStart, QStringLiteral("yes"), QString(), QStringLiteral("startButton"))));
        // Once the list is back and the run goes on, the encoder that was left
        // running is gone, long before it could have finished on its own.
        const auto journalOfThisStart = [&] {
            QFile file(journal());
            if (!errors.contains("question:") || !file.open(QIODevice::ReadOnly))
                return false;
            const QList<qint64> pids = readJournal(file.readAll()).encoderPids;
            return std::none_of(orphans.begin(), orphans.end(), [&pids](qint64 pid) { return pids.contains(pid); });
        };
        QTRY_VERIFY_WITH_TIMEOUT(journalOfThisStart(), 60000);
        for (const qint64 orphan : orphans)
            QVERIFY2(!platform::processRuns(orphan), "an encoder left running by the killed program was not ended");
        // The run has ended when every output is there and no encoder writes any
        // more: the first job's under a name of its own beside the foreign file.
        QTRY_VERIFY_WITH_TIMEOUT(outputs().size() == 4 && outputs().filter(QStringLiteral(".vidmill")).isEmpty(), 180000);
        const QStringList expected = outputs();
        QVERIFY2(expected.contains(QStringLiteral("second.mp4")) && expected.contains(QStringLiteral("third.mp4")),
                 qPrintable(expected.join(u' ')));
        QCOMPARE(QFileInfo(foreign).size(), 23);
        QCOMPARE(QString::fromLocal8Bit(errors).count(QLatin1StringView("question:")), 1);
        QVERIFY(QString::fromLocal8Bit(errors).contains(
            QLatin1StringView("question: Qeromux did not close normally. Restore its 3 jobs?")));
        for (const QString &name : expected) {
            if (name != QStringLiteral("first.mp4"))
                QVERIFY2(QFileInfo(destination() + QLatin1Char('/') + name).size() > 1000, qPrintable(name));
        }
        // The run ends: the list shows every job finished, or the program has
        // ended cleanly (and removed its journal) after the run.
        QTRY_VERIFY_WITH_TIMEOUT(second.state() != QProcess::Running
                                     || journalStatuses() == QStringList(3, QStringLiteral("100%")),
                                 30000);
        if (second.state() == QProcess::Running) {
            secondStart.stop();
        } else {
            QCOMPARE(second.exitStatus(), QProcess::NormalExit);
            QVERIFY2(!QFile::exists(journal()), "a clean end leaves no journal");
        }
        QCOMPARE(outputs(), expected);
    }
};

QTEST_GUILESS_MAIN(TestJournalCrash)
#include "tst_journalcrash.moc"
