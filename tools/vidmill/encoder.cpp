#include "tools/vidmill/encoder.h"

#include "tools/fittedsize.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace vidmill {

namespace {

struct CodecName
{
    QLatin1StringView name;
    QLatin1StringView encoder;
};

constexpr std::array videoCodecs{
    CodecName{"mpeg4"_L1, "mpeg4"_L1},       CodecName{"h264"_L1, "libx264"_L1},
    CodecName{"libx264"_L1, "libx264"_L1},   CodecName{"x264"_L1, "libx264"_L1},
    CodecName{"xvid"_L1, "libxvid"_L1},      CodecName{"libxvid"_L1, "libxvid"_L1},
    CodecName{"wmv1"_L1, "wmv1"_L1},         CodecName{"wmv2"_L1, "wmv2"_L1},
    CodecName{"flv"_L1, "flv"_L1},           CodecName{"flv1"_L1, "flv"_L1},
    CodecName{"msmpeg4"_L1, "msmpeg4"_L1},   CodecName{"mpeg1video"_L1, "mpeg1video"_L1},
    CodecName{"mpeg2video"_L1, "mpeg2video"_L1}, CodecName{"mjpeg"_L1, "mjpeg"_L1},
    CodecName{"hevc"_L1, "libx265"_L1},      CodecName{"h265"_L1, "libx265"_L1},
    CodecName{"libx265"_L1, "libx265"_L1},   CodecName{"x265"_L1, "libx265"_L1},
    CodecName{"hevc-hdr"_L1, "libx265"_L1},
};

constexpr std::array audioCodecs{
    CodecName{"libfaac"_L1, "aac"_L1},       CodecName{"faac"_L1, "aac"_L1},
    CodecName{"aac"_L1, "aac"_L1},           CodecName{"mp3"_L1, "libmp3lame"_L1},
    CodecName{"libmp3lame"_L1, "libmp3lame"_L1}, CodecName{"wma"_L1, "wmav2"_L1},
    CodecName{"wmav2"_L1, "wmav2"_L1},       CodecName{"wmav1"_L1, "wmav1"_L1},
    CodecName{"mp2"_L1, "mp2"_L1},           CodecName{"ac3"_L1, "ac3"_L1},
    CodecName{"vorbis"_L1, "libvorbis"_L1},  CodecName{"libvorbis"_L1, "libvorbis"_L1},
    CodecName{"pcm_s16le"_L1, "pcm_s16le"_L1},
};

template<std::size_t N>
std::optional<QString> lookUp(const std::array<CodecName, N> &table, const QString &codec)
{
    if (codec.isEmpty())
        return QString();
    for (const CodecName &c : table) {
        if (codec.compare(c.name, Qt::CaseInsensitive) == 0)
            return QString(c.encoder);
    }
    return std::nullopt;
}

// What a container takes when the profile names no codec, and what it needs.
struct Container
{
    QLatin1StringView extension;
    QLatin1StringView video; // empty: the container holds no video
    QLatin1StringView audio;
    bool indexAtFront;
};

constexpr std::array containers{
    Container{"mp4"_L1, "libx264"_L1, "aac"_L1, true},
    Container{"m4v"_L1, "libx264"_L1, "aac"_L1, true},
    Container{"mov"_L1, "libx264"_L1, "aac"_L1, true},
    Container{"3gp"_L1, "libx264"_L1, "aac"_L1, true},
    Container{"avi"_L1, "mpeg4"_L1, "libmp3lame"_L1, false},
    Container{"wmv"_L1, "wmv2"_L1, "wmav2"_L1, false},
    Container{"asf"_L1, "wmv2"_L1, "wmav2"_L1, false},
    Container{"flv"_L1, "flv"_L1, "libmp3lame"_L1, false},
    Container{"mkv"_L1, "libx264"_L1, "libvorbis"_L1, false},
    Container{"mpg"_L1, "mpeg2video"_L1, "mp2"_L1, false},
    Container{"mpeg"_L1, "mpeg2video"_L1, "mp2"_L1, false},
    Container{"m4a"_L1, ""_L1, "aac"_L1, true},
    Container{"mp3"_L1, ""_L1, "libmp3lame"_L1, false},
    Container{"wma"_L1, ""_L1, "wmav2"_L1, false},
};

const Container *containerFor(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const Container &c : containers) {
        if (suffix == c.extension)
            return &c;
    }
    return nullptr;
}

// Encoders that take planar 4:2:0 pictures and need even frame sides.
bool needsYuv420(const QString &encoder)
{
    return encoder != u"mjpeg";
}

bool isQuantiserCodec(const QString &encoder)
{
    return encoder != u"libx264" && encoder != u"libx265";
}

// Limits of the H.264 levels (Baseline): macroblocks a second, macroblocks a frame and
// kbit/s. The players know 1.3 and 3.0; those below 3.0 other than 1.3 are left out so
// that a file is marked with a level they name.
struct H264Level
{
    QLatin1StringView name;
    qint64 macroblocksPerSecond;
    qint64 macroblocksPerFrame;
    qint64 kbits;
};

