#pragma once

#include <QByteArray>
#include <QString>

namespace qeromux {

// Outcome of writing a file: callers decide whether and how to report it.
struct WriteResult
{
    QString error; // empty on success; otherwise the path and the system's reason

    bool ok() const { return error.isEmpty(); }
    explicit operator bool() const { return ok(); }

    static WriteResult success() { return {}; }
    static WriteResult failure(const QString &message) { return {message}; }
};

// Replaces the file's content atomically (QSaveFile): a crash or a full disk
// never leaves half a file.
WriteResult saveFileAtomically(const QString &path, const QByteArray &data);

} // namespace qeromux
