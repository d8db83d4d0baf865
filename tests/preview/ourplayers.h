#pragma once

#include <QDir>
#include <QFile>
#include <QList>

#include <unistd.h>

// The `preview` players this test process started that are still alive (its direct
// children of that name that have not ended).
inline QList<qint64> ourPlayers()
{
    QList<qint64> pids;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (entry.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const qsizetype close = text.lastIndexOf(')');
        const QList<QByteArray> fields = text.mid(close + 2).split(' '); // state, parent, ...
        if (text.contains("(preview)") && fields.value(1).toLongLong() == ::getpid() && fields.value(0) != "Z")
            pids << entry.toLongLong();
    }
    return pids;
}