constexpr std::array h264Levels{
    H264Level{"1.3"_L1, 11880, 396, 768},       H264Level{"3.0"_L1, 40500, 1620, 10000},
    H264Level{"3.1"_L1, 108000, 3600, 14000},   H264Level{"3.2"_L1, 216000, 5120, 20000},
    H264Level{"4.0"_L1, 245760, 8192, 20000},   H264Level{"4.1"_L1, 245760, 8192, 50000},
    H264Level{"4.2"_L1, 522240, 8704, 50000},   H264Level{"5.0"_L1, 589824, 22080, 135000},
    H264Level{"5.1"_L1, 983040, 36864, 240000}, H264Level{"5.2"_L1, 2073600, 36864, 240000},
};

// x264's speed preset. At the device profiles' sizes and rates, fast and medium gave at most
// half a hundredth more SSIM than veryfast for 1.4 to 2 times its encoding time
// (bench/vidmill/bench_h264.cpp); veryfast gives the most picture per second.
constexpr QLatin1StringView x264Preset{"veryfast"};

// A rate within this part of the ceiling counts as the ceiling: a source at 30 stays at 30
// under a ceiling of 29.97, and 59.94 halved is not above 30.
constexpr double ceilingTolerance = 0.001;

// The whole rate an NTSC rate is 1000/1001 of (30 for 29.97), or 0 for any other rate.
int ntscWhole(double rate)
{
    for (const int whole : {24, 30, 48, 60, 120}) {
        if (std::abs(rate - whole * 1000.0 / 1001.0) < 0.005)
            return whole;
    }
    return 0;
}

// A rate as the profile writes it, the NTSC rates as the exact fractions they stand for:
// "29.97" is 30000/1001.
double exactRate(double rate)
{
    const int whole = ntscWhole(rate);
    return whole > 0 ? whole * 1000.0 / 1001.0 : rate;
}

// The highest rate a profile takes: "-r" and "-fpsmax" are both ceilings, the lower one
// holds. 0: none.
double rateCeiling(const Request &r)
{
    const double rate = r.frameRate.isEmpty() ? 0 : exactRate(r.frameRate.toDouble());
    const double ceiling = r.frameRateCeiling.isEmpty() ? 0 : exactRate(r.frameRateCeiling.toDouble());
    if (rate > 0 && ceiling > 0)
        return std::min(rate, ceiling);
    return std::max(rate, ceiling);
}

// How many of the source's pictures each written one stands for: the smallest whole
// number that brings the source's rate to the ceiling or below, so that every written
// picture is the same step ahead of the last (50 under 30 gives 25, not the uneven 30).
int frameStep(double sourceRate, double ceiling)
{
    if (sourceRate <= 0 || ceiling <= 0)
        return 1;
    const double room = ceiling * (1 + ceilingTolerance);
    return std::max(1, int(std::ceil(sourceRate / room - 1e-9)));
}

// The pictures per second written: the source's, else the 25 that is given to a source
// whose own rate is unusable, never above the ceiling. 0 while the source is unread, or
// the ceiling when there is one.
double writtenFrameRate(const Request &r, const SourceInfo &source)
{
    const double ceiling = rateCeiling(r);
    if (source.hasVideo()) {
        if (source.frameRate <= 0)
            return ceiling > 0 ? std::min(25.0, ceiling) : 25.0;
        return source.frameRate / frameStep(source.frameRate, ceiling);
    }
    return ceiling;
}

// A rate as ffmpeg takes it: the NTSC rates as their exact fractions (29.97 is 30000/1001,
// which players and ffprobe name so), any other as its decimals.
QString rateText(double rate)
{
    const int whole = ntscWhole(rate);
    return whole > 0 ? u"%1/1001"_s.arg(whole * 1000) : QString::number(rate, 'g', 6);
}

// The source's rate divided by step as an exact fraction, as the demuxer's fraction gave
// it (60000/1001 over 2 is 30000/1001); a rate of no small fraction as its decimals.
QString dividedRateText(double rate, int step)
{
    for (qint64 den = 1; den <= 1001; ++den) {
        const double num = std::round(rate * double(den));
        if (std::abs(rate * double(den) - num) < 1e-6 * double(den)) {
            const qint64 wholeNum = qint64(num);
            const qint64 g = std::gcd(wholeNum, den * step);
            return u"%1/%2"_s.arg(wholeNum / g).arg(den * step / g);
        }
    }
    return QString::number(rate / step, 'g', 10);
}

// The picture step that brings a source faster than the ceiling down to it: every written
// picture is the source's picture at the same step of frames, and the pictures keep their
// times, so a clip keeps its length and the picture stays with the sound. Empty: the
// source keeps its rate.
QString rateStep(const Request &r, const SourceInfo &source)
{
    if (!source.hasVideo() || source.frameRate <= 0)
        return {};
    const int step = frameStep(source.frameRate, rateCeiling(r));
    return step > 1 ? u"fps="_s + dividedRateText(source.frameRate, step) : QString();
}

// The rate arguments. A source of a known rate is written at it, or at the rate step's
// (rateStep) when it is faster than the ceiling. Either way MP4 (and the other containers
// of a fixed rate) is written at a constant rate, the one the players of the profiles
// expect: ffmpeg repeats or drops pictures by their time stamps, so a source whose rate
// varies stays in step with its sound. "-fps_mode vfr" would keep its times instead, but
// pictures closer than one tick of the written rate would be dropped all the same.
QStringList rateArguments(const Request &r, const SourceInfo &source)
{
    const double ceiling = rateCeiling(r);
    QStringList a;
    if (!source.hasVideo()) {
        if (ceiling > 0)
            a << u"-fpsmax"_s << rateText(ceiling); // the source is unread: ffmpeg's own ceiling
        return a;
    }
    if (source.frameRate <= 0)
        return {u"-r"_s, rateText(ceiling > 0 ? std::min(25.0, ceiling) : 25.0)};
    return a;
}

