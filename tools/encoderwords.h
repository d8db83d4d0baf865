#pragma once

// The words the app reads in vidmill's output, and the name vidmill writes an
// unfinished output under: shared by the probe, the run and vidmill itself, so
// the two sides of the pipe never disagree. Header only; vidmill links no app code.

#include "tools/outputnames.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QLatin1StringView>
#include <QString>

#include <span>

namespace qeromux::encoderwords {

// A conversion printed this once its output file is complete.
inline constexpr QLatin1StringView endWord{"global"};

// A conversion printed this line, followed by the file's absolute path, once its
// output stands under its final name. That is another name than the one asked
// for when a file took that name meanwhile; the line is never read for words.
inline constexpr QLatin1StringView writtenWord{"Written to: "};

// A failed conversion's line holds this, followed by a path, when its complete output
// could not take its name and stays where it was written: that file is the user's.
inline constexpr QLatin1StringView keptWord{"Kept at: "};

// A path on one line that reads back to the same bytes: the bytes of its file name
// encoding with '%', control characters and those from 0x7f up percent-encoded, so a
// name holding a line break cannot split the line. Plain names stay readable.
inline QString encodedPath(const QString &path)
{
    static const QByteArray readable = [] {
        QByteArray bytes;
        for (char c = 0x20; c < 0x7f; ++c) {
            if (c != '%')
                bytes += c;
        }
        return bytes;
    }();
    return QString::fromLatin1(QFile::encodeName(path).toPercentEncoding(readable));
}

inline QString decodedPath(QStringView text)
{
    return QFile::decodeName(QByteArray::fromPercentEncoding(text.toLatin1()));
}

inline QString writtenLine(const QString &path)
{
    return writtenWord + encodedPath(path);
}

// The path of a line made by writtenLine; empty for any other line.
inline QString writtenPathOf(const QString &line)
{
    if (!line.startsWith(writtenWord))
        return {};
    return decodedPath(QStringView(line).mid(writtenWord.size()));
}

// Any of these in a conversion's output means the job failed (exact case).
inline constexpr QLatin1StringView errorWords[] = {
    QLatin1StringView("Unknown"), QLatin1StringView("Incorrect"), QLatin1StringView("incorrect"),
    QLatin1StringView("no file"), QLatin1StringView("Unable"),    QLatin1StringView("Could not"),
    QLatin1StringView("Error"),
};

// Any of these in a probe's report means the source cannot be converted.
inline constexpr QLatin1StringView probeRejectionWords[] = {
    QLatin1StringView("Unknown"), QLatin1StringView("no such file"), QLatin1StringView("Incorrect"),
    QLatin1StringView("no file"), QLatin1StringView("Unable"),       QLatin1StringView("Unsupported"),
};

// Lines vidmill keeps out of its report: any word that would make the app take
// a report or a conversion for a failure.
inline constexpr QLatin1StringView alarmWords[] = {
    QLatin1StringView("Unknown"), QLatin1StringView("no such file"), QLatin1StringView("Incorrect"),
    QLatin1StringView("incorrect"), QLatin1StringView("no file"),    QLatin1StringView("Unable"),
    QLatin1StringView("Unsupported"), QLatin1StringView("Could not"), QLatin1StringView("Error"),
};

inline bool containsAny(const QString &text, std::span<const QLatin1StringView> words)
{
    for (const QLatin1StringView word : words) {
        if (text.contains(word))
            return true;
    }
    return false;
}

// Where the vidmill of process pid writes output until it is complete; the
// final name appears only by a rename at the very end. Cut as any name is, in
// front of its extension, so that it fits where the output's own name fits.
inline QString unfinishedOutputName(const QString &output, qint64 pid)
{
    const QFileInfo info(output);
    return info.absolutePath() + QLatin1Char('/') + fittedName(QStringLiteral(".vidmill-%1-").arg(pid) + info.fileName());
}

} // namespace qeromux::encoderwords
