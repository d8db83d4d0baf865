// The sized-to-fit profiles for today's players against plain ffmpeg with x264's medium
// preset at CRF 22, on two 1080p30 clips generated here: a camera-like one (a test picture
// larger than the frame, panned and shaken, under grain that changes every picture) and a
// clean animated one (the same picture and motion without grain), each with a stereo tone.
// Each profile at Normal runs through the app's command line and the real vidmill; its peer
// is the same source through plain ffmpeg at the same frame size, with AAC at the same rate.
// Figures: size, SSIM against the source scaled to the written frame (pictures paired by
// number), and wall time. A profile passes when its SSIM is at least the peer's at no more
// bytes and in no more time. The HEVC profile is also set against the H.264 1080p one: it
// earns its place at no more than 0.65 of its bytes, no less SSIM and 2.5 times its time.
// The runs being compared take turns, so that both see the same load of the machine.
// --presets also runs the encoder settings vidmill's were chosen from, on the first
// --sweep-seconds of each clip, with vidmill's arguments and only those changed; each
// setting right after a run of the H.264 1080p profile that it is compared with.
// --try PRESET/TUNE/CRF/CAP/X265 (repeatable; TUNE "-" for none, CAP in kbit/s) runs only
// the settings given, for narrowing a sweep without building again; "main10" among the X265
// words writes ten bits. --show-arguments prints the two profiles' ffmpeg arguments.
// Usage: bench_fit [--seconds N (60)] [--runs N (1)] [--presets] [--sweep-seconds N (4)]
//        [--try SETTING]... [--profile TEXT (only the profiles whose names hold it)]

#include "bench/common/runtool.h"
#include "bench/common/vidmillarguments.h"
#include "convert/encodercommand.h"
#include "jobs/sourceadder.h"
#include "platform/processes.h"
#include "profiles/profileaccess.h"
#include "tools/vidmill/encoder.h"
#include "tools/vidmill/options.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>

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

// The machine's load as uptime gives it, printed beside each table.
void printLoad()
{
    QFile file(u"/proc/loadavg"_s);
    const QByteArray load = file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("unknown");
    std::printf("load (1, 5, 15 min): %s\n", load.constData());
    std::fflush(stdout);
}

struct Clip
{
    QString name;
    QString path;
};

// A 1080p30 clip with a stereo tone; grain that changes every picture makes it camera-like.
Clip makeClip(const QString &folder, const QString &name, int seconds, bool grain)
{
    const QString path = folder + name + u".mkv"_s;
    const QString picture = u"testsrc2=s=2400x1350:r=30,rotate=a='0.03*sin(t*1.3)',"
                            "crop=w=1920:h=1080:x='(iw-ow)/2+200*sin(t*0.7)':y='(ih-oh)/2+120*cos(t*0.5)'"_s
                            + (grain ? u",noise=alls=8:allf=t+u"_s : QString());
    // Nearly lossless, so that the comparison sees what the encoders lose.
    bench::runTool(u"ffmpeg"_s, quiet({u"-f"_s, u"lavfi"_s, u"-i"_s, picture, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                       u"sine=f=440:sample_rate=48000"_s, u"-t"_s, QString::number(seconds), u"-ac"_s, u"2"_s,
                                       u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-crf"_s, u"6"_s, u"-c:a"_s,
                                       u"pcm_s16le"_s, path}));
    return {name, path};
}

QString lengthText(int seconds)
{
    return QString::asprintf("00:%02d:%02d", seconds / 60, seconds % 60);
}

Figures encodeOnce(const QString &program, const QStringList &args, const QString &output, const QString &source)
{
    QFile::remove(output);
    Figures f;
    bench::runTool(program, args, &f.wallSeconds);
    compare(output, source, f);
    return f;
}

// One x265 setting of the sweep: the HEVC profile's arguments with these in place of its own.
struct Setting
{
    QString preset;
    QString tune; // empty: none
    QString crf;
    int capKbits = 0;
    QString x265; // after the rate control's own
};

QString describe(const Setting &s)
{
    return u"%1%2 CRF %3 cap %4k%5"_s.arg(s.preset, s.tune.isEmpty() ? QString() : u" tune "_s + s.tune, s.crf)
        .arg(s.capKbits)
        .arg(s.x265.isEmpty() ? QString() : u" "_s + s.x265);
}