// Constant quality capped at the profile's rate ("-maxrate"), for the sized-to-fit
// profiles. Presets and quality factors were chosen with bench/vidmill/bench_fit.cpp
// against x264's medium preset at CRF 22 on a noisy 1080p camera-like clip. x264's faster
// preset tuned for SSIM gives more SSIM with fewer bytes in less time.
// HEVC is chosen for smaller files, so x265 was set against the H.264 1080p profile on a
// grainy camera-like clip and a clean animated one (bench_fit --presets): its fast presets
// (superfast to fast) are no better per byte than x264 here, and at the HEVC profile's
// lower caps lose 0.004 to 0.006 SSIM. x265's own medium preset (rate-distortion level 3,
// three references, SAO) tuned for SSIM (adaptive quantisation by variance, no
// psycho-visual trade) writes 0.63 to 0.66 of the bytes in about twice the time, at 0.001
// to 0.003 less SSIM. Rate-distortion level 2 lost 0.0015 SSIM for no time saved, level 4
// gained nothing, and slow came within 0.0001 to 0.0017 but at five times the time. Single
// tools on top of medium (rdoq, subme 3, no early skip, rectangular partitions, a fourth
// reference, longer lookahead, AQ strength, ten bits) each gained at most 0.0007 and most
// cost more time than the H.264 profile's 2.5-fold; without SAO the picture lost 0.0007.
// At those caps the cap, not the quality factor, sets the size; CRF 24 keeps easy pictures
// from spending more than they need.
struct ConstantQuality
{
    QLatin1StringView encoder;
    QLatin1StringView preset;
    QLatin1StringView tune; // empty: none
    int crf;
    QLatin1StringView x265Params; // after the rate control's own; empty: none
};
constexpr std::array constantQualities{
    ConstantQuality{"libx264"_L1, "faster"_L1, "ssim"_L1, 22, ""_L1},
    ConstantQuality{"libx265"_L1, "medium"_L1, "ssim"_L1, 24, ""_L1},
};

const ConstantQuality *constantQualityFor(const QString &encoder)
{
    for (const ConstantQuality &q : constantQualities) {
        if (encoder == q.encoder)
            return &q;
    }
    return nullptr;
}

// The capped encode: a buffer of two seconds at the cap, which the High and Main levels
// of the profiles' players hold, lets a hard scene borrow from the easy ones around it. It
// starts nearly empty, so that a short clip cannot spend more than the cap either.
QStringList cappedRateControl(const ConstantQuality &quality, int kbits)
{
    const qint64 bufferBits = qint64(kbits) * 2000;
    QStringList a{u"-crf"_s, QString::number(quality.crf), u"-maxrate"_s, u"%1k"_s.arg(kbits),
                  u"-bufsize"_s, QString::number(bufferBits)};
    if (!quality.tune.isEmpty())
        a << u"-tune"_s << QString(quality.tune);
    if (quality.encoder == u"libx265")
        a << u"-x265-params"_s
          << x265RateControl + (quality.x265Params.isEmpty() ? QString() : u':' + QString(quality.x265Params));
    else
        a << u"-rc_init_occupancy"_s << QString::number(bufferBits / 10);
    return a;
}

// The nearest rate an encoder accepts, so that an odd profile value (54000 Hz) still converts.
int supportedSampleRate(const QString &encoder, int rate)
{
    // The players take AAC-LC up to 48 kHz, although the encoder could write more.
    static const QList<int> aacRates{48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000, 7350};
    static const QList<int> mp3Rates{48000, 44100, 32000, 24000, 22050, 16000, 12000, 11025, 8000};
    const QList<int> *rates = nullptr;
    if (encoder == u"aac")
        rates = &aacRates;
    else if (encoder == u"libmp3lame")
        rates = &mp3Rates;
    if (!rates)
        return rate;
    int best = rates->constFirst();
    for (int r : *rates) {
        if (std::abs(r - rate) < std::abs(best - rate))
            best = r;
    }
    return best;
}

// What the players take of AAC-LC: stereo at most, and no more than 160 kbit/s.
constexpr int aacMaxChannels = 2;
constexpr int aacMaxKbits = 160;

// "-b" alone is only an average: a detailed picture goes well above it, and the players
// refuse a file over its rate. The rate is held with a buffer of half a second that
// starts nearly empty, so the first pictures cannot spend more either.
QStringList videoRateControl(int kbits)
{
    const qint64 bits = qint64(kbits) * 1000;
    return {u"-b:v"_s, u"%1k"_s.arg(kbits), u"-maxrate"_s, u"%1k"_s.arg(kbits), u"-bufsize"_s,
            QString::number(std::max<qint64>(1, bits / 2)), u"-rc_init_occupancy"_s,
            QString::number(std::max<qint64>(1, bits / 10))};
}

// A picture of non-square pixels stretched to the size it is shown at.
QString squarePixelSteps(QSize shown)
{
    return u"scale=%1:%2,setsar=1"_s.arg(shown.width()).arg(shown.height());
}

// A name from the probe that zscale takes, else the one an HDR file means when it says none.
QString zscaleName(const QString &name, std::initializer_list<QLatin1StringView> known, QLatin1StringView fallback)
{
    for (const QLatin1StringView k : known) {
        if (name == k)
            return name;
    }
    return QString(fallback);
}

