#pragma once

#include <QProcessEnvironment>
#include <QTemporaryDir>

// The environment of the built program started by a test: the user ann with
// her home, runtime, temporary and cache folders inside the test's root.
inline QProcessEnvironment userEnvironment(const QTemporaryDir &root, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("USER"), QStringLiteral("ann"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.path());
    env.insert(QStringLiteral("TMPDIR"), root.path());
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
    return env;
}
