// The command line: what each kind of argument asks for, and the built program
// answering help, version and unknown options on the terminal without a display.

#include "app/commandline.h"
#include "tests/common/startedapp.h"

#include <QtTest>

#include <cstdio>
#include <filesystem>

#include <sys/stat.h>

using namespace qeromux;
using namespace Qt::StringLiterals;

// Lets the test tables carry an Action: addColumn and QFETCH move values through QVariant. The
// macro specialises a template in the global namespace, so it has to stay outside the unnamed
// namespace below.
Q_DECLARE_METATYPE(qeromux::CommandLine::Action)

namespace {

// Only the first line of the help is pinned here: the tests cut the text at its first newline
// before comparing. The rest may be reworded, apart from the phrases usageTellsFilesAndSecondStart
// looks for.
const QString usageLine = u"Usage: qeromux [OPTION]... [FILE]..."_s;
// The version macro has to be a plain string literal, since it is joined to its neighbours at
// compile time; the last piece carries the suffix that makes the whole a QString.
const QString versionLine = u"qeromux " QEROMUX_VERSION ""_s;

} // namespace

// Three levels are tested: parseCommandLine on lists made here, commandLineArguments on raw argv
// bytes, and the built program run as a process of its own.
class TestCommandLine : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;

private slots:
    void parsed_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CommandLine::Action>("action");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("firstLine");
        using A = CommandLine::Action;
        QTest::newRow("nothing") << QStringList{} << A::Start << QStringList{} << 0 << QString();
        // Parsing neither sorts nor rewrites: a relative name, a full path and a file URL come out
        // as they went in.
        QTest::newRow("files in order") << QStringList{u"b.flv"_s, u"/v/a.mp4"_s, u"file:///v/c.flv"_s} << A::Start
                                        << QStringList{u"b.flv"_s, u"/v/a.mp4"_s, u"file:///v/c.flv"_s} << 0 << QString();
        QTest::newRow("help") << QStringList{u"--help"_s} << A::Help << QStringList{} << 0 << usageLine;
        QTest::newRow("short help after a file") << QStringList{u"a.flv"_s, u"-h"_s} << A::Help << QStringList{} << 0 << usageLine;
        QTest::newRow("version") << QStringList{u"--version"_s} << A::Version << QStringList{} << 0 << versionLine;
        // A refusal drops the file named before the bad option too, so the list comes back empty.
        // Its exit code is 2, where a start without a display ends with 1.
        QTest::newRow("unknown option") << QStringList{u"a.flv"_s, u"--frobnicate"_s} << A::Refuse << QStringList{} << 2
                                        << u"qeromux: unknown option '--frobnicate' (see qeromux --help)"_s;
        // The unknown option comes first here, so the parser may not stop at it: it has to look
        // through the remaining arguments for a request for help.
        QTest::newRow("help wins over an unknown option") << QStringList{u"-x"_s, u"--help"_s} << A::Help << QStringList{} << 0
                                                          << usageLine;
        // The "--" itself is dropped and both names after it are kept, dashes included.
        QTest::newRow("after -- all are files") << QStringList{u"--"_s, u"--help"_s, u"-x.flv"_s} << A::Start
                                                << QStringList{u"--help"_s, u"-x.flv"_s} << 0 << QString();
        QTest::newRow("a lone dash is a name") << QStringList{u"-"_s} << A::Start << QStringList{u"-"_s} << 0 << QString();
        // Traced: "-platform" takes "xcb" with it and "--session" takes "1234", with one dash or
        // two; "-style=Fusion" holds its own value and "-reverse" has none. Only "a.flv" is left
        // as a file.
        QTest::newRow("toolkit options are left to the toolkit")
            << QStringList{u"-platform"_s, u"xcb"_s, u"a.flv"_s, u"--session"_s, u"1234"_s, u"-style=Fusion"_s, u"-reverse"_s}
            << A::Start << QStringList{u"a.flv"_s} << 0 << QString();
        // As the last argument, "-platform" has no value to take, so it is refused in the same
        // words as an unknown option.
        QTest::newRow("a toolkit option without its value") << QStringList{u"a.flv"_s, u"-platform"_s} << A::Refuse
                                                            << QStringList{} << 2
                                                            << u"qeromux: unknown option '-platform' (see qeromux --help)"_s;
    }
    void parsed()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QStringList, files);
        QFETCH(int, exitCode);
        QFETCH(QString, firstLine);
        const CommandLine line = parseCommandLine(arguments);
        QCOMPARE(line.action, action);
        QCOMPARE(line.files, files);
        QCOMPARE(line.exitCode, exitCode);
        QCOMPARE(line.text.section(u'\n', 0, 0), firstLine);
        // A text that is not empty has to end its last line itself.
        QVERIFY(line.text.isEmpty() || line.text.endsWith(u'\n'));
    }

    // The arguments as the system hands them over. A file whose path is no UTF-8, in
    // its name or in the start folder it is named from, comes as a stand-in in the
    // cache folder that reaches it; everything else comes as it is.
    void handedOver_data()
    {
        QTest::addColumn<QByteArray>("argument"); // {start}: the start folder's path
        QTest::addColumn<bool>("standIn");
        QTest::newRow("an option") << QByteArray("-platform") << false;
        // The two bytes c3 a9 are one letter in UTF-8. The lone e9 or e8 in the rows below,
        // followed by a dot or a slash, is no valid sequence.
        QTest::newRow("UTF-8 name") << QByteArray("caf\xc3\xa9.flv") << false;
        QTest::newRow("a file URL") << QByteArray("file:///v/caf%E9.flv") << false;
        QTest::newRow("no UTF-8, from the start folder") << QByteArray("caf\xe9.flv") << true;
        QTest::newRow("no UTF-8, in full") << QByteArray("{start}/caf\xe8.flv") << true;
        QTest::newRow("UTF-8 name in a folder that is not") << QByteArray("sub \xe9/clip.flv") << true;
    }
    void handedOver()
    {
        QFETCH(QByteArray, argument);
        QFETCH(bool, standIn);
        QTemporaryDir start;
        argument.replace("{start}", QFile::encodeName(start.path()));
        const QByteArray cache = QFile::encodeName(start.filePath(u"cache"_s));
        qputenv("XDG_CACHE_HOME", cache);
        // The current folder and the environment belong to the whole process, so each row has to
        // put them back for the next. The guard leaves the folder before deleting it, and runs
        // ahead of the destructor of start, which was declared earlier.
        const QString before = QDir::currentPath();
        const auto back = qScopeGuard([&before, &start] {
            QDir::setCurrent(before);
            qunsetenv("XDG_CACHE_HOME");
            // Qt lists no name that is no UTF-8, so it could not remove the folder.
            std::filesystem::remove_all(QFile::encodeName(start.path()).toStdString());
        });
        QVERIFY(QDir::setCurrent(start.path()));
        // Made for every row, though only the last one uses it. The system call takes the raw
        // bytes, which would not survive a trip through QString.
        QVERIFY(::mkdir("sub \xe9", 0700) == 0);
        if (standIn) {
            std::FILE *made = std::fopen(argument.constData(), "w");
            QVERIFY(made);
            std::fputs(argument.constData(), made);
            std::fclose(made);
        }
        // The first entry is the program's name, which is left out of the result: two entries give
        // one argument.
        const char *argv[] = {"qeromux", argument.constData()};
        const QStringList arguments = commandLineArguments(2, argv);
        QCOMPARE(arguments.size(), 1);
        if (!standIn) {
            QCOMPARE(arguments.constFirst(), QString::fromUtf8(argument));
            return;
        }
        QVERIFY2(arguments.constFirst().startsWith(QFile::decodeName(cache) + u"/qeromux/names/"_s), qPrintable(arguments.constFirst()));
        QFile reached(arguments.constFirst());
        QVERIFY(reached.open(QIODevice::ReadOnly));
        QCOMPARE(reached.readAll(), argument);
    }

    // The built program, with no display of any kind: answers on the right channel
    // with its exit code, and never aborts.
    void answeredWithoutDisplay_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("help") << QStringList{u"--help"_s} << 0 << usageLine << QString();
        QTest::newRow("short help") << QStringList{u"-h"_s} << 0 << usageLine << QString();
        QTest::newRow("version") << QStringList{u"--version"_s} << 0 << versionLine << QString();
        QTest::newRow("unknown option") << QStringList{u"--frobnicate"_s} << 2 << QString()
                                        << u"qeromux: unknown option '--frobnicate' (see qeromux --help)"_s;
        QTest::newRow("a start") << QStringList{u"clip.flv"_s} << 1 << QString()
                                 << u"qeromux: no display to open a window on (DISPLAY is not set)"_s;
    }
    void answeredWithoutDisplay()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcessEnvironment env = userEnvironment(m_root.path(), m_root.filePath(u"home"_s));
        // QT_QPA_PLATFORM goes too, because a value such as "offscreen" would let the program
        // start with no display at all.
        for (const QString &name : {u"DISPLAY"_s, u"WAYLAND_DISPLAY"_s, u"QT_QPA_PLATFORM"_s})
            env.remove(name);
        QProcess program;
        program.setProcessEnvironment(env);
        program.start(StartedApp::program(), arguments);
        QVERIFY(program.waitForFinished(30000));
        // An abort would show here as CrashExit, so this is checked before the exit code, which
        // means nothing after a crash.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), exitCode);
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(stdOut.section(u'\n', 0, 0), out);
        // One line on standard error at most.
        QCOMPARE(stdErr, err.isEmpty() ? QString() : err + u'\n');
        // Nothing of a start: no profile folder made in the home folder.
        QVERIFY(!QFileInfo::exists(m_root.filePath(u"home/Documents"_s)));
    }

    // The usage names what a start does with files, and a second start.
    void usageTellsFilesAndSecondStart()
    {
        const QString text = parseCommandLine({u"--help"_s}).text;
        QVERIFY2(text.contains(u"FILE (a path or a file:// URL)"_s), qPrintable(text));
        QVERIFY2(text.contains(u"hands its files to the running copy"_s), qPrintable(text));
        QVERIFY2(text.contains(u"--version"_s), qPrintable(text));
        // The text ends with a newline, so the last piece of the split is empty and passes.
        for (const QString &line : text.split(u'\n'))
            QVERIFY2(line.size() <= 80, qPrintable(line));
    }
};

// Makes a QCoreApplication only, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