// PQ or HLG pictures brought down to what an SDR screen shows, in BT.709. The source's
// own tags are given to zscale: a decoder or a filter before it may lose them, and zscale
// refuses to guess. Hable's curve keeps the highlights' detail; desat=0 keeps the colours
// as saturated as the source meant them.
QString toneMapSteps(const SourceInfo &source)
{
    const QString primaries = zscaleName(source.colourPrimaries, {"bt709"_L1, "bt2020"_L1, "smpte170m"_L1, "smpte240m"_L1},
                                         "bt2020"_L1);
    const QString matrix = zscaleName(source.colourMatrix, {"bt709"_L1, "bt2020nc"_L1, "bt2020c"_L1, "smpte170m"_L1,
                                                            "bt470bg"_L1}, "bt2020nc"_L1);
    const QString range = source.colourRange == u"pc" ? u"pc"_s : u"tv"_s;
    return u"zscale=tin=%1:min=%2:pin=%3:rin=%4:t=linear:p=%3:npl=100,format=gbrpf32le,zscale=p=bt709,"
           "tonemap=tonemap=hable:desat=0,zscale=t=bt709:m=bt709:r=tv,format=yuv420p"_s.arg(source.colourTransfer, matrix,
                                                                                          primaries, range);
}

// The steps every picture of the source takes first, for a conversion and for a still
// alike: fields woven into one picture are made whole (one picture for each, bwdif
// filling each missing line from both fields around it), then an HDR picture is tone
// mapped unless it is kept, both before any crop or scale mixes lines of different fields
// or brightness.
QStringList sourceSteps(const SourceInfo &source, bool keepHdr = false)
{
    QStringList steps;
    if (source.isInterlaced()) {
        // The order stated or measured; a measured source's pictures may not carry it.
        const bool topFirst = source.fieldOrder == u"tt" || source.fieldOrder == u"bt";
        steps << u"bwdif=mode=send_frame:parity=%1:deint=all"_s.arg(topFirst ? u"tff"_s : u"bff"_s);
    }
    if (source.isHdr() && !keepHdr)
        steps << toneMapSteps(source);
    return steps;
}

// The colour tags of the written file. A kept HDR picture keeps its transfer (PQ or HLG)
// in BT.2020. A tone-mapped picture is BT.709. An HD picture (720 lines and more), BT.709
// by its tags or untagged and so BT.709 by convention, keeps its values at any size it is
// written at. Untagged, players guess: most take a picture below 720 lines for BT.601, and
// some take any untagged one so, so every such picture is tagged BT.709 rather than
// converted: tagging costs nothing and loses nothing, where a conversion would round every
// pixel once more.
QStringList colourTags(const SourceInfo &source, bool keepHdr)
{
    if (keepHdr) {
        return {u"-color_primaries"_s, u"bt2020"_s, u"-color_trc"_s, source.colourTransfer, u"-colorspace"_s,
                u"bt2020nc"_s};
    }
    const bool hdBt709 = source.height >= 720 && (source.colourMatrix.isEmpty() || source.colourMatrix == u"bt709");
    if (!source.isHdr() && !hdBt709)
        return {};
    return {u"-color_primaries"_s, u"bt709"_s, u"-color_trc"_s, u"bt709"_s, u"-colorspace"_s, u"bt709"_s};
}

// The HDR10 metadata of the source as x265 writes it into the stream; empty for what the
// source does not say (HLG usually says nothing) or says in a form no real source has.
QString x265HdrParams(const SourceInfo &source)
{
    QStringList params;
    const QStringList m = source.masteringDisplay.split(u',');
    const bool numbers = std::all_of(m.begin(), m.end(), [](const QString &n) {
        bool ok = false;
        return n.toLongLong(&ok) >= 0 && ok;
    });
    if (m.size() == 10 && numbers) {
        params << u"master-display=G(%1,%2)B(%3,%4)R(%5,%6)WP(%7,%8)L(%9,%10)"_s.arg(m[0], m[1], m[2], m[3], m[4], m[5], m[6],
                                                                                   m[7], m[8])
                      .arg(m[9]);
    }
    const QStringList c = source.contentLight.split(u',');
    if (c.size() == 2 && c[0].toInt() >= 0 && c[1].toInt() >= 0 && !c[0].isEmpty() && !c[1].isEmpty()
        && QString::number(c[0].toInt()) == c[0] && QString::number(c[1].toInt()) == c[1])
        params << u"max-cll=%1,%2"_s.arg(c[0], c[1]);
    return params.join(u':');
}

QString seconds(qint64 ms)
{
    return QString::asprintf("%lld.%03lld", ms / 1000, ms % 1000);
}

// The subtitles filter on a file, at subtitle stream `position` of it (-1: its only one).
// It times the text by the pictures' time stamps, which a start read from later in the
// source has set back to 0: they are moved to the source's time around it.
QString subtitleSteps(const Request &r, const QString &file, int position)
{
    QString options = u"filename="_s + escapedForFilter(fileUrl(file));
    if (position >= 0)
        options += u":si=%1"_s.arg(position);
    const QString step = u"subtitles="_s + escapedForFilter(options);
    if (!r.startMs || *r.startMs <= 0)
        return step;
    const QString start = seconds(*r.startMs);
    return u"setpts=PTS+%1/TB,%2,setpts=PTS-%1/TB"_s.arg(start, step);
}

} // namespace

