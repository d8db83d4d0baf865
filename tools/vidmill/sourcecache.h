#pragma once

#include "tools/vidmill/sourcereading.h"

#include <QString>

#include <optional>

namespace vidmill {

// What tells the file at a path from any other that was or will be there.
struct FileIdentity
{
    QString path; // absolute
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

// Empty when no regular file is at path.
std::optional<FileIdentity> identify(const QString &path);

// What vidmill read of sources before, kept per user: the app probes a source when it is
// added, so its conversion can start without loading ffmpeg's libraries again. An entry
// holds only for the very same file: same path, size, change times, device and inode.
// The folder is the user's, but what lies in it is checked like any other input.
class SourceCache
{
public:
    explicit SourceCache(QString folder, int keptEntries = 500);

    // Empty when nothing is kept for this file, when the entry is damaged or holds a
    // value no real source has, or when the run needs the data end and the kept reading
    // has none.
    std::optional<SourceReading> find(const QString &path, const WantsDataEnd &wantsDataEnd) const;
    // Keeps a reading that found a media file, taken from the file readFrom names, while
    // that file is still the same; the oldest entries go beyond keptEntries. A reading with
    // a value no real source has is not kept.
    void store(const FileIdentity &readFrom, const SourceReading &reading) const;

    // Readings are put in pending, a folder of their own, instead of the cache and
    // found there too: the many probes of one add leave the cache alone until
    // keepPending() moves their readings in together.
    void setPending(const QString &pending) { m_pending = pending; }
    // Moves the readings in pending into the cache, newer than any there, and removes
    // the folder.
    void keepPending(const QString &pending) const;

private:
    QString entryPath(const QString &path) const;
    std::optional<SourceReading> findIn(const QString &entryFile, const FileIdentity &identity,
                                        const WantsDataEnd &wantsDataEnd) const;
    void prune() const;

    QString m_folder;
    QString m_pending;
    int m_keptEntries;
};

// A reader that asks the cache first, and keeps what `reader` reads when the file did
// not change while it was read.
SourceReader cachedReader(const SourceCache &cache, SourceReader reader);

} // namespace vidmill
