#pragma once

// A stand-in prober in front of the real vidmill: each run notes how many probes run
// at that moment and which source it was given, holds a source whose name holds "slow"
// until the file "release" appears in its folder, and then passes the call on.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <algorithm>

namespace countingprober {

// Writes the stand-in as `vidmill` into folder; its notes go to notes.
inline bool write(const QString &folder, const QString &notes, const QString &realVidmill)
{
    if (!QDir().mkpath(folder) || !QDir().mkpath(notes))
        return false;
    QFile file(folder + QStringLiteral("/vidmill"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QString script = QStringLiteral(
        "#!/bin/sh\n"
        "d='%1'\n"
        "touch \"$d/running.$$\"\n"
        "ls \"$d\" | grep -c '^running\\.' >> \"$d/counts\"\n"
        "printf '%s\\n' \"$4\" >> \"$d/probed\"\n"
        "case \"$4\" in *slow*) while [ ! -e \"$d/release\" ]; do sleep 0.02; done;; esac\n"
        "'%2' \"$@\"\n"
        "s=$?\n"
        "rm -f \"$d/running.$$\"\n"
        "exit $s\n")
                               .arg(notes, realVidmill);
    file.write(script.toUtf8());
    file.close();
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

inline QStringList lines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The sources probed, in the order the probes began.
inline QStringList probed(const QString &notes)
{
    return lines(notes + QStringLiteral("/probed"));
}

// The most probes that ran at once.
inline int mostAtOnce(const QString &notes)
{
    int most = 0;
    for (const QString &count : lines(notes + QStringLiteral("/counts")))
        most = std::max(most, count.toInt());
    return most;
}

// Probes running now.
inline int running(const QString &notes)
{
    return int(QDir(notes).entryList({QStringLiteral("running.*")}, QDir::Files).size());
}

// Lets the held sources through.
inline bool release(const QString &notes)
{
    QFile file(notes + QStringLiteral("/release"));
    return file.open(QIODevice::WriteOnly);
}

} // namespace countingprober