std::optional<qint64> lengthToConvert(const Request &r, const SourceInfo &source)
{
    if (!r.lengthMs || source.durationSeconds < 0)
        return r.lengthMs;
    const qint64 lastWholeSecondMs = qint64(std::floor(source.durationSeconds)) * 1000;
    if (r.startMs.value_or(0) + *r.lengthMs >= lastWholeSecondMs)
        return std::nullopt;
    return r.lengthMs;
}

std::optional<QString> videoEncoderFor(const QString &codec)
{
    return lookUp(videoCodecs, codec);
}

std::optional<QString> audioEncoderFor(const QString &codec)
{
    return lookUp(audioCodecs, codec);
}

QString h264LevelFor(QSize frame, double framesPerSecond, int kbits)
{
    if (frame.width() <= 0 || frame.height() <= 0 || framesPerSecond <= 0)
        return QString();
    const qint64 across = (frame.width() + 15) / 16;
    const qint64 down = (frame.height() + 15) / 16;
    const qint64 perFrame = across * down;
    const double perSecond = double(perFrame) * framesPerSecond;
    for (const H264Level &level : h264Levels) {
        // Neither side may be longer than that of a square frame eight times the area.
        const qint64 longestSide = qint64(std::sqrt(double(level.macroblocksPerFrame) * 8));
        if (perFrame <= level.macroblocksPerFrame && across <= longestSide && down <= longestSide
            && perSecond <= double(level.macroblocksPerSecond) && kbits <= level.kbits)
            return QString(level.name);
    }
    return QString();
}

QString fileUrl(const QString &path)
{
    return u"file:"_s + QFileInfo(path).absoluteFilePath();
}

QString escapedForFilter(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size() * 2);
    for (const QChar c : text) {
        // A backslash before any character stands for that character; white space is
        // escaped too, since the parsers drop it at either end of a value.
        if (QStringView(u"\\'[],;:=").contains(c) || c.isSpace())
            escaped += u'\\';
        escaped += c;
    }
    return escaped;
}

QString progressLine(const Progress &p)
{
    const qint64 hundredths = std::max<qint64>(0, p.outTimeUs / 10000);
    const QString rate = p.kbitsPerSecond >= 0 ? QString::asprintf("%6.1fkbits/s", p.kbitsPerSecond)
                                               : u"   N/A"_s;
    return QString::asprintf("frame=%5lld fps=%3.0f q=%.1f size=%8lldkB time=%lld.%02lld bitrate=",
                             p.frame, p.fps, p.quality, p.totalBytes / 1024, hundredths / 100,
                             hundredths % 100)
        + rate;
}

bool keepsHdr(const Request &request, const SourceInfo &source)
{
    return request.videoCodec.compare(u"hevc-hdr"_s, Qt::CaseInsensitive) == 0 && source.isHdr();
}

