#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace qeromux::platform {

QStringList splitCommandLine(const QString &commandLine)
{
    QStringList words;
    QString word;
    bool inWord = false;
    bool quoted = false;
    const qsizetype n = commandLine.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = commandLine.at(i);
        if (c == QLatin1Char('\\')) {
            qsizetype slashes = 0;
            while (i < n && commandLine.at(i) == QLatin1Char('\\')) {
                ++slashes;
                ++i;
            }
            if (i < n && commandLine.at(i) == QLatin1Char('"')) {
                word += QString(slashes / 2, QLatin1Char('\\'));
                if (slashes % 2 == 1) {
                    word += QLatin1Char('"');
                } else {
                    quoted = !quoted;
                }
            } else {
                word += QString(slashes, QLatin1Char('\\'));
                --i;
            }
            inWord = true;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
            inWord = true;
        } else if ((c == QLatin1Char(' ') || c == QLatin1Char('\t')) && !quoted) {
            if (inWord)
                words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words << word;
    return words;
}

QString quoteCommandArgument(const QString &text)
{
    QString quoted(QLatin1Char('"'));
    qsizetype slashes = 0;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            ++slashes;
        } else {
            if (c == QLatin1Char('"'))
                quoted += QString(slashes + 1, QLatin1Char('\\'));
            slashes = 0;
        }
        quoted += c;
    }
    quoted += QString(slashes, QLatin1Char('\\'));
    return quoted + QLatin1Char('"');
}

QString findProgram(const QString &name, const QString &appDir)
{
    if (name.isEmpty())
        return {};
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo info(name);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    const QFileInfo local(QDir(appDir).filePath(name));
    if (!appDir.isEmpty() && local.isFile() && local.isExecutable())
        return local.absoluteFilePath();
    return QStandardPaths::findExecutable(name);
}

namespace {

QString withoutExe(const QString &name)
{
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

// The executable a process runs, as /proc shows it; a file replaced or deleted
// since the start still names its old path. Empty for kernel threads, zombies
// and processes of others.
QString executableOf(pid_t pid)
{
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    return exe;
}

// Processes of this user (this one aside) that run the program file `program`.
QList<pid_t> processesRunning(const QString &program)
{
    const uid_t me = getuid();
    const pid_t self = getpid();
    QList<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || pid == self)
            continue;
        struct stat st {};
        if (stat(QByteArray("/proc/" + entry.toLatin1()).constData(), &st) != 0 || st.st_uid != me)
            continue;
        if (executableOf(pid) == program)
            found << pid;
    }
    return found;
}

// The file in the program folder that imageName names ("vidmill.exe" is the
// file vidmill), its letters' case aside; empty when the folder holds none.
QString programFile(const QString &imageName, const QString &programDir)
{
    const QString wanted = withoutExe(QFileInfo(imageName).fileName());
    if (wanted.isEmpty())
        return {};
    const QDir dir(QFileInfo(programDir).canonicalFilePath());
    const QStringList files = dir.entryList(QDir::Files | QDir::System);
    for (const QString &file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return {};
}

bool hasEnded(pid_t pid, const QString &program)
{
    // Gone, or a zombie that only waits for its parent. A process loses its
    // executable early in its exit, while it still tears down its memory and
    // files: that one has not ended yet. A new process under the same number
    // runs another program.
    if (!processRuns(pid))
        return true;
    const QString exe = executableOf(pid);
    return !exe.isEmpty() && exe != program;
}

// SIGTERM first, so that the encoder can remove its unfinished output; whatever
// still runs after the grace is ended without asking.
void endProcesses(QList<pid_t> running, const QString &program, std::chrono::milliseconds grace)
{
    for (const pid_t pid : running)
        ::kill(pid, SIGTERM);
    QElapsedTimer waited;
    waited.start();
    const auto settle = [&](std::chrono::milliseconds limit) {
        while (!running.isEmpty()) {
            running.removeIf([&](pid_t pid) { return hasEnded(pid, program); });
            if (running.isEmpty() || std::chrono::milliseconds(waited.elapsed()) >= limit)
                break;
            ::usleep(10000);
        }
    };
    settle(grace);
    for (const pid_t pid : running)
        ::kill(pid, SIGKILL);
    // Gone before the caller looks at what they leave behind.
    settle(grace + std::chrono::seconds(2));
}

} // namespace

bool killProcessByName(const QString &imageName, const QString &programDir, std::chrono::milliseconds grace)
{
    const QString program = programFile(imageName, programDir);
    if (program.isEmpty())
        return false;
    const QList<pid_t> pids = processesRunning(program);
    if (pids.isEmpty())
        return false;
    endProcesses(pids, program, grace);
    return true;
}

bool processRuns(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text.at(close + 2) != 'Z';
}

bool endProgramProcess(qint64 pid, const QString &programPath, int graceMs)
{
    if (pid <= 0 || pid == getpid())
        return false;
    struct stat st {};
    if (stat(QByteArray("/proc/" + QByteArray::number(pid)).constData(), &st) != 0 || st.st_uid != getuid())
        return false;
    const QString program = QFileInfo(programPath).canonicalFilePath();
    if (program.isEmpty() || executableOf(pid_t(pid)) != program)
        return false;
    endProcesses({pid_t(pid)}, program, std::chrono::milliseconds(graceMs));
    return true;
}

bool enablePrivilege(const QString &, bool)
{
    return true;
}

} // namespace qeromux::platform
