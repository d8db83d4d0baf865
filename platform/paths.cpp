/*
 * Works out the folders the program uses from the environment, with fallbacks where a variable is
 * unset or empty. Most of the functions only compute a path and create nothing; runtimeDir is the
 * exception, as it may create the cache folder and change its permissions.
 */
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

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
    // The kernel's link names the running file whatever the working folder or PATH. It resolves to
    // an empty path when that file no longer exists, and Qt's own answer is used then.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!exe.isEmpty())
        return QFileInfo(exe).absolutePath();
    return QCoreApplication::applicationDirPath();
}

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QString homeDir()
{
    const QString home = environment("HOME");
    // Cleaning drops a trailing slash, so "/home/u/" becomes "/home/u" and callers can append
    // "/.cache".
    return home.isEmpty() ? QDir::homePath() : QDir::cleanPath(home);
}

QString documentsDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString cacheDir()
{
    const QString xdg = environment("XDG_CACHE_HOME");
    const QString base = xdg.isEmpty() ? homeDir() + QStringLiteral("/.cache") : xdg;
    return QDir::cleanPath(base + QStringLiteral("/qeromux"));
}

QString sourceReadingsDir()
{
    return cacheDir() + QStringLiteral("/sources");
}

QString runtimeDir()
{
    const QString xdg = environment("XDG_RUNTIME_DIR");
    const QFileInfo given(xdg);
    constexpr QFileDevice::Permissions othersAccess = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                                      | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                      | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // Any access bit for group or others rules the folder out: mode 0700 passes, 0750 does not.
    if (!xdg.isEmpty() && given.isDir() && given.ownerId() == ::getuid() && !(given.permissions() & othersAccess))
        return xdg;
    // Never a shared folder such as /tmp (nor a runtime folder others may write
    // to), where another user could hold the file or take the socket's name
    // first: the program's own cache folder, kept private.
    const QString own = cacheDir();
    // The folder must exist before its permissions can be set.
    QDir().mkpath(own);
    QFile::setPermissions(own, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return own;
}

} // namespace qeromux::platform