// "PRESET/TUNE/CRF/CAP/X265", TUNE "-" for none.
std::optional<Setting> parseSetting(const QString &text)
{
    const QStringList parts = text.split(u'/');
    if (parts.size() < 4 || parts.at(3).toInt() <= 0)
        return std::nullopt;
    return Setting{parts.at(0), parts.at(1) == u"-" ? QString() : parts.at(1), parts.at(2), parts.at(3).toInt(),
                   parts.mid(4).join(u'/')};
}

QStringList withSetting(QStringList args, const Setting &s)
{
    args[args.indexOf(u"-preset"_s) + 1] = s.preset;
    args[args.indexOf(u"-crf"_s) + 1] = s.crf;
    args[args.indexOf(u"-maxrate"_s) + 1] = u"%1k"_s.arg(s.capKbits);
    args[args.indexOf(u"-bufsize"_s) + 1] = QString::number(qint64(s.capKbits) * 2000);
    if (const qsizetype at = args.indexOf(u"-tune"_s); at >= 0)
        args.remove(at, 2);
    if (!s.tune.isEmpty()) {
        const qsizetype at = args.indexOf(u"-crf"_s);
        args.insert(at, s.tune);
        args.insert(at, u"-tune"_s);
    }
    // "main10" among the x265 words encodes the same picture at ten bits.
    QStringList words = s.x265.split(u':', Qt::SkipEmptyParts);
    if (words.removeAll(u"main10"_s) > 0) {
        args[args.indexOf(u"-pix_fmt"_s) + 1] = u"yuv420p10le"_s;
        args[args.indexOf(u"-profile:v"_s) + 1] = u"main10"_s;
    }
    args[args.indexOf(u"-x265-params"_s) + 1] = vidmill::x265RateControl + (words.isEmpty() ? QString() : u':' + words.join(u':'));
    return args;
}

QString ratios(const Figures &f, const Figures &against)
{
    return QString::asprintf("%.3f | %+.4f | %.2f", double(f.bytes) / double(against.bytes), f.ssim - against.ssim,
                             f.wallSeconds / against.wallSeconds);
}

