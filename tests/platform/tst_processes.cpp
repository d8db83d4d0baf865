/*
 * Tests command line splitting and quoting, the reading of a tool's output and the ending of
 * processes, the last two with real child processes. Tool tests pass a command line to startTool,
 * which fills a ToolProcess record, and then drain that record with readPipeText. The ending tests
 * copy a program into a temporary folder, so that name and path pick out just that copy. Where a
 * child must first set up its signals or memory, its first output line is awaited before it is
 * asked to end.
 */
#include "platform/processes.h"
#include "tools/processrunner.h"

#include <QtTest>

#include <csignal>

using namespace qeromux;

namespace {
// Runs the event loop until the process ends, so QProcess sees its exit.
bool waitEnded(const ToolProcess &record, int ms = 10000)
{
    // The time limit only stops the loop; the result comes from the record, so a process that ends
    // during the last 20 ms wait still counts as ended.
    QElapsedTimer timer;
    timer.start();
    while (record.isRunning() && timer.elapsed() < ms)
        QTest::qWait(20);
    return !record.isRunning();
}
} // namespace

// The helper program is looked for beside the test's own executable, so both have to be built into
// the same folder.
class TestProcesses : public QObject
{
    Q_OBJECT
    static QString probe() { return QCoreApplication::applicationDirPath() + QStringLiteral("/term_probe"); }

private slots:
    void splitCommandLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("runs of blanks") << QStringLiteral("vidmill qxm -y   -i  \"/a b/c.flv\"   -t 0.001")
                                        << QStringList{QStringLiteral("vidmill"), QStringLiteral("qxm"), QStringLiteral("-y"), QStringLiteral("-i"), QStringLiteral("/a b/c.flv"), QStringLiteral("-t"), QStringLiteral("0.001")};
        // Without the C++ escapes the line reads p "say \"hi\"": a backslash before a quote makes
        // the quote part of the word instead of closing it.
        QTest::newRow("escaped quote") << QStringLiteral("p \"say \\\"hi\\\"\"") << QStringList{QStringLiteral("p"), QStringLiteral("say \"hi\"")};
        QTest::newRow("backslashes before quote pair up") << QStringLiteral("p \"a\\\\\" b") << QStringList{QStringLiteral("p"), QStringLiteral("a\\"), QStringLiteral("b")};
        QTest::newRow("backslashes elsewhere are literal") << QStringLiteral("p a\\b\\\\c") << QStringList{QStringLiteral("p"), QStringLiteral("a\\b\\\\c")};
        // A null QString equals an empty one in Qt, so this row asks for an empty word in second
        // place, not for a missing one.
        QTest::newRow("empty quotes are an argument") << QStringLiteral("p \"\" x") << QStringList{QStringLiteral("p"), QString(), QStringLiteral("x")};
        QTest::newRow("trailing blank") << QStringLiteral("preview qxm \"/v.flv\" ") << QStringList{QStringLiteral("preview"), QStringLiteral("qxm"), QStringLiteral("/v.flv")};
        QTest::newRow("semicolon is no shell") << QStringLiteral("p a;rm -rf x") << QStringList{QStringLiteral("p"), QStringLiteral("a;rm"), QStringLiteral("-rf"), QStringLiteral("x")};
    }
    void splitCommandLine()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, words);
        QCOMPARE(platform::splitCommandLine(line), words);
    }

    // Whatever a file name holds comes back as one argument, never as options.
    void quotedArgumentsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QStringLiteral("/v/clip.flv");
        QTest::newRow("blanks") << QStringLiteral("/v/my clip.flv");
        QTest::newRow("quotes") << QStringLiteral("/v/say \"hi\".flv");
        // If the inner quotes were not escaped, the name would end at the first of them and
        // -vcodec would become a word of its own.
        QTest::newRow("injection attempt") << QStringLiteral("/v/a\" -vcodec evil \"b.flv");
        QTest::newRow("backslashes before a quote") << QStringLiteral("/v/a\\\"b");
        QTest::newRow("trailing backslash") << QStringLiteral("/v/dir\\");
        QTest::newRow("non-ASCII") << QStringLiteral("/v/Vidéo ünï.mp4");
    }
    void quotedArgumentsRoundTrip()
    {
        QFETCH(QString, text);
        // The quoted text stands between other words, so a quote that closes too early or too late
        // would also change the words after it.
        const QString line = QStringLiteral("vidmill -i ") + platform::quoteCommandArgument(text) + QStringLiteral(" -t 1");
        QCOMPARE(platform::splitCommandLine(line), (QStringList{QStringLiteral("vidmill"), QStringLiteral("-i"), text,
                                                                QStringLiteral("-t"), QStringLiteral("1")}));
        // Text with no quote and no backslash at its end is only wrapped, so /v/my clip.flv gains
        // just its two outer quotes. A backslash at the end is left out here because it would meet
        // the closing quote and escape it.
        if (!text.contains(QLatin1Char('"')) && !text.endsWith(QLatin1Char('\\')))
            QCOMPARE(platform::quoteCommandArgument(text), QLatin1Char('"') + text + QLatin1Char('"'));
    }

    void readPipeText_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::newRow("empty") << 0;
        QTest::newRow("5000 bytes") << 5000;
        QTest::newRow("exactly 3048 bytes") << 3048;
        // A Linux pipe holds 65536 bytes by default, so this writer blocks until the test has read
        // part of its output.
        QTest::newRow("more than a pipe buffer") << 200000;
    }
    void readPipeText()
    {
        QFETCH(int, bytes);
        ToolProcess record;
        // For 5000 the shell runs head -c 5000 /dev/zero | tr '\0' a, which writes 5000 letters
        // and no line end. The backslash stays as it is because no quote follows it.
        const QString line = QStringLiteral("sh -c \"head -c %1 /dev/zero | tr '\\0' a\"").arg(bytes);
        QVERIFY(startTool(line, StartDescription::Encoder, record, QString()));
        QString text;
        // Reading while it runs lets a writer larger than the pipe finish.
        QElapsedTimer timer;
        timer.start();
        while (record.isRunning() && timer.elapsed() < 10000) {
            text += qeromux::readPipeText(record);
            QTest::qWait(10);
        }
        // Takes what was written between the last read in the loop and the end of the process.
        text += qeromux::readPipeText(record);
        QCOMPARE(text.size(), bytes);
        QCOMPARE(text, QString(bytes, QLatin1Char('a')));
        QCOMPARE(qeromux::readPipeText(record), QString()); // nothing left, and no wait
    }

    void characterSplitAcrossReads()
    {
        ToolProcess record;
        // The letter é is the two bytes C3 A9 in UTF-8, octal 303 and 251. The shell writes "caf"
        // and the first byte, and half a second later the second byte and "!".
        QVERIFY(startTool(QStringLiteral("sh -c \"printf 'caf\\303'; sleep 0.5; printf '\\251!'\""), StartDescription::Probe, record, QString()));
        // The first half alone, read before the second is written.
        QString first;
        // QTRY_VERIFY evaluates its expression again after it has come true, so each read is
        // appended; a plain assignment would replace the text with the empty result of that extra
        // read.
        QTRY_VERIFY_WITH_TIMEOUT(!(first += qeromux::readPipeText(record)).isEmpty(), 10000);
        QVERIFY(waitEnded(record));
        const QString second = qeromux::readPipeText(record);
        // The lone byte C3 must not show up as a replacement character; it is held back until A9
        // arrives with the next read.
        QCOMPARE(first, QStringLiteral("caf"));
        QCOMPARE(first + second, QStringLiteral("caf\u00e9!"));
    }

    void eachStartHasItsOwnPipe()
    {
        ToolProcess a, b;
        QVERIFY(startTool(QStringLiteral("sh -c \"echo from-a\""), StartDescription::Encoder, a, QString()));
        QVERIFY(startTool(QStringLiteral("sh -c \"echo from-b\""), StartDescription::Encoder, b, QString()));
        // Both have ended before either is read, so the output has to stay readable after the
        // exit, and apart for each record.
        QVERIFY(waitEnded(a) && waitEnded(b));
        QCOMPARE(qeromux::readPipeText(a), QStringLiteral("from-a\n"));
        QCOMPARE(qeromux::readPipeText(b), QStringLiteral("from-b\n"));
    }

    void startFailureKeepsTheRecord()
    {
        ToolProcess record;
        QVERIFY(startTool(QStringLiteral("sh -c \"echo kept\""), StartDescription::Encoder, record, QString()));
        QVERIFY(waitEnded(record));
        // A failed start must leave the record untouched: the output of the earlier run is still
        // unread and has to come out below.
        QVERIFY(!startTool(QStringLiteral("no-such-program-qeromux"), StartDescription::Encoder, record, QString()));
        QCOMPARE(qeromux::readPipeText(record), QStringLiteral("kept\n"));
    }

    void programFolderComesFirst()
    {
        QTemporaryDir appDir;
        // The script bears the name of a common system command; the word "local" in its output
        // shows which of the two was run.
        QFile script(appDir.filePath(QStringLiteral("echo")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf 'local %s' \"$1\"\n");
        script.close();
        script.setPermissions(script.permissions() | QFile::ExeOwner);
        ToolProcess record;
        // The last argument names the folder searched first. The script prints only its first
        // argument, so "a b" also shows that the quoted blank did not split it.
        QVERIFY(startTool(QStringLiteral("echo \"a b\""), StartDescription::Encoder, record, appDir.path()));
        QVERIFY(waitEnded(record));
        QCOMPARE(qeromux::readPipeText(record), QStringLiteral("local a b"));
    }

    // Copies of a waiting program under a name no other process has: two in the
    // program folder, and a foreign one of the same name elsewhere that must live on.
    void killByName_data()
    {
        QTest::addColumn<QString>("asked");
        // The rows differ in letter case and in the .exe ending, and each has to find the same
        // running file.
        QTest::newRow("same name") << QStringLiteral("QmxKillTest%1");
        QTest::newRow("lower case with .exe") << QStringLiteral("qmxkilltest%1.exe");
        QTest::newRow("capital .EXE") << QStringLiteral("QMXKILLTEST%1.EXE");
    }
    void killByName()
    {
        QFETCH(QString, asked);
        QTemporaryDir ours, foreign;
        // With process number 4321 and random number 57 the file is QmxKillTest432157, and the
        // second row asks for qmxkilltest432157.exe.
        const QString unique = QString::number(QCoreApplication::applicationPid()) + QString::number(QRandomGenerator::global()->bounded(100000));
        const QString name = QStringLiteral("QmxKillTest") + unique;
        QVERIFY(QFile::copy(probe(), ours.filePath(name)));
        QVERIFY(QFile::copy(probe(), foreign.filePath(name)));
        const QString note = ours.filePath(QStringLiteral("terminated"));
        QProcess one, two, stranger;
        one.start(ours.filePath(name), {QStringLiteral("note"), note});
        two.start(ours.filePath(name), {QStringLiteral("ignore")});
        stranger.start(foreign.filePath(name), {QStringLiteral("ignore")});
        for (QProcess *p : {&one, &two, &stranger})
            QVERIFY(p->waitForReadyRead(10000)); // its signal handling is in place

        // The 300 ms are the time between the request to end and the forced end; the copy started
        // with "ignore" uses them up.
        QVERIFY(platform::killProcessByName(asked.arg(unique), ours.path(), std::chrono::milliseconds(300)));
        QVERIFY(one.waitForFinished(5000) && two.waitForFinished(5000));
        // SIGTERM first: a program that listens ends on its own terms...
        QCOMPARE(one.exitStatus(), QProcess::NormalExit);
        QVERIFY(QFileInfo::exists(note));
        // ...one that does not is ended after the grace.
        QCOMPARE(two.exitStatus(), QProcess::CrashExit);
        // It has the same file name as the two that ended, so only its folder can have spared it.
        QCOMPARE(stranger.state(), QProcess::Running);
        QVERIFY(!platform::killProcessByName(asked.arg(unique), ours.path())); // nothing of ours runs any more
        QVERIFY(!platform::killProcessByName(QStringLiteral("sh"), ours.path())); // no such file in the folder
        QCOMPARE(stranger.state(), QProcess::Running);
        // It ignores SIGTERM, so terminate() would not end it; kill() sends SIGKILL.
        stranger.kill();
        stranger.waitForFinished();
    }

    // An earlier copy's orphan runs a program file that has since been replaced.
    void killByNameReachesAReplacedProgram()
    {
        QTemporaryDir ours;
        const QString name = QStringLiteral("QmxKillOld%1").arg(QCoreApplication::applicationPid());
        QVERIFY(QFile::copy(probe(), ours.filePath(name)));
        QProcess old;
        old.start(ours.filePath(name), {QStringLiteral("ignore")});
        QVERIFY(old.waitForReadyRead(10000));
        // The running process keeps the removed file alive, and Linux then reports its executable
        // path with " (deleted)" added. The new copy is another file at the same path, so neither
        // a plain comparison of paths nor one of file identity would find the old process.
        QVERIFY(QFile::remove(ours.filePath(name)));
        QVERIFY(QFile::copy(probe(), ours.filePath(name)));
        QVERIFY(platform::killProcessByName(name, ours.path(), std::chrono::milliseconds(100)));
        QVERIFY(old.waitForFinished(5000));
    }

    // One process ended by its number, only while it runs the named program:
    // asked to end first, forced when it does not.
    void endProgramProcess_data()
    {
        QTest::addColumn<QString>("copyOf");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("saysReady"); // writes a line once it ignores the request
        QTest::newRow("ends when asked") << QStringLiteral("/bin/sleep") << QStringList{QStringLiteral("60")} << false;
        QTest::newRow("ignores the request")
            << QStringLiteral("/bin/sh") << QStringList{QStringLiteral("-c"), QStringLiteral("trap '' TERM; echo ready; read line")}
            << true;
    }
    void endProgramProcess()
    {
        QFETCH(QString, copyOf);
        QFETCH(QStringList, arguments);
        QFETCH(bool, saysReady);
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QmxEndTest"));
        QVERIFY(QFile::copy(copyOf, program));
        QProcess process;
        process.start(program, arguments);
        QVERIFY(process.waitForStarted());
        // Only the shell prints a line; waiting for output from sleep would run into the timeout
        // and fail the row.
        if (saysReady)
            QVERIFY(process.waitForReadyRead(10000)); // the shell has set its trap

        // The number is right but the program is not, so the call must refuse and leave the
        // process running. This matters because the system can give a number to another program
        // once its first owner has ended.
        QVERIFY(!platform::endProgramProcess(process.processId(), QStringLiteral("/bin/true"), 300));
        QCOMPARE(process.state(), QProcess::Running);
        QVERIFY(platform::endProgramProcess(process.processId(), program, 300));
        QVERIFY(process.waitForFinished(5000));
        // QProcess reports an end by any signal as CrashExit, so both rows agree: sleep dies of
        // SIGTERM itself, while the shell ignores that and has to be forced.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    }

    // The caller goes on as if the process were gone (the crash restore converts
    // its row again): it must be gone, not merely on its way out.
    void endProgramProcessWaitsForTheEnd()
    {
        QTemporaryDir dir;
        const QString program = dir.filePath(QStringLiteral("QmxHeavyTest"));
        QVERIFY(QFile::copy(probe(), program));
        QProcess process;
        process.start(program, {QStringLiteral("heavy"), QStringLiteral("768")});
        // The line is printed only after all 768 MB have been written, so the memory is really in
        // use when the process is ended.
        QVERIFY(process.waitForReadyRead(20000));
        QVERIFY(platform::endProgramProcess(process.processId(), program, 3000));
        // Asked at once, with no wait in between, so a call that returned right after sending the
        // signal could be caught here.
        QVERIFY(!platform::processRuns(process.processId()));
        // Lets QProcess take note of the exit before it is destroyed; the result doesn't matter,
        // as the end is already proven.
        process.waitForFinished(5000);
    }
};

// Sets up a QCoreApplication without a display; the event loop waits and the lookup of the
// helper's folder depend on it.
QTEST_GUILESS_MAIN(TestProcesses)
#include "tst_processes.moc"
