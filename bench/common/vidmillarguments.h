#pragma once

// The ffmpeg command vidmill would run, for plain ffmpeg to run as its peer.
#include "tools/vidmill/encoder.h"
#include "tools/vidmill/options.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>

namespace qeromux::bench {

// What vidmill hands ffmpeg for a command line (the words after the marker) on this
// source, without its progress report, writing to output. Unusable words end the benchmark.
inline QStringList vidmillFfmpegArguments(const QStringList &afterMarker, const vidmill::SourceInfo &source,
                                          const QString &output)
{
    const vidmill::ParseResult parsed = vidmill::parseArguments(afterMarker);
    const vidmill::EncoderArguments made = vidmill::FfmpegEncoder().conversionArguments(parsed.request, source, output);
    if (!parsed.ok() || !made.error.isEmpty()) {
        std::fprintf(stderr, "%s%s\n", qPrintable(parsed.error), qPrintable(made.error));
        std::exit(1);
    }
    QStringList args = made.arguments;
    args.remove(args.indexOf(QStringLiteral("-progress")), 2);
    args.replace(args.size() - 1, output);
    return args;
}

} // namespace qeromux::bench
