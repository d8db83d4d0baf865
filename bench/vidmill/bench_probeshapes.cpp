// The app's probe of sources shown otherwise than they are stored, against ffprobe
// describing the same file: a phone clip stored 1920x1080 with a quarter turn, and
// 16:9 DVD video of 720x576 non-square pixels in an MPEG program stream.
// Usage: bench_probeshapes

#include "bench/common/runtool.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

using qeromux::bench::median;

// Gives the wall time in seconds as timedRun returns it; main multiplies by 1000 to print
// milliseconds.
double run(const QString &program, const QStringList &args)
{
    return qeromux::bench::timedRun(program, args);
}

// Runs ffmpeg for its output file and drops the time. The shared flags come before the caller's
// arguments, as ffmpeg wants its global options ahead of the inputs and the output name last.
void ffmpeg(const QStringList &args)
{
    run(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s} + args);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString vidmill = QStringLiteral(VIDMILL_PATH);
    const QString marker = QStringLiteral(QEROMUX_TOOL_MARKER);
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';

    std::printf("generating clips...\n");
    std::fflush(stdout);
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=1920x1080:r=30:d=10"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
            u"sine=d=10"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-c:a"_s, u"aac"_s,
            d + u"stored.mp4"_s});
    // Stream copy leaves the stored pictures at 1920x1080 and adds the turn as metadata alone, so
    // stored.mp4 must have been written first.
    ffmpeg({u"-i"_s, d + u"stored.mp4"_s, u"-c"_s, u"copy"_s, u"-metadata:s:v:0"_s, u"rotate=90"_s, d + u"phone.mp4"_s});
    // Pixels of 64:45 make 720 stored columns 720 * 64 / 45 = 1024 wide, and 1024:576 is 16:9.
    ffmpeg({u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc2=s=720x576:r=25:d=10,setsar=64/45"_s, u"-f"_s, u"lavfi"_s,
            u"-i"_s, u"sine=d=10"_s, u"-c:v"_s, u"mpeg2video"_s, u"-c:a"_s, u"mp2"_s, u"-f"_s, u"vob"_s, d + u"film.mpg"_s});

    const struct
    {
        const char *what;
        QString file;
    } sources[] = {{"phone clip 1920x1080 turned 90 (H.264 MP4)", d + u"phone.mp4"_s},
                   {"DVD 720x576 of 64:45 pixels (MPEG-2 PS)", d + u"film.mpg"_s}};
    for (const auto &s : sources) {
        QList<double> probe, ffprobe;
        // The two programs take turns within each pass, so a slow spell of the machine falls on
        // both. With nine values the median is the fifth in order, which a few outliers do not
        // move.
        for (int i = 0; i < 9; ++i) {
            probe << run(vidmill, {marker, u"-y"_s, u"-i"_s, s.file, u"-t"_s, u"0.001"_s, d + u"inadd.wmv"_s});
            ffprobe << run(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_format"_s, u"-show_streams"_s, s.file});
        }
        std::printf("probe of a %s: vidmill %.1f ms, ffprobe alone %.1f ms (median of 9), ratio %.2f\n", s.what,
                    median(probe) * 1000, median(ffprobe) * 1000, median(probe) / median(ffprobe));
    }
    return 0;
}
