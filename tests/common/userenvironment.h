#pragma once

#include <QProcessEnvironment>
#include <QString>

// The environment of the built program started by a test: the user ann with her
// home, runtime, temporary, cache and config folders inside the test's root, on the
// test's X display, and without a test driver unless the caller names one.
inline QProcessEnvironment userEnvironment(const QString &root, const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("USER"), QStringLiteral("ann"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root);
    env.insert(QStringLiteral("TMPDIR"), root);
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.remove(QStringLiteral("QEROMUX_TEST_DRIVER"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    return env;
}
