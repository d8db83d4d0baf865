/*
 * Gives Qt a usable path for a file whose name it cannot hold, by way of a symbolic link.
 * localFileBytes recovers the raw bytes from a URL, and heldPath either decodes them directly or
 * finds or makes a link under a folder derived from their hash. Because the hash depends on the
 * bytes alone, the same path leads to the same link in a later run.
 */
#include "platform/heldnames.h"

#include "platform/paths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>

#include <unistd.h>

namespace qeromux::platform {

bool holdsAsText(const QByteArray &path)
{
    return QFile::encodeName(QFile::decodeName(path)) == path;
}

QString heldPath(const QByteArray &path, const QString &linksFolder)
{
    if (holdsAsText(path))
        return QFile::decodeName(path);
    if (!path.startsWith('/') || linksFolder.isEmpty())
        return {};
    // One folder for each path, so that two names that read alike never share a link.
    const QString folder = joinPath(linksFolder, QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha256).toHex().left(32)));
    // A path ending in a slash leaves an empty name, and "." or ".." would name a folder instead
    // of a new link, so these get a fixed name.
    QString name = QFile::decodeName(path.mid(path.lastIndexOf('/') + 1));
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("source");
    const QString link = joinPath(folder, name);
    const QByteArray linkBytes = QFile::encodeName(link);
    // The extra byte exposes longer targets: for a 5-byte path the buffer holds 6, so a longer
    // target returns 6 and does not match.
    QByteArray target(path.size() + 1, '\0');
    const ssize_t length = ::readlink(linkBytes.constData(), target.data(), size_t(target.size()));
    if (length == path.size() && target.left(length) == path)
        return link;
    if (length < 0 && errno != ENOENT)
        return {}; // something that is no link lies there: it is left alone
    if (!QDir().mkpath(folder))
        return {};
    ::unlink(linkBytes.constData());
    if (::symlink(path.constData(), linkBytes.constData()) != 0)
        return {};
    return link;
}

QByteArray localFileBytes(const QUrl &url)
{
    if (!url.isLocalFile())
        return {};
    // Decoding to bytes keeps what text would lose: "%FF" becomes the single byte FF, where
    // toLocalFile() would give U+FFFD.
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

QString standInFolder()
{
    return joinPath(cacheDir(), QStringLiteral("names"));
}

} // namespace qeromux::platform
