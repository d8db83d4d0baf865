#pragma once

#include "tools/vidmill/sourcereading.h"

#include <QString>

#include <optional>

namespace vidmill {

// What vidmill read of sources before, kept per user: the app probes a source when it is
// added, so its conversion can start without loading ffmpeg's libraries again. An entry
// holds only for the very same file: same path, size, change times, device and inode.
class SourceCache
{
public:
    explicit SourceCache(QString folder, int keptEntries = 500);

    // Empty when nothing is kept for this file, or when the run needs the data end and
    // the kept reading has none.
    std::optional<SourceReading> find(const QString &path, const WantsDataEnd &wantsDataEnd) const;
    // Keeps a reading that found a media file; the oldest entries go beyond keptEntries.
    void store(const QString &path, const SourceReading &reading) const;

private:
    QString entryPath(const QString &path) const;
    void prune() const;

    QString m_folder;
    int m_keptEntries;
};

// A reader that asks the cache first, and keeps what `reader` reads.
SourceReader cachedReader(const SourceCache &cache, SourceReader reader);

} // namespace vidmill