// The settings tried, in the order they were: the former choice, x265's presets at the
// lower cap, then rate-distortion levels and the quality factor around the one kept
// (medium tuned for SSIM at CRF 24), then single tools and ten bits on top of it. The rest
// of the knobs are the presets' own.
QList<Setting> sweptSettings()
{
    const QString former = u"sao=1:ref=2:weightp=1"_s;
    return {
        {u"superfast"_s, u"ssim"_s, u"22"_s, 8000, former},
        {u"superfast"_s, u"ssim"_s, u"26"_s, 5000, former},
        {u"veryfast"_s, u"ssim"_s, u"26"_s, 5000, former},
        {u"faster"_s, u"ssim"_s, u"26"_s, 5000, QString()},
        {u"fast"_s, u"ssim"_s, u"26"_s, 5000, u"rect=0:limit-refs=3"_s},
        {u"superfast"_s, QString(), u"26"_s, 5000, former + u":aq-mode=3:psy-rd=1"_s},
        {u"fast"_s, u"ssim"_s, u"25"_s, 5000, u"rect=0:limit-refs=3"_s},
        {u"medium"_s, u"ssim"_s, u"25"_s, 5000, QString()},
        {u"medium"_s, u"ssim"_s, u"25"_s, 5000, u"rd=2:limit-refs=3:rect=0"_s},
        {u"slow"_s, u"ssim"_s, u"25"_s, 5000, QString()},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, QString()},
        {u"medium"_s, u"ssim"_s, u"23"_s, 5000, QString()},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"rd=4"_s},
        // Then single tools on top of the kept medium, and ten bits.
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"frame-threads=2"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"rdoq-level=2"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"rdoq-level=2:subme=3:early-skip=0"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"rc-lookahead=40"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"aq-strength=0.8"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"sao=0"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"rect=1:limit-modes=1"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"ref=4"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"early-skip=0"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"subme=3"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"rc-grain=1"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"ctu=32"_s},
        {u"slow"_s, u"ssim"_s, u"24"_s, 5000, u"ctu=32:rd=3"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"main10"_s},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5500, QString()},
        {u"medium"_s, u"ssim"_s, u"24"_s, 5000, u"main10:rect=1:limit-modes=1:early-skip=0"_s},
    };
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    const int runs = qeromux::bench::countOption(arguments, u"--runs"_s, 1, 1, 100);
    const int seconds = qeromux::bench::countOption(arguments, u"--seconds"_s, 60, 2, 600);
    const int sweepSeconds = qeromux::bench::countOption(arguments, u"--sweep-seconds"_s, 4, 2, 600);
    const QString vidmill = appDir + u"/vidmill"_s;
    QTemporaryDir dir;
    const QString d = dir.path() + u'/';
    const QString h264 = u"iPhone/iPad H.264 1080p (*.mp4)"_s;
    const QString hevc = u"iPhone/iPad HEVC 1080p (*.mp4)"_s;

    std::printf("generating a %d-s 1080p30 camera-like clip and a clean animated one...\n", seconds);
    std::fflush(stdout);
    const QList<Clip> clips{makeClip(d, u"camera"_s, seconds, true), makeClip(d, u"clean"_s, seconds, false)};

    QList<Setting> settings;
    for (qsizetype at = arguments.indexOf(u"--try"_s); at >= 0; at = arguments.indexOf(u"--try"_s, at + 1)) {
        const std::optional<Setting> s = parseSetting(arguments.value(at + 1));
        if (!s) {
            std::fprintf(stderr, "--try PRESET/TUNE/CRF/CAP/X265, not %s\n", qPrintable(arguments.value(at + 1)));
            return 2;
        }
        settings << *s;
    }
    if (settings.isEmpty() && arguments.contains(u"--presets"_s))
        settings = sweptSettings();

    if (!settings.isEmpty()) {
        std::printf("x265 settings on the first %d s, each against the H.264 1080p profile run just before it:\n",
                    sweepSeconds);
        printLoad();
        QStringList table;
        for (const Clip &clip : clips) {
            const QString part = d + clip.name + u"-part.mkv"_s;
            bench::runTool(u"ffmpeg"_s, quiet({u"-i"_s, clip.path, u"-t"_s, QString::number(sweepSeconds), u"-map"_s, u"0"_s,
                                               u"-c"_s, u"copy"_s, part}));
            const QString output = d + u"try.mp4"_s;
            const QStringList reference = ffmpegArguments(appWords(part, lengthText(sweepSeconds), h264, output), output);
            const QStringList own = ffmpegArguments(appWords(part, lengthText(sweepSeconds), hevc, output), output);
            if (arguments.contains(u"--show-arguments"_s))
                std::printf("H.264 1080p: ffmpeg %s\nHEVC 1080p: ffmpeg %s\n", qPrintable(reference.join(u' ')),
                            qPrintable(own.join(u' ')));
            for (const Setting &s : settings) {
                const Figures ref = encodeOnce(u"ffmpeg"_s, reference, output, part);
                const Figures f = encodeOnce(u"ffmpeg"_s, withSetting(own, s), output, part);
                print(u"%1: H.264 1080p"_s.arg(clip.name), ref);
                print(u"%1: %2"_s.arg(clip.name, describe(s)), f);
                table << u"| %1 | %2 | %3 |"_s.arg(clip.name, describe(s), ratios(f, ref));
            }
        }
        printLoad();
        std::printf("\n| clip | x265 setting | size / H.264 | SSIM - H.264 | wall / H.264 |\n|---|---|---|---|---|\n");
        for (const QString &row : table)
            std::printf("%s\n", qPrintable(row));
        std::printf("\n");
        std::fflush(stdout);
        if (arguments.contains(u"--try"_s))
            return 0;
    }

    const QList<std::pair<QString, QSize>> profiles = {
        {u"iPhone/iPad H.264 720p (*.mp4)"_s, QSize(1280, 720)},
        {h264, QSize(1920, 1080)},
        {hevc, QSize(1920, 1080)},
    };
    const qsizetype only = arguments.indexOf(u"--profile"_s);
    const QString wanted = only >= 0 ? arguments.value(only + 1) : QString();

    std::printf("each profile at Normal through vidmill against ffmpeg x264 medium CRF 22 (median of %d):\n", runs);
    printLoad();
    QList<QStringList> verdicts;
    QStringList hevcRows;
    for (const Clip &clip : clips) {
        // Every run of each profile and of its peer in turn, then the medians.
        QMap<QString, QList<Figures>> taken;
        for (int run = 0; run < runs; ++run) {
            for (const auto &[profile, box] : profiles) {
                if (!profile.contains(wanted))
                    continue;
                const QString output = d + u"profile.mp4"_s;
                taken[profile] << encodeOnce(vidmill, appWords(clip.path, lengthText(seconds), profile, output), output, clip.path);
                const QString peerKey = u"peer %1x%2"_s.arg(box.width()).arg(box.height());
                if (taken[peerKey].size() > run)
                    continue;
                const QString peerOutput = d + u"peer.mp4"_s;
                QStringList peerArgs{u"-i"_s, clip.path};
                if (box != QSize(1920, 1080))
                    peerArgs << u"-vf"_s << u"scale=%1:%2"_s.arg(box.width()).arg(box.height());
                peerArgs << u"-c:v"_s << u"libx264"_s << u"-preset"_s << u"medium"_s << u"-crf"_s << u"22"_s << u"-c:a"_s
                         << u"aac"_s << u"-b:a"_s << u"128k"_s << u"-movflags"_s << u"+faststart"_s << peerOutput;
                taken[peerKey] << encodeOnce(u"ffmpeg"_s, quiet(peerArgs), peerOutput, clip.path);
            }
        }
        const auto medianOf = [&](const QString &key) {
            const QList<Figures> &list = taken[key];
            QList<double> bytes, ssim, wall;
            for (const Figures &f : list) {
                bytes << double(f.bytes);
                ssim << f.ssim;
                wall << f.wallSeconds;
            }
            return Figures{qint64(median(bytes)), median(ssim), median(wall)};
        };
        for (const auto &[profile, box] : profiles) {
            if (!taken.contains(profile))
                continue;
            const Figures ours = medianOf(profile);
            const Figures peer = medianOf(u"peer %1x%2"_s.arg(box.width()).arg(box.height()));
            print(u"%1: %2"_s.arg(clip.name, profile.section(u" (*"_s, 0, 0)), ours);
            print(u"%1:   ffmpeg x264 medium CRF 22 at %2x%3"_s.arg(clip.name).arg(box.width()).arg(box.height()), peer);
            const bool passes = ours.bytes <= peer.bytes && ours.ssim >= peer.ssim && ours.wallSeconds <= peer.wallSeconds;
            verdicts << QStringList{clip.name, profile.section(u" (*"_s, 0, 0), ratios(ours, peer), passes ? u"yes"_s : u"no"_s};
        }
        if (taken.contains(hevc) && taken.contains(h264)) {
            const Figures ours = medianOf(hevc);
            const Figures base = medianOf(h264);
            const bool earns = double(ours.bytes) <= 0.65 * double(base.bytes) && ours.ssim >= base.ssim
                               && ours.wallSeconds <= 2.5 * base.wallSeconds;
            hevcRows << u"| %1 | %2 | %3 |"_s.arg(clip.name, ratios(ours, base), earns ? u"yes"_s : u"no"_s);
        }
    }
    printLoad();
    std::printf("\n| clip | profile (Normal) | size / peer | SSIM - peer | wall / peer | as good per byte, no slower |\n"
                "|---|---|---|---|---|---|\n");
    for (const QStringList &v : verdicts)
        std::printf("| %s |\n", qPrintable(v.join(u" | "_s)));
    if (!hevcRows.isEmpty()) {
        std::printf("\n| clip | HEVC size / H.264 1080p | SSIM - H.264 | wall / H.264 | <= 0.65, no less SSIM, <= 2.5x |\n"
                    "|---|---|---|---|---|\n");
        for (const QString &row : hevcRows)
            std::printf("%s\n", qPrintable(row));
    }
    return 0;
}
