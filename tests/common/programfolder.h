#pragma once

// A test's own copy of the built program folder (qeromux, vidmill, preview, the
// skin, the profiles). The program ends its players and encoders by name, but only
// those started from its own folder; a test whose programs run from a copy of its
// own can neither end another test's programs nor have its own ended by another.

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <unistd.h>

namespace programfolder {

// Copies the tree at from into to: folders made anew, programs hard-linked where
// the file system allows it, everything else copied with its permissions, so that a
// test changing a profile or a skin file of its copy leaves the build's alone.
inline bool mirror(const QString &from, const QString &to)
{
    const QDir source(from);
    if (from.isEmpty() || !source.exists() || !QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry = it.nextFileInfo();
        const QString target = to + QLatin1Char('/') + source.relativeFilePath(entry.filePath());
        if (entry.isSymLink()) {
            if (!QFile::link(entry.symLinkTarget(), target))
                return false;
        } else if (entry.isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else {
            const bool linked = entry.isExecutable()
                                && ::link(QFile::encodeName(entry.filePath()).constData(), QFile::encodeName(target).constData()) == 0;
            if (!linked && !QFile::copy(entry.filePath(), target))
                return false;
        }
    }
    return true;
}

// This process's own copy of the built program folder (QEROMUX_APP_DIR), made on
// first use and removed when the process ends; empty when it could not be made.
inline QString own()
{
    static const QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/qeromux-programs-XXXXXX"));
    static const bool made = folder.isValid() && mirror(qEnvironmentVariable("QEROMUX_APP_DIR"), folder.path());
    return made ? folder.path() : QString();
}

// Points QEROMUX_APP_DIR of this process at its own copy, so that everything the
// test reads from there (fixtures included) runs the copy's programs. Call before
// anything reads the variable; false when no copy could be made.
inline bool useOwn()
{
    const QString path = own();
    return !path.isEmpty() && qputenv("QEROMUX_APP_DIR", QFile::encodeName(path));
}

} // namespace programfolder
