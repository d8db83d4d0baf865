#pragma once

#include "tools/vidmill/sourceinfo.h"

#include <QString>

#include <memory>
#include <optional>

namespace vidmill {

// A source opened once with libavformat in vidmill's own process: its container and
// streams, and where its data really ends. A probe needs no second program.
class MediaReader
{
public:
    // Opens the file and reads what its streams are. Gives up on a source that has not
    // answered within timeoutMs (a pipe nobody writes to, a dead network mount).
    explicit MediaReader(const QString &path, int timeoutMs = 60000);
    ~MediaReader();
    MediaReader(const MediaReader &) = delete;
    MediaReader &operator=(const MediaReader &) = delete;

    // Empty when the file is no media file libavformat can read.
    std::optional<SourceInfo> info() const { return m_info; }

    // The end of the last packet from fromSeconds on, in seconds from the start of the
    // source; empty when no packet can be read there.
    std::optional<double> dataEnd(double fromSeconds);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
    std::optional<SourceInfo> m_info;
};

} // namespace vidmill
