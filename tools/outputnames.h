#pragma once

// The name rules both sides of a conversion follow when an output's name is made:
// "-1" goes in front of the extension, and no file name passes the 255 bytes the file
// systems take. Header only; vidmill links no app code.

#include <QFile>
#include <QString>

#include <climits>

namespace qeromux {

// The longest file name the file systems take, in bytes of its UTF-8 encoding.
inline constexpr qsizetype maxNameBytes = NAME_MAX;
// The longest path the system opens, in bytes, its terminating null left out.
inline constexpr qsizetype maxPathBytes = PATH_MAX - 1;

inline qsizetype nameBytes(QStringView text)
{
    return QFile::encodeName(text.toString()).size();
}

// Whether the system opens a file by this path: no name in it is too long, nor the whole.
inline bool pathFits(const QString &path)
{
    if (nameBytes(path) > maxPathBytes)
        return false;
    for (const QStringView name : QStringView(path).split(QLatin1Char('/'))) {
        if (nameBytes(name) > maxNameBytes)
            return false;
    }
    return true;
}

// name shortened to maxNameBytes by dropping whole characters from the end of its
// first cutEnd characters; what follows (the extension, the marks of a taken name)
// stays whole. A name whose kept end alone is too long loses characters from its end.
inline QString fittedName(const QString &name, qsizetype cutEnd)
{
    qsizetype excess = nameBytes(name) - maxNameBytes;
    if (excess <= 0)
        return name;
    cutEnd = qBound(qsizetype(0), cutEnd, name.size());
    const auto dropBefore = [](const QString &text, qsizetype end) {
        // A character is dropped whole: both halves of a surrogate pair go together.
        const qsizetype width = end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate() ? 2 : 1;
        return end - width;
    };
    qsizetype keepUntil = cutEnd;
    while (excess > 0 && keepUntil > 0) {
        const qsizetype from = dropBefore(name, keepUntil);
        excess -= nameBytes(QStringView(name).mid(from, keepUntil - from));
        keepUntil = from;
    }
    QString fitted = name.left(keepUntil) + name.mid(cutEnd);
    while (excess > 0 && !fitted.isEmpty()) {
        const qsizetype from = dropBefore(fitted, fitted.size());
        excess -= nameBytes(QStringView(fitted).mid(from));
        fitted.truncate(from);
    }
    return fitted;
}

// The position of a file name's extension (its last dot), or its end when it has none.
// A name that is all extension (".mp4", a hidden file) has none.
inline qsizetype extensionAt(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name.size() : dot;
}

// name shortened to maxNameBytes in front of its extension.
inline QString fittedName(const QString &name)
{
    return fittedName(name, extensionAt(name));
}

// The start of the run of marks that ends at `end` in name: "-1-1" in "clip-1-1.mp4".
// A name cut to fit keeps them whole, so each further mark still gives a new name.
inline qsizetype marksAt(const QString &name, qsizetype end, QLatin1StringView mark)
{
    while (end >= mark.size() && QStringView(name).mid(end - mark.size(), mark.size()) == mark)
        end -= mark.size();
    return end;
}

// path with its file name fitted (in front of the position cutEnd of the name, or of
// its extension).
inline QString withFittedName(const QString &path, qsizetype cutEnd = -1)
{
    const qsizetype nameAt = path.lastIndexOf(QLatin1Char('/')) + 1;
    const QString name = path.mid(nameAt);
    return path.left(nameAt) + (cutEnd < 0 ? fittedName(name) : fittedName(name, cutEnd));
}

// path with "-1" put in front of ext (the profile's extension, with its dot). A
// name that does not hold ext gets it in front of its own extension, and one
// without any at its end; only the file name is searched, so an extension-like
// folder name never cuts the path. A name that would grow too long is cut in
// front of its "-1" marks.
inline QString withMinusOne(const QString &path, const QString &ext)
{
    static constexpr QLatin1StringView minusOne{"-1"};
    const qsizetype nameAt = path.lastIndexOf(QLatin1Char('/')) + 1;
    qsizetype at = ext.isEmpty() ? -1 : path.indexOf(ext, nameAt);
    QString tail = ext;
    if (at < 0) {
        at = path.lastIndexOf(QLatin1Char('.'));
        if (at <= nameAt)
            at = path.size();
        tail = path.mid(at);
    }
    const QString marked = path.left(at) + minusOne + tail;
    const qsizetype marksEnd = at + minusOne.size();
    return withFittedName(marked, marksAt(marked, marksEnd, minusOne) - nameAt);
}

// The extension of a path's file name with its dot, or empty.
inline QString fileExtension(const QString &path)
{
    const qsizetype nameAt = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot <= nameAt ? QString() : path.mid(dot);
}

} // namespace qeromux
