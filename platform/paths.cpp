#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace qeromux::platform {

namespace {

QString environment(const char *name)
{
    return qEnvironmentVariable(name);
}

} // namespace

QString executableDir()
{
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString userName()
{
    QString name = environment("USER");
    if (name.isEmpty())
        name = environment("LOGNAME");
    if (name.isEmpty()) {
        if (const passwd *entry = getpwuid(getuid()); entry && entry->pw_name)
            name = QString::fromLocal8Bit(entry->pw_name);
    }
    if (name.isEmpty())
        name = QStringLiteral("QERO_USER");
    return name.left(100);
}

QString homeDir()
{
    const QString home = environment("HOME");
    return home.isEmpty() ? QDir::homePath() : QDir::cleanPath(home);
}

QString cacheDir()
{
    const QString xdg = environment("XDG_CACHE_HOME");
    const QString base = xdg.isEmpty() ? homeDir() + QStringLiteral("/.cache") : xdg;
    return QDir::cleanPath(base + QStringLiteral("/qeromux"));
}

QString runtimeDir()
{
    const QString xdg = environment("XDG_RUNTIME_DIR");
    return xdg.isEmpty() || !QFileInfo(xdg).isDir() ? QDir::tempPath() : xdg;
}

} // namespace qeromux::platform
