// H.264 device profiles against the MPEG-4 ones, on two 10-s 640x480 clips generated here:
// a detailed one (a moving test picture under grain) and camera-like content (a panning,
// zooming picture with soft areas and fine edges, under grain).
//  1. x264's speed presets medium, fast and veryfast on every H.264 profile at Normal, with
//     the ffmpeg arguments vidmill makes for it and only the preset changed: size, SSIM
//     and PSNR against the source scaled alike, and encoding time.
//  2. The H.264 320x240 profile at Normal against the MPEG-4 320x240 profile at Normal,
//     through the app's command line and the real vidmill: the same figures.
// Times are the median of --runs runs (3 by default): CPU seconds of the encoder and its
// children, which other work on the machine hardly changes, and wall seconds.
// Usage: bench_h264 [--runs N] [--profiles-only]   (--profiles-only leaves out the presets)

#include "bench/common/runtool.h"
#include "convert/encodercommand.h"
#include "jobs/sourceadder.h"
#include "platform/processes.h"
#include "profiles/profileaccess.h"
#include "tools/vidmill/encoder.h"
#include "tools/vidmill/options.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace Qt::StringLiterals;
using namespace qeromux;
using qeromux::bench::median;

namespace {

const QString appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);

struct Clip
{
    QString label;
    QString path;      // with a stereo tone
    QString videoOnly; // the same picture alone, for the preset runs
};

struct Figures
{
    qint64 bytes = 0;
    double ssim = 0;
    double psnr = 0;
    double cpuSeconds = 0;
    double wallSeconds = 0;
};

double childCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

Clip makeClip(const QString &dir, const QString &label, const QString &picture)
{
    Clip clip{label, dir + label + u".mkv"_s, dir + label + u"-video.mkv"_s};
    // Nearly lossless, so that the comparison sees what the profiles lose.
    bench::runTool(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                                 u"-i"_s, picture, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                 u"sine=f=440:d=10:sample_rate=48000"_s, u"-t"_s, u"10"_s, u"-ac"_s, u"2"_s,
                                 u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-crf"_s, u"4"_s,
                                 u"-c:a"_s, u"pcm_s16le"_s, clip.path});
    bench::runTool(u"ffmpeg"_s, {u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-i"_s, clip.path,
                                 u"-map"_s, u"0:v"_s, u"-c"_s, u"copy"_s, clip.videoOnly});
    return clip;
}

// The app's command line of a job with the profile at Normal, after the program's name.
QStringList appWords(const Clip &clip, const QString &profile, const QString &output)
{
    const int position = int(builtInProfileNames().indexOf(profile));
    const ProfileFiles files{appDir, appDir + u"/Config/config.ini"_s, QString()};
    const ProfileSettings settings = readProfileSettings(profile, 1, 1, position, files);
    TStartRecord job = newJobRecord(clip.path, u"00:00:10"_s, 640, 480, profile, settings, output);
    QStringList words = platform::splitCommandLine(composeEncoderCommand(job, [](const QString &) { return false; }).commandLine);
    words.removeFirst();
    return words;
}

// What vidmill hands ffmpeg for those words.
QStringList ffmpegArguments(const QStringList &words, const QString &output)
{
    const vidmill::ParseResult parsed = vidmill::parseArguments(words.mid(1)); // after the marker
    const vidmill::EncoderArguments made = vidmill::FfmpegEncoder().conversionArguments(parsed.request, {}, output);
    if (!parsed.ok() || !made.error.isEmpty()) {
        std::fprintf(stderr, "%s%s\n", qPrintable(parsed.error), qPrintable(made.error));
        std::exit(1);
    }
    QStringList args = made.arguments;
    const qsizetype progress = args.indexOf(u"-progress"_s);
    if (progress >= 0)
        args.remove(progress, 2);
    return args;
}

// SSIM and PSNR of output against the source put through the same picture steps. Pictures
// are paired by their number: the written rate (29.97) and the source's (30000/1001) differ
// in the last digits, and pairing by time stamps puts some pictures next to their neighbours.
void compare(const QString &output, const QString &source, const QStringList &ffmpegArgs, Figures &f)
{
    const QString steps = ffmpegArgs.value(ffmpegArgs.indexOf(u"-vf"_s) + 1);
    const QString graph = u"[0:v]setsar=1,settb=1/30,setpts=N,split[o1][o2];[1:v]%1,setsar=1,settb=1/30,setpts=N,split[r1][r2];"
                          "[o1][r1]ssim;[o2][r2]psnr"_s.arg(steps);
    const QString log = QString::fromUtf8(bench::runTool(u"ffmpeg"_s, {u"-hide_banner"_s, u"-nostdin"_s, u"-i"_s, output, u"-i"_s,
                                                                      source, u"-lavfi"_s, graph, u"-f"_s, u"null"_s, u"-"_s}));
    static const QRegularExpression ssim(u"SSIM .* All:([0-9.]+)"_s);
    static const QRegularExpression psnr(u"PSNR .* average:([0-9.]+|inf)"_s);
    f.ssim = ssim.match(log).captured(1).toDouble();
    f.psnr = psnr.match(log).captured(1).toDouble();
    f.bytes = QFileInfo(output).size();
}