PictureChain pictureChain(const Request &r, const SourceInfo &source)
{
    // Without a described source the steps use ffmpeg's own "iw" and "ih" for its size.
    PictureChain chain;
    const QStringList firstSteps = sourceSteps(source, keepsHdr(r, source));
    QStringList steps;
    // The rate step follows the source's own steps (bwdif looks at the pictures around
    // each) and comes before any other, so it drops pictures before they are worked on.
    if (const QString step = rateStep(r, source); !step.isEmpty())
        steps << step;
    const bool known = source.width > 0 && source.height > 0;
    QString textSubtitles;
    if (!r.subtitleFile.isEmpty()) {
        textSubtitles = subtitleSteps(r, r.subtitleFile, -1);
    } else if (r.subtitleTrack) {
        const Track *track = source.subtitleTrack(*r.subtitleTrack);
        if (!track) {
            chain.error = u"Error: Incorrect subtitle track %1: the source holds no subtitle stream %1"_s.arg(*r.subtitleTrack);
            return chain;
        }
        if (track->picture)
            chain.overlaidStream = track->index;
        else
            textSubtitles = subtitleSteps(r, r.input, source.subtitlePosition(track->index));
    }
    std::optional<QSize> picture;
    if (known) {
        // ffmpeg turns the picture upright itself; the pixels are made square before any
        // margin is cut, so margins and sizes are those of the picture as it is shown.
        picture = source.displaySize();
        if (!source.squarePixels())
            steps << squarePixelSteps(*picture);
    }

    if (r.cropTop || r.cropBottom || r.cropLeft || r.cropRight) {
        const int across = r.cropLeft + r.cropRight;
        const int down = r.cropTop + r.cropBottom;
        if (picture) {
            const int w = picture->width() - across;
            const int h = picture->height() - down;
            if (w < 2 || h < 2) {
                chain.error = u"Error: Incorrect crop: it leaves nothing of the %1x%2 picture"_s
                                  .arg(picture->width())
                                  .arg(picture->height());
                return chain;
            }
            picture = QSize(w, h);
        }
        steps << u"crop=iw-%1:ih-%2:%3:%4"_s.arg(across).arg(down).arg(r.cropLeft).arg(r.cropTop);
    }
    if (r.size) {
        picture = *r.size;
        steps << u"scale=%1:%2"_s.arg(r.size->width()).arg(r.size->height());
    }
    if (r.fitBox) {
        // The picture's pixels are square by now; scaling keeps them so.
        QString scale;
        if (picture) {
            const QSize fitted = qeromux::fittedSize(*picture, *r.fitBox);
            if (fitted != *picture)
                scale = u"scale=%1:%2"_s.arg(fitted.width()).arg(fitted.height());
            picture = fitted;
        } else {
            // ffmpeg's own sizes: the smaller factor of the two sides, never above one,
            // each side then rounded down to even.
            const QString factor = u"min(1,min(%1/iw,%2/ih))"_s.arg(r.fitBox->width()).arg(r.fitBox->height());
            scale = u"scale=trunc(%1*iw/2)*2:trunc(%1*ih/2)*2"_s.arg(factor);
        }
        if (!scale.isEmpty())
            steps << scale << u"setsar=1"_s;
    }
    if (r.aspect) {
        // The aspect is the shape of the picture inside the borders: pixels are stretched
        // just enough that the scaled picture shows at that shape.
        if (picture) {
            const qint64 num = qint64(r.aspect->width()) * picture->height();
            const qint64 den = qint64(r.aspect->height()) * picture->width();
            const qint64 g = std::gcd(num, den);
            steps << u"setsar=%1/%2"_s.arg(num / g).arg(den / g);
        } else {
            steps << u"setsar=%1*h/(%2*w)"_s.arg(r.aspect->width()).arg(r.aspect->height());
        }
    } else if (r.size) {
        steps << u"setsar=1"_s;
    }

    // Text is drawn on the cropped and scaled picture: libass renders it at the size it is
    // seen at, sharp and as large against the picture as its author meant, no margin cut
    // away can take a line of it, and none of it falls into the borders added next.
    if (!textSubtitles.isEmpty())
        steps << textSubtitles;

    const bool padded = r.padTop || r.padBottom || r.padLeft || r.padRight;
    if (picture) {
        // 4:2:0 pictures need even sides; one more border pixel on the right or at the
        // bottom is the least change.
        QSize frame(picture->width() + r.padLeft + r.padRight,
                    picture->height() + r.padTop + r.padBottom);
        frame.rwidth() += frame.width() % 2;
        frame.rheight() += frame.height() % 2;
        if (frame != *picture) {
            steps << u"pad=%1:%2:%3:%4:black"_s.arg(frame.width())
                         .arg(frame.height())
                         .arg(r.padLeft)
                         .arg(r.padTop);
        }
        chain.frame = frame;
    } else if (padded) {
        steps << u"pad=ceil((iw+%1)/2)*2:ceil((ih+%2)/2)*2:%3:%4:black"_s
                     .arg(r.padLeft + r.padRight)
                     .arg(r.padTop + r.padBottom)
                     .arg(r.padLeft)
                     .arg(r.padTop);
    }
    chain.sourceFilter = firstSteps.join(u',');
    chain.restFilter = steps.join(u',');
    chain.filter = (firstSteps + steps).join(u',');
    return chain;
}

