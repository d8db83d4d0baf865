// The sized-to-fit profiles for today's players against plain ffmpeg with x264's medium
// preset at CRF 22, on a 1080p30 camera-like clip generated here (a test picture larger
// than the frame, panned and shaken, under grain that changes every picture, with a stereo
// tone). Each profile at Normal runs through the app's command line and the real vidmill;
// its peer is the same source through plain ffmpeg at the same frame size, with AAC at the
// same rate. Figures: size, SSIM against the source scaled to the written frame (pictures
// paired by number), and wall time. A profile passes when its SSIM is at least the peer's
// at no more bytes and in no more time.
// --presets also runs the encoder presets, tunes, quality factors and x265 settings vidmill's
// were chosen from, on the first 10 s, with vidmill's arguments and only those changed.
// Usage: bench_fit [--seconds N (60)] [--runs N (1)] [--presets] [--profile TEXT (only the
//        profiles whose names hold it)]

#include "bench/common/runtool.h"
#include "bench/common/vidmillarguments.h"
#include "convert/encodercommand.h"
#include "jobs/sourceadder.h"
#include "platform/processes.h"
#include "profiles/profileaccess.h"
#include "tools/vidmill/encoder.h"
#include "tools/vidmill/options.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace qeromux;
using qeromux::bench::median;

namespace {

const QString appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);

struct Figures
{
    qint64 bytes = 0;
    double ssim = 0;
    double wallSeconds = 0;
};

QStringList quiet(const QStringList &args)
{
    return QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-nostdin"_s, u"-y"_s} + args;
}

// The app's command line of a job with the profile at Normal, after the program's name.
QStringList appWords(const QString &source, const QString &length, const QString &profile, const QString &output)
{
    const int position = int(builtInProfileNames().indexOf(profile));
    const ProfileFiles files{appDir, appDir + u"/Config/config.ini"_s, QString()};
    const ProfileSettings settings = readProfileSettings(profile, 1, 1, position, files);
    TStartRecord job = newJobRecord(source, length, 1920, 1080, profile, settings, output);
    QStringList words = platform::splitCommandLine(composeEncoderCommand(job, [](const QString &) { return false; }).commandLine);
    words.removeFirst();
    return words;
}

QSize frameOf(const QString &path)
{
    const QString wh = QString::fromUtf8(bench::runTool(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-select_streams"_s, u"v:0"_s,
                                                                    u"-show_entries"_s, u"stream=width,height"_s, u"-of"_s,
                                                                    u"csv=p=0"_s, path})).trimmed();
    return QSize(wh.section(u',', 0, 0).toInt(), wh.section(u',', 1, 1).toInt());
}

// SSIM of the written picture against the source scaled to its frame, paired by number.
void compare(const QString &output, const QString &source, Figures &f)
{
    const QSize frame = frameOf(output);
    const QString graph = u"[0:v]settb=1/30,setpts=N[o];[1:v]scale=%1:%2:flags=bicubic,settb=1/30,setpts=N[r];[o][r]ssim"_s
                              .arg(frame.width()).arg(frame.height());
    const QString log = QString::fromUtf8(bench::runTool(u"ffmpeg"_s, {u"-hide_banner"_s, u"-nostdin"_s, u"-i"_s, output, u"-i"_s,
                                                                      source, u"-lavfi"_s, graph, u"-f"_s, u"null"_s, u"-"_s}));
    static const QRegularExpression ssim(u"SSIM .* All:([0-9.]+)"_s);
    f.ssim = ssim.match(log).captured(1).toDouble();
    f.bytes = QFileInfo(output).size();
}

template<typename Encode>
Figures measure(int runs, const Encode &encode)
{
    QList<double> wall;
    for (int i = 0; i < runs; ++i) {
        double seconds = 0;
        encode(&seconds);
        wall << seconds;
    }
    return Figures{.bytes = 0, .ssim = 0, .wallSeconds = median(wall)};
}

void print(const QString &what, const Figures &f)
{
    std::printf("  %-64s %9.1f kB  SSIM %.4f  wall %6.1f s\n", qPrintable(what), f.bytes / 1024.0, f.ssim, f.wallSeconds);
    std::fflush(stdout);
}