template<typename Encode>
Figures measure(int runs, const Encode &encode)
{
    QList<double> cpu, wall;
    for (int i = 0; i < runs; ++i) {
        const double before = childCpuSeconds();
        double seconds = 0;
        encode(&seconds);
        cpu << childCpuSeconds() - before;
        wall << seconds;
    }
    Figures f;
    f.cpuSeconds = median(cpu);
    f.wallSeconds = median(wall);
    return f;
}

void print(const QString &what, const Figures &f)
{
    std::printf("  %-44s %8.1f kB  SSIM %.4f  PSNR %5.2f dB  CPU %5.2f s  wall %5.2f s\n", qPrintable(what),
                f.bytes / 1024.0, f.ssim, f.psnr, f.cpuSeconds, f.wallSeconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = std::max(1, arguments.value(arguments.indexOf(u"--runs"_s) + 1, u"3"_s).toInt());
    const QString vidmill = appDir + u"/vidmill"_s;
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';

    std::printf("generating clips...\n");
    std::fflush(stdout);
    const QList<Clip> clips = {
        makeClip(d, u"detailed"_s, u"testsrc2=s=640x480:r=30000/1001:d=10,noise=alls=30:allf=t+u"_s),
        makeClip(d, u"camera"_s, u"mandelbrot=s=960x720:r=30000/1001,crop=640:480:x='160+120*sin(t*0.9)':"
                                 "y='120+90*cos(t*0.7)',noise=alls=14:allf=t+u"_s),
    };
    const QStringList h264Profiles = {u"iPod H.264 320x240 (*.mp4)"_s, u"iPod H.264 640x480 (*.mp4)"_s,
                                      u"iPhone H.264 480x320 (*.mp4)"_s, u"iPhone H.264 Wide Screen (*.mp4)"_s};

    std::printf("x264 speed presets, each H.264 profile at Normal, picture only (median of %d):\n", runs);
    for (const Clip &clip : arguments.contains(u"--profiles-only"_s) ? QList<Clip>() : clips) {
        for (const QString &profile : h264Profiles) {
            for (const QString &preset : {u"medium"_s, u"fast"_s, u"veryfast"_s}) {
                const QString output = d + u"preset.mp4"_s;
                QStringList args = ffmpegArguments(appWords(clip, profile, output), output);
                args[args.indexOf(u"-preset"_s) + 1] = preset;
                args.replace(args.indexOf(u"file:"_s + clip.path), u"file:"_s + clip.videoOnly);
                args.replace(args.size() - 1, output);
                Figures f = measure(runs, [&](double *seconds) { bench::runTool(u"ffmpeg"_s, args, seconds); });
                compare(output, clip.path, args, f);
                print(u"%1, %2, %3"_s.arg(clip.label, profile.section(u" (*"_s, 0, 0), preset), f);
            }
        }
    }

    std::printf("H.264 against MPEG-4 at 320x240, Normal, through vidmill (median of %d):\n", runs);
    for (const Clip &clip : clips) {
        QList<Figures> pair;
        for (const QString &profile : {u"iPod MPEG-4 320x240 (*.mp4)"_s, u"iPod H.264 320x240 (*.mp4)"_s}) {
            const QString output = d + u"profile.mp4"_s;
            const QStringList words = appWords(clip, profile, output);
            Figures f = measure(runs, [&](double *seconds) {
                QFile::remove(output);
                bench::runTool(vidmill, words, seconds);
            });
            compare(output, clip.path, ffmpegArguments(words, output), f);
            print(u"%1, %2"_s.arg(clip.label, profile.section(u" (*"_s, 0, 0)), f);
            pair << f;
        }
        std::printf("  %s: H.264 size %.2f of MPEG-4, SSIM %+.4f, PSNR %+.2f dB, CPU time %.2f times, wall %.2f times\n",
                    qPrintable(clip.label), double(pair[1].bytes) / pair[0].bytes, pair[1].ssim - pair[0].ssim,
                    pair[1].psnr - pair[0].psnr, pair[1].cpuSeconds / pair[0].cpuSeconds,
                    pair[1].wallSeconds / pair[0].wallSeconds);
    }
    return 0;
}