EncoderArguments FfmpegEncoder::conversionArguments(const Request &r, const SourceInfo &source,
                                                    const QString &target) const
{
    EncoderArguments result;
    const Container *container = containerFor(r.output);

    QString videoEncoder;
    QString audioEncoder;
    if (const auto v = videoEncoderFor(r.videoCodec)) {
        videoEncoder = *v;
    } else {
        result.error = u"Error: Unknown video encoder '%1'"_s.arg(r.videoCodec);
        return result;
    }
    if (const auto a = audioEncoderFor(r.audioCodec)) {
        audioEncoder = *a;
    } else {
        result.error = u"Error: Unknown audio encoder '%1'"_s.arg(r.audioCodec);
        return result;
    }
    if (videoEncoder.isEmpty() && container)
        videoEncoder = QString(container->video);
    if (audioEncoder.isEmpty() && container)
        audioEncoder = QString(container->audio);

    // Without a described source, the first video and audio streams are taken if they exist
    // ("V" leaves out cover art).
    const bool known = source.hasVideo() || source.hasAudio();
    const bool writeVideo = (!known || source.hasVideo()) && !(container && container->video.isEmpty());
    const bool writeAudio = !known || source.hasAudio();
    if (!writeVideo && !writeAudio) {
        result.error = u"Error: Unable to convert: the source holds nothing this output can take"_s;
        return result;
    }

    if (r.audioTrack && known && !source.audioTrack(*r.audioTrack)) {
        result.error = u"Error: Incorrect audio track %1: the source holds no audio stream %1"_s.arg(*r.audioTrack);
        return result;
    }

    if (!r.subtitleFile.isEmpty() && !QFileInfo(r.subtitleFile).isFile()) {
        result.error = u"Error: Unable to read the subtitle file \"%1\""_s.arg(r.subtitleFile);
        return result;
    }

    QStringList &a = result.arguments;
    a << u"-hide_banner"_s << u"-nostdin"_s << u"-nostats"_s << u"-loglevel"_s << u"level+info"_s
      << u"-y"_s;
    if (r.startMs && *r.startMs > 0)
        a << u"-ss"_s << seconds(*r.startMs);
    if (r.lengthMs)
        a << u"-t"_s << seconds(*r.lengthMs);
    a << u"-i"_s << fileUrl(r.input);

    if (writeVideo) {
        const PictureChain chain = pictureChain(r, source);
        if (!chain.error.isEmpty()) {
            result.error = chain.error;
            return result;
        }
        const bool keepHdr = keepsHdr(r, source);
        const QString pixelFormat = keepHdr ? u"yuv420p10le"_s : u"yuv420p"_s;
        const auto withFormat = [&](QString filter) {
            if (needsYuv420(videoEncoder))
                filter += (filter.isEmpty() ? u""_s : u","_s) + u"format="_s + pixelFormat;
            return filter;
        };
        if (chain.overlaidStream >= 0) {
            // The subtitle pictures are placed for the stored frame, so they are laid over
            // it before any crop or scale, and are scaled with the picture.
            // A kept HDR picture stays at ten bits under the subtitles too.
            const QString rest = withFormat(chain.restFilter);
            const QString overlay = keepHdr ? u"overlay=eof_action=pass:format=yuv420p10"_s : u"overlay=eof_action=pass"_s;
            a << u"-filter_complex"_s
              << u"[0:%1]%2[picture];[picture][0:%3]%5[burned];[burned]%4[video]"_s.arg(source.videoIndex)
                     .arg(chain.sourceFilter.isEmpty() ? u"null"_s : chain.sourceFilter)
                     .arg(chain.overlaidStream)
                     .arg(rest.isEmpty() ? u"null"_s : rest)
                     .arg(overlay)
              << u"-map"_s << u"[video]"_s;
        } else {
            a << u"-map"_s << (known ? u"0:%1"_s.arg(source.videoIndex) : u"0:V:0?"_s);
            if (const QString filter = withFormat(chain.filter); !filter.isEmpty())
                a << u"-vf"_s << filter;
        }
        a << colourTags(source, keepHdr);
        if (!videoEncoder.isEmpty())
            a << u"-c:v"_s << videoEncoder;
        const ConstantQuality *capped = r.maxKbits ? constantQualityFor(videoEncoder) : nullptr;
        if (capped)
            a << cappedRateControl(*capped, *r.maxKbits);
        else if (r.videoKbits || r.maxKbits)
            a << videoRateControl(r.videoKbits.value_or(r.maxKbits.value_or(0)));
        else if (r.qscale && isQuantiserCodec(videoEncoder))
            a << u"-q:v"_s << QString::number(*r.qscale);
        a << rateArguments(r, source);
        if (videoEncoder == u"libx264" && r.fitBox) {
            // Today's players decode High; the level is that of the box at the ceiling, so
            // every file of the profile names the level its players were chosen for.
            a << u"-profile:v"_s << u"high"_s;
            const QString level = h264LevelFor(*r.fitBox, writtenFrameRate(r, SourceInfo()), r.maxKbits.value_or(0));
            if (!level.isEmpty())
                a << u"-level:v"_s << level;
            a << u"-preset"_s << QString(capped ? capped->preset : x264Preset) << u"-pix_fmt"_s << u"yuv420p"_s;
        } else if (videoEncoder == u"libx265") {
            // Main (8 bits, 4:2:0), or Main 10 for HDR kept as it is; Apple's players open
            // HEVC in MP4 only when it is tagged hvc1.
            const ConstantQuality *quality = constantQualityFor(videoEncoder);
            a << u"-profile:v"_s << (keepHdr ? u"main10"_s : u"main"_s) << u"-preset"_s << QString(quality->preset)
              << u"-pix_fmt"_s << pixelFormat << u"-tag:v"_s << u"hvc1"_s;
            if (!capped)
                a << u"-x265-params"_s << u"log-level=error"_s;
            // The screen the picture was graded on and its brightest parts, so that the
            // player's own screen maps the light as the source meant it.
            if (const QString hdr = keepHdr ? x265HdrParams(source) : QString(); !hdr.isEmpty())
                a[a.indexOf(u"-x265-params"_s) + 1] += u':' + hdr;
        } else if (videoEncoder == u"libx264") {
            // Baseline in 4:2:0 is what the portable players decode. Without a known frame
            // or rate x264 finds the level itself.
            a << u"-profile:v"_s << u"baseline"_s;
            const QString level = h264LevelFor(chain.frame, writtenFrameRate(r, source), r.videoKbits.value_or(0));
            if (!level.isEmpty())
                a << u"-level:v"_s << level;
            a << u"-preset"_s << QString(x264Preset) << u"-pix_fmt"_s << u"yuv420p"_s;
        }
        if (r.threads)
            a << u"-threads"_s << QString::number(*r.threads);
    } else {
        a << u"-vn"_s;
    }

    if (writeAudio) {
        a << u"-map"_s << (r.audioTrack ? u"0:%1"_s.arg(*r.audioTrack)
                           : known      ? u"0:%1"_s.arg(source.audioIndex)
                                        : u"0:a:0?"_s);
        if (!audioEncoder.isEmpty())
            a << u"-c:a"_s << audioEncoder;
        if (audioEncoder == u"aac")
            a << u"-profile:a"_s << u"aac_low"_s;
        const bool aac = audioEncoder == u"aac";
        if (r.audioKbits && aac) {
            // The AAC encoder's average runs up to about half a percent over the rate asked;
            // asking 2 % less keeps the file at or below the chosen rate.
            const qint64 bits = qint64(std::min(*r.audioKbits, aacMaxKbits)) * 980;
            a << u"-b:a"_s << QString::number(bits);
        } else if (r.audioKbits) {
            a << u"-b:a"_s << u"%1k"_s.arg(*r.audioKbits);
        }
        if (r.channels)
            a << u"-ac"_s << QString::number(aac ? std::min(*r.channels, aacMaxChannels) : *r.channels);
        if (r.sampleRate)
            a << u"-ar"_s << QString::number(supportedSampleRate(audioEncoder, *r.sampleRate));
        QStringList audioFilters;
        if (r.volumePercent != 100)
            audioFilters << u"volume=%1"_s.arg(r.volumePercent / 100.0, 0, 'f', 2);
        // Without a rate or channel count of the profile's, the source's may be more than the
        // players take (a 96 kHz 5.1 track): the nearest they take is chosen instead.
        if (aac && !r.sampleRate)
            audioFilters << u"aformat=sample_rates=48000|44100|32000|24000|22050|16000|12000|11025|8000"_s;
        if (aac && !r.channels)
            audioFilters << u"aformat=channel_layouts=mono|stereo"_s;
        if (!audioFilters.isEmpty())
            a << u"-af"_s << audioFilters.join(u',');
    } else {
        a << u"-an"_s;
    }

    a << u"-sn"_s << u"-dn"_s << u"-map_chapters"_s << u"-1"_s;
    if (container && container->indexAtFront)
        a << u"-movflags"_s << u"+faststart"_s;
    a << u"-progress"_s << u"pipe:1"_s << fileUrl(target);
    return result;
}

