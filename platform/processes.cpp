#include "platform/processes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

bool sameName(const QString &a, const QString &b)
{
    return !a.isEmpty() && withoutExe(a).compare(withoutExe(b), Qt::CaseInsensitive) == 0;
}

} // namespace

bool killProcessByName(const QString &imageName)
{
    const QDir proc(QStringLiteral("/proc"));
    const uid_t me = getuid();
    const pid_t self = getpid();
    bool matched = false;
    bool lastResult = false;
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const pid_t pid = entry.toInt(&isPid);
        if (!isPid || pid == self)
            continue;
        const QByteArray base = QByteArray("/proc/") + entry.toLatin1();
        struct stat st {};
        if (stat(base.constData(), &st) != 0 || st.st_uid != me)
            continue;
        // Kernel threads and zombies have no executable; the name of the
        // executable file decides, its full path too, then the short command name.
        const QString exe = QFile::symLinkTarget(QString::fromLatin1(base + "/exe"));
        bool hit = false;
        if (!exe.isEmpty()) {
            QString exePath = exe;
            exePath.remove(QLatin1String(" (deleted)"));
            hit = sameName(QFileInfo(exePath).fileName(), imageName) || sameName(exePath, imageName);
        } else {
            QFile comm(QString::fromLatin1(base + "/comm"));
            if (comm.open(QIODevice::ReadOnly))
                hit = sameName(QString::fromLocal8Bit(comm.readAll()).trimmed(), imageName);
        }
        if (!hit)
            continue;
        matched = true;
        lastResult = ::kill(pid, SIGKILL) == 0;
    }
    return matched && lastResult;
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
    const QByteArray base = QByteArray("/proc/") + QByteArray::number(pid);
    struct stat st {};
    if (stat(base.constData(), &st) != 0 || st.st_uid != getuid())
        return false;
    QString exe = QFile::symLinkTarget(QString::fromLatin1(base + "/exe"));
    exe.remove(QLatin1String(" (deleted)"));
    const QString program = QFileInfo(programPath).canonicalFilePath();
    if (exe.isEmpty() || program.isEmpty() || exe != program)
        return false;
    const auto target = pid_t(pid);
    ::kill(target, SIGTERM);
    for (int waited = 0; waited < graceMs && processRuns(target); waited += 20)
        ::usleep(20 * 1000);
    if (processRuns(target)) {
        ::kill(target, SIGKILL);
        for (int waited = 0; waited < 2000 && processRuns(target); waited += 20)
            ::usleep(20 * 1000);
    }
    return true;
}

bool enablePrivilege(const QString &, bool)
{
    return true;
}

} // namespace qeromux::platform