// What vidmill hands ffmpeg for those words, without its progress report.
QStringList ffmpegArguments(const QStringList &words, const QString &output)
{
    vidmill::SourceInfo source;
    source.width = 1920;
    source.height = 1080;
    source.frameRate = 30;
    source.videoIndex = 0;
    source.audioIndex = 1;
    return bench::vidmillFfmpegArguments(words.mid(1), source, output); // after the marker
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = qeromux::bench::countOption(arguments, u"--runs"_s, 1, 1, 100);
    const int seconds = qeromux::bench::countOption(arguments, u"--seconds"_s, 60, 2, 600);
    const QString vidmill = appDir + u"/vidmill"_s;
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    const QString length = QString::asprintf("00:%02d:%02d", seconds / 60, seconds % 60);

    std::printf("generating a %d-s 1080p30 camera-like clip...\n", seconds);
    std::fflush(stdout);
    const QString source = d + u"camera.mkv"_s;
    // Nearly lossless, so that the comparison sees what the encoders lose.
    bench::runTool(u"ffmpeg"_s, quiet({u"-f"_s, u"lavfi"_s, u"-i"_s,
                                       u"testsrc2=s=2400x1350:r=30,rotate=a='0.03*sin(t*1.3)',"
                                       "crop=w=1920:h=1080:x='(iw-ow)/2+200*sin(t*0.7)':y='(ih-oh)/2+120*cos(t*0.5)',"
                                       "noise=alls=8:allf=t+u"_s,
                                       u"-f"_s, u"lavfi"_s, u"-i"_s, u"sine=f=440:sample_rate=48000"_s, u"-t"_s,
                                       QString::number(seconds), u"-ac"_s, u"2"_s, u"-c:v"_s, u"libx264"_s, u"-preset"_s,
                                       u"ultrafast"_s, u"-crf"_s, u"6"_s, u"-c:a"_s, u"pcm_s16le"_s, source}));

    const QList<std::pair<QString, QSize>> profiles = {
        {u"iPhone/iPad H.264 720p (*.mp4)"_s, QSize(1280, 720)},
        {u"iPhone/iPad H.264 1080p (*.mp4)"_s, QSize(1920, 1080)},
        {u"iPhone/iPad HEVC 1080p (*.mp4)"_s, QSize(1920, 1080)},
    };

    if (arguments.contains(u"--presets"_s)) {
        std::printf("presets and quality factors on the first 10 s:\n");
        const QString part = d + u"part.mkv"_s;
        bench::runTool(u"ffmpeg"_s, quiet({u"-i"_s, source, u"-t"_s, u"10"_s, u"-map"_s, u"0"_s, u"-c"_s, u"copy"_s, part}));
        const QString peer = d + u"peer-part.mp4"_s;
        Figures p = measure(1, [&](double *s) {
            bench::runTool(u"ffmpeg"_s, quiet({u"-i"_s, part, u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"medium"_s, u"-crf"_s,
                                               u"22"_s, u"-c:a"_s, u"aac"_s, u"-b:a"_s, u"128k"_s, peer}), s);
        });
        compare(peer, part, p);
        print(u"ffmpeg x264 medium CRF 22, 1080p"_s, p);
        const QString h264 = u"iPhone/iPad H.264 1080p (*.mp4)"_s;
        const QString hevc = u"iPhone/iPad HEVC 1080p (*.mp4)"_s;
        // profile, preset, tune, CRF, x265 settings after the rate control's own
        const QList<std::tuple<QString, QString, QString, QString, QString>> tries = {
            {h264, u"medium"_s, QString(), u"22"_s, QString()},
            {h264, u"fast"_s, QString(), u"22"_s, QString()},
            {h264, u"fast"_s, u"ssim"_s, u"22"_s, QString()},
            {h264, u"faster"_s, u"ssim"_s, u"22"_s, QString()},
            {h264, u"veryfast"_s, u"ssim"_s, u"21"_s, QString()},
            {hevc, u"ultrafast"_s, QString(), u"24"_s, QString()},
            {hevc, u"ultrafast"_s, QString(), u"20"_s, QString()},
            {hevc, u"superfast"_s, u"ssim"_s, u"22"_s, QString()},
            {hevc, u"superfast"_s, u"ssim"_s, u"22"_s, u"sao=1"_s},
            {hevc, u"superfast"_s, u"ssim"_s, u"22"_s, u"sao=1:ref=2:weightp=1"_s},
            {hevc, u"veryfast"_s, u"ssim"_s, u"22"_s, QString()},
        };
        for (const auto &[profile, preset, tune, crf, x265] : tries) {
            const QString output = d + u"try.mp4"_s;
            QStringList args = ffmpegArguments(appWords(part, u"00:00:10"_s, profile, output), output);
            args[args.indexOf(u"-preset"_s) + 1] = preset;
            args[args.indexOf(u"-crf"_s) + 1] = crf;
            if (const qsizetype at = args.indexOf(u"-tune"_s); at >= 0)
                args.remove(at, 2);
            if (!tune.isEmpty()) {
                const qsizetype at = args.indexOf(u"-crf"_s);
                args.insert(at, tune);
                args.insert(at, u"-tune"_s);
            }
            if (const qsizetype at = args.indexOf(u"-x265-params"_s); at >= 0)
                args[at + 1] = vidmill::x265RateControl + (x265.isEmpty() ? QString() : u':' + x265);
            Figures f = measure(1, [&](double *s) { bench::runTool(u"ffmpeg"_s, args, s); });
            compare(output, part, f);
            print(u"%1, %2%3, CRF %4%5"_s.arg(profile.section(u" (*"_s, 0, 0), preset,
                                              tune.isEmpty() ? QString() : u" tune "_s + tune, crf,
                                              x265.isEmpty() ? QString() : u", "_s + x265), f);
        }
    }

    std::printf("each profile at Normal through vidmill against ffmpeg x264 medium CRF 22 (median of %d):\n", runs);
    QList<QStringList> verdicts;
    const qsizetype only = arguments.indexOf(u"--profile"_s);
    const QString wanted = only >= 0 ? arguments.value(only + 1) : QString();
    for (const auto &[profile, box] : profiles) {
        if (!profile.contains(wanted))
            continue;
        const QString output = d + u"profile.mp4"_s;
        const QStringList words = appWords(source, length, profile, output);
        Figures ours = measure(runs, [&](double *s) {
            QFile::remove(output);
            bench::runTool(vidmill, words, s);
        });
        compare(output, source, ours);
        print(profile.section(u" (*"_s, 0, 0), ours);

        const QString peerOutput = d + u"peer.mp4"_s;
        QStringList peerArgs{u"-i"_s, source};
        if (box != QSize(1920, 1080))
            peerArgs << u"-vf"_s << u"scale=%1:%2"_s.arg(box.width()).arg(box.height());
        peerArgs << u"-c:v"_s << u"libx264"_s << u"-preset"_s << u"medium"_s << u"-crf"_s << u"22"_s << u"-c:a"_s << u"aac"_s
                 << u"-b:a"_s << u"128k"_s << u"-movflags"_s << u"+faststart"_s << peerOutput;
        Figures peer = measure(runs, [&](double *s) { bench::runTool(u"ffmpeg"_s, quiet(peerArgs), s); });
        compare(peerOutput, source, peer);
        print(u"  ffmpeg x264 medium CRF 22 at %1x%2"_s.arg(box.width()).arg(box.height()), peer);
        const bool passes = ours.bytes <= peer.bytes && ours.ssim >= peer.ssim && ours.wallSeconds <= peer.wallSeconds;
        verdicts << QStringList{profile.section(u" (*"_s, 0, 0), QString::asprintf("%.3f", double(ours.bytes) / peer.bytes),
                                QString::asprintf("%+.4f", ours.ssim - peer.ssim),
                                QString::asprintf("%.2f", ours.wallSeconds / peer.wallSeconds),
                                passes ? u"yes"_s : u"no"_s};
    }
    std::printf("\n| profile (Normal) | size / peer | SSIM - peer | wall / peer | as good per byte, no slower |\n|---|---|---|---|---|\n");
    for (const QStringList &v : verdicts)
        std::printf("| %s |\n", qPrintable(v.join(u" | "_s)));
    return 0;
}
