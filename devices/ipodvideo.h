#pragma once

#include "devices/ipodlibrary.h"

#include <QString>

namespace qeromux {

// The length in milliseconds after "Duration:" and the picture size after
// "Resolution:" of vidmill's probe report; zeros for what it lacks.
struct ProbedVideo
{
    qint64 durationMs = 0;
    int width = 0;
    int height = 0;
};
ProbedVideo parseProbedVideo(const QString &report);

// How the user wants videos listed on the iPod: "VideoKind" in the [iPod] section of
// the run settings file, "Movie" (also when unset or unknown), "Music Video" or "TV Show".
IpodVideoKind ipodVideoKind(const QString &settingsPath);

// What the iPod lists of a converted file: its length, size and bit rate as vidmill
// reads them, and a thumbnail of a frame about a tenth in, written into scratchDir.
// The title is the caller's (the source's title tag, else its name).
IpodVideo describeIpodVideo(const QString &path, const QString &title, IpodVideoKind kind,
                            const QString &appDir, const QString &scratchDir);

} // namespace qeromux
