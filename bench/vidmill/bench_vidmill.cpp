// Measures vidmill against ffmpeg alone on clips generated at run time:
//   probe time (median of several runs) against ffprobe,
//   a 10 s and a 60 s 640x360 FLV converted with the iPod 320x240 settings against the
//   equivalent plain ffmpeg command,
//   trimming the last 10 s of a 10-minute source against converting a 10-second source.
// Usage: bench_vidmill [--quick]   (--quick leaves out the 10-minute source)

#include "bench/common/runtool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using qeromux::bench::median;

double run(const QString &program, const QStringList &args)
{
    return qeromux::bench::timedRun(program, args);
}

void generate(const QString &path, int seconds)
{
    run(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                      u"-i"_s, u"testsrc2=s=640x360:r=25:d=%1"_s.arg(seconds), u"-f"_s, u"lavfi"_s,
                      u"-i"_s, u"sine=f=440:d=%1"_s.arg(seconds), u"-c:v"_s, u"flv"_s, u"-q:v"_s,
                      u"5"_s, u"-c:a"_s, u"libmp3lame"_s, u"-ar"_s, u"44100"_s, path});
}

const QString marker = QStringLiteral(QEROMUX_TOOL_MARKER);

// The iPod 320x240 job as the app writes it for a 640x360 source.
QStringList ipodJob(const QString &source, const QString &start, const QString &length,
                    const QString &out)
{
    return {marker, u"-y"_s, u"-i"_s, source, u"-ss"_s, start, u"-t"_s, length, u"-vcodec"_s,
            u"mpeg4"_s, u"-b"_s, u"768k"_s, u"-acodec"_s, u"libfaac"_s, u"-ac"_s, u"2"_s, u"-ar"_s,
            u"44100"_s, u"-ab"_s, u"128k"_s, u"-qscale"_s, u"6"_s, u"-threads"_s, u"3"_s,
            u"-padtop"_s, u"30"_s, u"-padbottom"_s, u"30"_s, u"-s"_s, u"320*180"_s, u"-vol"_s,
            u"100"_s, out};
}

// The same job written for ffmpeg directly.
QStringList plainJob(const QString &source, const QString &out)
{
    return {u"-hide_banner"_s, u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-i"_s, source,
            u"-vf"_s, u"scale=320:180,setsar=1,pad=320:240:0:30:black,format=yuv420p"_s,
            u"-c:v"_s, u"mpeg4"_s, u"-b:v"_s, u"768k"_s, u"-maxrate"_s, u"768k"_s, u"-bufsize"_s,
            u"384000"_s, u"-rc_init_occupancy"_s, u"76800"_s, u"-threads"_s, u"3"_s, u"-c:a"_s,
            u"aac"_s, u"-b:a"_s, u"125440"_s, u"-ac"_s, u"2"_s, u"-ar"_s, u"44100"_s,
            u"-movflags"_s, u"+faststart"_s, out};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(u"--quick"_s);
    const QString vidmill = QStringLiteral(VIDMILL_PATH);
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';

    std::printf("generating clips...\n");
    std::fflush(stdout);
    generate(d + u"ten.flv"_s, 10);
    generate(d + u"minute.flv"_s, 60);
    if (!quick)
        generate(d + u"long.flv"_s, 600);

    // Probe: the app's probe command against ffprobe describing the same file.
    QList<double> probe, ffprobe;
    for (int i = 0; i < 9; ++i) {
        probe << run(vidmill, {marker, u"-y"_s, u"-i"_s, d + u"ten.flv"_s, u"-t"_s, u"0.001"_s,
                               d + u"inadd.wmv"_s});
        ffprobe << run(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_format"_s, u"-show_streams"_s,
                                      d + u"ten.flv"_s});
    }
    std::printf("probe of a 10 s FLV: vidmill %.1f ms, ffprobe alone %.1f ms (median of 9), ratio %.2f\n",
                median(probe) * 1000, median(ffprobe) * 1000, median(probe) / median(ffprobe));

    const double ten = run(vidmill, ipodJob(d + u"ten.flv"_s, u"00:00:00"_s, u"00:00:10"_s, d + u"ten.mp4"_s));
    const double tenPlain = run(u"ffmpeg"_s, plainJob(d + u"ten.flv"_s, d + u"ten-plain.mp4"_s));
    std::printf("10 s 640x360 FLV, iPod 320x240: vidmill %.2f s (%.1fx real time), ffmpeg alone %.2f s, ratio %.3f\n",
                ten, 10 / ten, tenPlain, ten / tenPlain);

    const double minute = run(vidmill, ipodJob(d + u"minute.flv"_s, u"00:00:00"_s, u"00:01:00"_s, d + u"minute.mp4"_s));
    const double minutePlain = run(u"ffmpeg"_s, plainJob(d + u"minute.flv"_s, d + u"minute-plain.mp4"_s));
    std::printf("60 s 640x360 FLV, iPod 320x240: vidmill %.2f s (%.1fx real time), ffmpeg alone %.2f s, ratio %.3f\n",
                minute, 60 / minute, minutePlain, minute / minutePlain);

    if (!quick) {
        const double late = run(vidmill, ipodJob(d + u"long.flv"_s, u"00:09:50"_s, u"00:00:10"_s, d + u"late.mp4"_s));
        std::printf("last 10 s of a 10-minute source: %.2f s; a 10-second source: %.2f s; ratio %.2f\n",
                    late, ten, late / ten);
    }
    return 0;
}
