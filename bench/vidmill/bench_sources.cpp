// HDR and interlaced sources through vidmill against plain ffmpeg given the very arguments
// vidmill builds (tone mapping, deinterlacing, scaling, encoders): the wall time of each
// conversion, and vidmill's probe of each source (read anew, the idet look included)
// against ffprobe alone. Targets: conversion at most 1.05 times ffmpeg's, probe at most 1.2
// times ffprobe's. Clips generated here: 1080p25 PQ in 10-bit HEVC, PAL 720x576 25i MPEG-2
// and PAL DV, each with a stereo tone.
// Usage: bench_sources [--seconds N (60)] [--runs N (1)] [--only WORD (of a source's name: PQ, MPEG-2, DV)]

#include "bench/common/runtool.h"
#include "bench/common/vidmillarguments.h"
#include "tools/vidmill/sourcereading.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using qeromux::bench::median;
using qeromux::bench::runTool;
using qeromux::bench::timedRun;

namespace {

void ffmpeg(const QStringList &args)
{
    runTool(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-nostdin"_s, u"-y"_s} + args);
}

// What vidmill hands ffmpeg for these options on this source, read as vidmill reads it.
QStringList plainArguments(const QStringList &afterMarker, const QString &source, const QString &output)
{
    const vidmill::SourceReading reading = vidmill::readWithLibav(source, {});
    if (!reading.info) {
        std::fprintf(stderr, "unreadable source %s\n", qPrintable(source));
        std::exit(1);
    }
    return qeromux::bench::vidmillFfmpegArguments(afterMarker, *reading.info, output);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = qeromux::bench::countOption(arguments, u"--runs"_s, 1, 1, 100);
    const int seconds = qeromux::bench::countOption(arguments, u"--seconds"_s, 60, 2, 600);
    const QString vidmill = QStringLiteral(VIDMILL_PATH);
    const QString marker = QStringLiteral(QEROMUX_TOOL_MARKER);
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    const QString length = QString::number(seconds);
    const qsizetype onlyAt = arguments.indexOf(u"--only"_s);
    const QString only = onlyAt >= 0 ? arguments.value(onlyAt + 1) : QString(); // a word of the source's name

    const QString tone = u"sine=f=440:sample_rate=48000"_s;
    const struct
    {
        const char *what;
        QString file;
        QStringList making; // ffmpeg's arguments that make the clip, less its length and name
        QString options;
    } sources[] = {
        {"1080p PQ HEVC to 720p H.264", d + u"hdr.mp4"_s,
         {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=1920x1080:r=25"_s, u"-f"_s, u"lavfi"_s, u"-i"_s, tone, u"-vf"_s,
          u"format=yuv420p,zscale=tin=bt709:min=bt709:pin=bt709:rin=tv:t=linear:p=bt709:npl=100,format=gbrpf32le,"
          "zscale=p=bt2020:t=smpte2084:m=bt2020nc:r=tv,format=yuv420p10le"_s,
          u"-c:v"_s, u"libx265"_s, u"-preset"_s, u"ultrafast"_s, u"-x265-params"_s, u"log-level=error"_s,
          u"-color_trc"_s, u"smpte2084"_s, u"-color_primaries"_s, u"bt2020"_s, u"-colorspace"_s, u"bt2020nc"_s,
          u"-ac"_s, u"2"_s, u"-c:a"_s, u"aac"_s},
         u"-vcodec libx264 -b 2500k -s 1280*720 -acodec libfaac -ab 128k"_s},
        {"PAL 25i MPEG-2 to 640x480 H.264", d + u"pal.mpg"_s,
         {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=720x576:r=50,tinterlace=interleave_top"_s, u"-f"_s, u"lavfi"_s,
          u"-i"_s, tone, u"-c:v"_s, u"mpeg2video"_s, u"-b:v"_s, u"6M"_s, u"-flags"_s, u"+ildct+ilme"_s, u"-top"_s, u"1"_s,
          u"-ac"_s, u"2"_s, u"-c:a"_s, u"mp2"_s},
         u"-vcodec libx264 -b 1500k -s 640*480 -acodec libfaac -ab 128k"_s},
        // Camcorder DV states no field order: the probe looks at its first pictures with idet.
        {"PAL 25i DV, no order stated, to 640x480 H.264", d + u"camcorder.dv"_s,
         {u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=360x288:r=50,scale=720:576,tinterlace=interleave_bottom,setfield=prog"_s,
          u"-f"_s, u"lavfi"_s, u"-i"_s, tone, u"-pix_fmt"_s, u"yuv420p"_s, u"-c:v"_s, u"dvvideo"_s, u"-ac"_s, u"2"_s,
          u"-c:a"_s, u"pcm_s16le"_s},
         u"-vcodec libx264 -b 1500k -s 640*480 -acodec libfaac -ab 128k"_s},
    };
    int cache = 0;
    for (const auto &s : sources) {
        if (!only.isEmpty() && !QString::fromLatin1(s.what).contains(only))
            continue;
        std::printf("generating a %d-s clip...\n", seconds);
        std::fflush(stdout);
        ffmpeg(s.making + QStringList{u"-t"_s, length, s.file});
        const QString output = d + u"out.mp4"_s;
        QStringList afterMarker{u"-y"_s, u"-i"_s, s.file};
        afterMarker << s.options.split(u' ') << output;
        const QStringList plain = plainArguments(afterMarker, s.file, d + u"plain.mp4"_s);
        QList<double> ours, theirs, probe, ffprobe;
        for (int i = 0; i < runs; ++i) {
            // Each goes first every other run, so that neither gains from the order.
            const auto runOurs = [&] {
                QFile::remove(output);
                ours << timedRun(vidmill, QStringList{marker} + afterMarker);
            };
            if (i % 2)
                runOurs();
            theirs << timedRun(u"ffmpeg"_s, plain);
            if (!(i % 2))
                runOurs();
        }
        for (int i = 0; i < 5; ++i) {
            // A cache of its own each time: the source is read as for the first time.
            qputenv("XDG_CACHE_HOME", QFile::encodeName(d + u"cache%1"_s.arg(++cache)));
            probe << timedRun(vidmill, {marker, u"-y"_s, u"-i"_s, s.file, u"-t"_s, u"0.001"_s, d + u"inadd.wmv"_s});
            ffprobe << timedRun(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_format"_s, u"-show_streams"_s, s.file});
        }
        std::printf("%s, %d s: vidmill %.2f s, ffmpeg %.2f s (median of %d), ratio %.3f (target 1.05)\n", s.what, seconds,
                    median(ours), median(theirs), runs, median(ours) / median(theirs));
        std::printf("  probe: vidmill %.1f ms, ffprobe alone %.1f ms (median of 5), ratio %.2f (target 1.2)\n",
                    median(probe) * 1000, median(ffprobe) * 1000, median(probe) / median(ffprobe));
        std::fflush(stdout);
    }
    return 0;
}
