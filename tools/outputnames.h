#pragma once

// The name rule both sides of a conversion follow when an output's name is taken:
// "-1" goes in front of the extension. Header only; vidmill links no app code.

#include <QString>

namespace qeromux {

// path with "-1" put in front of ext (the profile's extension, with its dot). A
// name that does not hold ext gets it in front of its own extension, and one
// without any at its end; only the file name is searched, so an extension-like
// folder name never cuts the path.
inline QString withMinusOne(const QString &path, const QString &ext)
{
    const qsizetype nameAt = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype extAt = ext.isEmpty() ? -1 : path.indexOf(ext, nameAt);
    if (extAt >= 0)
        return path.left(extAt) + QStringLiteral("-1") + ext;
    qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot <= nameAt)
        dot = path.size();
    return path.left(dot) + QStringLiteral("-1") + path.mid(dot);
}

// The extension of a path's file name with its dot, or empty.
inline QString fileExtension(const QString &path)
{
    const qsizetype nameAt = path.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot <= nameAt ? QString() : path.mid(dot);
}

} // namespace qeromux