EncoderArguments FfmpegEncoder::snapshotArguments(const Request &r, const SourceInfo &source,
                                                  const QString &target) const
{
    EncoderArguments result;
    if (!source.hasVideo()) {
        result.error = u"Error: Unable to take a picture: the source holds no video"_s;
        return result;
    }
    qint64 at = r.startMs.value_or(0);
    // A second at or past the end shows the last picture, as the player does.
    const qint64 last = qint64(source.durationSeconds * 1000) - 200;
    if (source.durationSeconds > 0 && at > last)
        at = std::max<qint64>(0, last);

    QStringList &a = result.arguments;
    a << u"-hide_banner"_s << u"-nostdin"_s << u"-nostats"_s << u"-loglevel"_s << u"level+info"_s
      << u"-y"_s;
    if (at > 0)
        a << u"-ss"_s << seconds(at);
    a << u"-i"_s << fileUrl(r.input) << u"-map"_s << u"0:%1"_s.arg(source.videoIndex);
    // The picture as the crop dialog's margins and the player show it: upright (ffmpeg
    // turns it) and of square pixels.
    QStringList steps = sourceSteps(source);
    if (!source.squarePixels())
        steps << squarePixelSteps(source.displaySize());
    if (!steps.isEmpty())
        a << u"-vf"_s << steps.join(u',');
    a << u"-frames:v"_s << u"1"_s << u"-an"_s << u"-sn"_s << u"-dn"_s << u"-f"_s << u"image2"_s
      << u"-update"_s << u"1"_s << u"-progress"_s << u"pipe:1"_s << fileUrl(target);
    return result;
}

bool FfmpegEncoder::takeProgressLine(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
        return false;
    const QStringView key = line.left(eq).trimmed();
    const QString value = line.mid(eq + 1).trimmed().toString();
    if (key == u"frame") {
        m_pending.frame = value.toLongLong();
    } else if (key == u"fps") {
        m_pending.fps = value.toDouble();
    } else if (key.endsWith(u"_q") && key.startsWith(u"stream_0_")) {
        m_pending.quality = value.toDouble();
    } else if (key == u"total_size") {
        m_pending.totalBytes = value.toLongLong();
    } else if (key == u"out_time_us") {
        bool ok = false;
        const qint64 us = value.toLongLong(&ok);
        if (ok)
            m_pending.outTimeUs = std::max<qint64>(0, us);
    } else if (key == u"bitrate") {
        QString number = value;
        number.remove(u"kbits/s"_s);
        bool ok = false;
        const double kbits = number.toDouble(&ok);
        m_pending.kbitsPerSecond = ok ? kbits : -1;
    } else if (key == u"progress") {
        m_progress = m_pending;
        return true;
    }
    return false;
}

void FfmpegEncoder::takeDiagnosticLine(QStringView line)
{
    // With "-loglevel level+info" each line carries its level in brackets, after an
    // optional "[component @ address]" part.
    static const QRegularExpression form(u"^(?:\\[[^\\]]* @ [^\\]]*\\] )?\\[(\\w+)\\] (.*)$"_s);
    static const QRegularExpression summary(
        u"^video:(\\d+)kB audio:(\\d+)kB subtitle:(\\d+)kB other streams:(\\d+)kB "
        "global headers:(\\d+)kB muxing overhead: ([0-9.]+%|unknown)\\s*$"_s);
    const QRegularExpressionMatch m = form.match(line.toString());
    if (!m.hasMatch())
        return;
    const QString level = m.captured(1);
    const QString text = m.captured(2).trimmed();
    if (level == u"info") {
        const QRegularExpressionMatch s = summary.match(text);
        if (s.hasMatch()) {
            m_summary = u"video:%1kB audio:%2kB subtitle:%3kB other streams:%4kB global headers:%5kB "
                        "muxing overhead: %6"_s.arg(s.captured(1), s.captured(2), s.captured(3),
                                                    s.captured(4), s.captured(5), s.captured(6));
        }
    } else if ((level == u"error" || level == u"fatal") && m_failure.isEmpty() && !text.isEmpty()) {
        m_failure = text;
    }
}

} // namespace vidmill
