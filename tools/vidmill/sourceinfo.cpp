/*
 * Turns the raw facts of a file's streams into one SourceInfo and writes that as report lines.
 * describeSource() picks the video and audio stream, cleans each name and settles the length;
 * rejectionFor() then says whether the result can be used, and reportLines() and trackLines()
 * print it. Text from the file passes through plainWord(), languageWord() or titleWord() first, so
 * that it cannot break up a line or look like an alarm. The remaining functions are small
 * calculations on sizes, angles, packet times and field orders.
 */
#include "tools/vidmill/sourceinfo.h"

#include "tools/encoderwords.h"
#include "tools/sourcelength.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace vidmill {

// One character outside ASCII letters, digits, "_", "," and "-" replaces the whole text by "?":
// "mov,mp4" stays, "a b" does not. An empty text stays empty, which callers read as unknown. A
// second pass changes nothing, and the cache's check of kept names relies on that.
QString plainWord(const QString &text)
{
    for (const QChar c : text) {
        if (!(c.isLetterOrNumber() || c == u'_' || c == u',' || c == u'-') || c.unicode() > 127)
            return u"?"_s;
    }
    return text;
}

namespace {

// A language tag as the report gives it: a plain lower-case word, else "und".
QString languageWord(const QString &text)
{
    const QString word = plainWord(text).toLower();
    // "?" is what plainWord() returns for a tag it refuses. A tag that holds an alarm word is
    // dropped as well, since it would make a plain track line read like a failure.
    if (word.isEmpty() || word == u"?" || word.size() > 16
        || qeromux::encoderwords::containsAny(word, qeromux::encoderwords::alarmWords))
        return u"und"_s;
    return word;
}

Track trackOf(const StreamFacts &s)
{
    Track t;
    t.index = s.index;
    t.language = languageWord(s.language);
    // simplified() turns line breaks and runs of blanks into single spaces before the cut, so they
    // do not use up the 100 characters. The cache refuses longer titles, so the two limits must
    // stay equal.
    t.title = s.title.simplified().left(100);
    t.codec = plainWord(s.codec);
    t.channels = s.channels;
    t.picture = s.pictureSubtitle;
    t.isDefault = s.isDefault;
    t.forced = s.forced;
    return t;
}

// Looks for the stream's index in the file, not the position in the list. The pointer leads into
// the list and holds only until the list changes or goes away; null means no such track.
const Track *trackIn(const QList<Track> &tracks, int index)
{
    for (const Track &t : tracks) {
        if (t.index == index)
            return &t;
    }
    return nullptr;
}

QString orUnknown(const QString &name)
{
    return name.isEmpty() ? u"unknown"_s : name;
}

} // namespace

bool SourceInfo::isInterlaced() const
{
    return fieldOrder == u"tt" || fieldOrder == u"bb" || fieldOrder == u"tb" || fieldOrder == u"bt";
}

const Track *SourceInfo::audioTrack(int index) const
{
    return trackIn(audioTracks, index);
}

const Track *SourceInfo::subtitleTrack(int index) const
{
    return trackIn(subtitleTracks, index);
}

// Counts among the subtitle tracks only: with subtitles in streams 2 and 3, index 3 gives position
// 1. An index that is no subtitle track gives -1.
int SourceInfo::subtitlePosition(int index) const
{
    for (qsizetype i = 0; i < subtitleTracks.size(); ++i) {
        if (subtitleTracks.at(i).index == index)
            return int(i);
    }
    return -1;
}

SourceInfo describeSource(const QString &formatName, double durationSeconds, const QList<StreamFacts> &streams)
{
    SourceInfo info;
    info.formatName = plainWord(formatName);
    // A length of a day or more is a broken header's: it counts as unknown.
    info.durationSeconds = knownLength(durationSeconds);
    info.streamCount = int(streams.size());
    // Stays -1 when no stream has a usable length, because knownLength() gives -1 for those and
    // max() then changes nothing.
    double longestStream = -1;
    for (const StreamFacts &s : streams) {
        if (s.type == StreamFacts::Type::Video) {
            // Cover art is a picture, not the video.
            if (s.coverArt)
                continue;
            // Taken before the next test, so that further video streams still count for the length
            // although only the first one is described.
            longestStream = std::max(longestStream, knownLength(s.durationSeconds));
            if (info.videoIndex >= 0)
                continue;
            info.videoIndex = s.index;
            info.videoCodec = plainWord(s.codec);
            info.width = s.width;
            info.height = s.height;
            info.pixelFormat = plainWord(s.pixelFormat);
            info.rotation = s.rotation;
            if (s.sarNum > 0 && s.sarDen > 0) {
                // Brought to lowest terms: 128:90 becomes 64:45. A shape with a zero or negative
                // part is ignored and the default stays.
                const int g = std::gcd(s.sarNum, s.sarDen);
                info.sarNum = s.sarNum / g;
                info.sarDen = s.sarDen / g;
            }
            // A rate above 120 is not believed, so a stated 1000 gives way to the average. When
            // that is no better the rate is 0, and reportLines() leaves it out.
            double rate = s.realFrameRate;
            if (rate <= 0 || rate > 120)
                rate = s.averageFrameRate;
            info.frameRate = (rate > 0 && rate <= 120) ? rate : 0;
            info.colourTransfer = plainWord(s.colourTransfer);
            info.colourPrimaries = plainWord(s.colourPrimaries);
            info.colourMatrix = plainWord(s.colourMatrix);
            info.colourRange = plainWord(s.colourRange);
            info.masteringDisplay = plainWord(s.masteringDisplay);
            info.contentLight = plainWord(s.contentLight);
            info.fieldOrder = plainWord(s.fieldOrder);
        } else if (s.type == StreamFacts::Type::Audio) {
            longestStream = std::max(longestStream, knownLength(s.durationSeconds));
            // Listed before it can be chosen, so the lookup of the chosen track below finds it.
            // The choice moves on only from a track that is not the default to one that is: of 1,
            // 2 (default) and 3 (default), track 2 wins.
            info.audioTracks << trackOf(s);
            // The track the file marks as its default, else the first.
            if (info.audioIndex >= 0 && !(s.isDefault && !info.audioTrack(info.audioIndex)->isDefault))
                continue;
            info.audioIndex = s.index;
            info.audioCodec = plainWord(s.codec);
            info.sampleRate = s.sampleRate;
            info.channels = s.channels;
        } else if (s.type == StreamFacts::Type::Subtitle) {
            info.subtitleTracks << trackOf(s);
        }
    }
    if (info.durationSeconds < 0)
        info.durationSeconds = longestStream;
    return info;
}

// The pixel shape belongs to the stored width, so it is applied before the sides are swapped:
// 1440x1080 with 4:3 pixels turned by 90 degrees is shown as 1080x1920.
QSize SourceInfo::displaySize() const
{
    const int shownWidth = squarePixels() ? width : squareWidth(width, sarNum, sarDen);
    if (rotation == 90 || rotation == 270)
        return QSize(height, shownWidth);
    return QSize(shownWidth, height);
}

// Gives the clockwise turn as 0, 90, 180 or 270. An angle less than one degree off a quarter turn
// counts as one: 89.5 counter-clockwise gives 270, while 45 gives 0.
int quarterTurns(double counterClockwiseDegrees)
{
    if (!std::isfinite(counterClockwiseDegrees))
        return 0;
    const double clockwise = -counterClockwiseDegrees;
    const long turns = std::lround(clockwise / 90.0);
    // ffmpeg turns other angles within the stored frame, whose size then stays.
    if (std::abs(clockwise - double(turns) * 90.0) >= 1.0)
        return 0;
    // In C++ the remainder of a negative number is negative or zero, so 4 is added: -1 turn
    // becomes 3, that is 270 degrees.
    return int(((turns % 4) + 4) % 4) * 90;
}

// The result is even and at least 2. For 720 with 32:27 pixels, 23040 / 54 is 426 with 36 left
// over; that is more than half, so 427 is doubled to 854. At an exact half, widths 3 and 5 with
// square pixels both give 4. A width or shape that is not positive returns the width unchanged.
int squareWidth(int width, int sarNum, int sarDen)
{
    if (width <= 0 || sarNum <= 0 || sarDen <= 0)
        return width;
    // Half the width to the nearest whole number, an exact half to the even one, doubled.
    const qint64 num = qint64(width) * sarNum;
    const qint64 den = qint64(sarDen) * 2;
    qint64 half = num / den;
    const qint64 rest = num % den;
    if (2 * rest > den || (2 * rest == den && half % 2 == 1))
        ++half;
    return int(std::max<qint64>(1, half) * 2);
}

// Takes the greatest end, not that of the last packet, because packets lie in decoding order and
// one shown later may come first. The decoding time stands in for a missing display time, and a
// negative duration counts as zero. Empty when no packet has a usable time.
std::optional<double> lastPacketEnd(const QList<PacketTime> &packets)
{
    std::optional<double> end;
    for (const PacketTime &p : packets) {
        const std::optional<double> t = p.pts ? p.pts : p.dts;
        if (!t)
            continue;
        const double packetEnd = *t + std::max(0.0, p.duration);
        // A time stamp a day or more in is broken, not the end of the data.
        if (!qeromux::sourcelength::isRealTime(packetEnd))
            continue;
        if (!end || packetEnd > *end)
            end = packetEnd;
    }
    return end;
}

// Allows one second plus two percent of the stated length: at 100 seconds, data that ends before
// 97 counts as cut short. At about one second or less the limit falls to zero or below, so a data
// end of zero or later passes.
bool isCutShort(double statedSeconds, double dataEndSeconds)
{
    return dataEndSeconds < statedSeconds - 1.0 - 0.02 * statedSeconds;
}

double knownLength(double seconds)
{
    return qeromux::sourcelength::isRealLength(seconds) ? seconds : -1;
}

QString durationText(double seconds)
{
    if (!qeromux::sourcelength::isRealLength(seconds))
        seconds = 0;
    // Rounded to hundredths once, before the split, so that a carry reaches every field: 59.996
    // gives 00:01:00.00, and 3725.5 gives 01:02:05.50. An unknown length prints as zero.
    const qint64 hundredths = std::max<qint64>(0, std::llround(seconds * 100));
    const qint64 whole = hundredths / 100;
    return QString::asprintf("%02lld:%02lld:%02lld.%02lld", whole / 3600, whole / 60 % 60,
                             whole % 60, hundredths % 100);
}

QString resolutionText(int width, int height)
{
    return QString::asprintf("%4dx%4d", width, height);
}

QStringList reportLines(const SourceInfo &info)
{
    QStringList lines;
    lines << u"Input #0, %1:"_s.arg(info.formatName);
    lines << u"  Duration: %1, start: 0.000000"_s.arg(durationText(info.durationSeconds));
    if (info.hasVideo()) {
        // The stream line gives the stored size; the Resolution line at the end gives the size as
        // shown, after pixel shape and turn.
        QString line = u"    Stream #0.%1: Video: %2, %3, %4x%5"_s.arg(info.videoIndex)
                           .arg(info.videoCodec, info.pixelFormat)
                           .arg(info.width)
                           .arg(info.height);
        if (!info.squarePixels()) {
            // In 64 bits, since a side times a pixel shape can exceed an int. 720x576 with 16:15
            // pixels gives 11520 to 8640, shortened by 2880 to 4:3. The divisor is kept at 1 or
            // more in case both are zero.
            const qint64 across = qint64(info.width) * info.sarNum;
            const qint64 down = qint64(info.height) * info.sarDen;
            const qint64 g = std::max<qint64>(1, std::gcd(across, down));
            line += u" [SAR %1:%2 DAR %3:%4]"_s.arg(info.sarNum).arg(info.sarDen).arg(across / g).arg(down / g);
        }
        if (info.frameRate > 0)
            line += u", %1 fps"_s.arg(info.frameRate, 0, 'g', 4);
        if (info.rotation != 0)
            line += u", turned %1 degrees"_s.arg(info.rotation);
        lines << line;
    }
    if (info.hasAudio()) {
        lines << u"    Stream #0.%1: Audio: %2, %3 Hz, %4 channels"_s.arg(info.audioIndex)
                     .arg(info.audioCodec)
                     .arg(info.sampleRate)
                     .arg(info.channels);
    }
    if (info.hasVideo())
        lines << u"Resolution: "_s + resolutionText(info.displaySize().width(), info.displaySize().height());
    return lines;
}

// Makes the title a single word without spaces: "A B" becomes "A%20B", and "%" itself becomes
// "%25" so that the text can be decoded again. A title with an alarm word gives an empty result,
// and callers then leave the field out.
QString titleWord(const QString &title)
{
    static const QByteArray readable = [] {
        QByteArray bytes;
        for (char c = '!'; c <= '~'; ++c) {
            if (c != '%')
                bytes += c;
        }
        return bytes;
    }();
    const QString word = QString::fromLatin1(title.left(100).toUtf8().toPercentEncoding(readable));
    return qeromux::encoderwords::containsAny(word, qeromux::encoderwords::alarmWords) ? QString() : word;
}

namespace {

// The title as the last field of a track line, which older readers pass over.
QString titleField(const Track &t)
{
    const QString word = titleWord(t.title);
    return word.isEmpty() ? QString() : u" title="_s + word;
}

} // namespace

QStringList trackLines(const SourceInfo &info, const QStringList &subtitleFiles)
{
    QStringList lines;
    if (const QString word = titleWord(info.title); !word.isEmpty())
        lines << u"Tags: title="_s + word;
    if (info.hasVideo()) {
        lines << u"Colour: transfer=%1 primaries=%2 matrix=%3"_s.arg(
            orUnknown(info.colourTransfer), orUnknown(info.colourPrimaries), orUnknown(info.colourMatrix));
        lines << u"Fields: "_s + orUnknown(info.fieldOrder);
    }
    for (const Track &t : info.audioTracks) {
        // The title is joined on after arg() has filled the places, because arg() would take
        // percent codes such as %20 for places of its own.
        lines << u"Audio track: stream=%1 language=%2 codec=%3 channels=%4 default=%5"_s.arg(t.index)
                     .arg(t.language, t.codec)
                     .arg(t.channels)
                     .arg(int(t.isDefault))
                 + titleField(t);
    }
    for (const Track &t : info.subtitleTracks) {
        lines << u"Subtitle track: stream=%1 language=%2 kind=%3 forced=%4 default=%5"_s.arg(t.index)
                     .arg(t.language, t.picture ? u"picture"_s : u"text"_s)
                     .arg(int(t.forced))
                     .arg(int(t.isDefault))
                 + titleField(t);
    }
    for (const QString &name : subtitleFiles)
        lines << u"Subtitle file: "_s + name;
    return lines;
}

// Gives bare file names, sorted. The name up to its last dot must equal the source's exactly,
// while the suffix may be in any case: for film.part1.mkv, film.part1.SRT is listed and
// film.part1.en.srt is not.
QStringList subtitleFilesBeside(const QString &sourcePath)
{
    const QFileInfo source(sourcePath);
    const QString base = source.completeBaseName();
    QStringList names;
    const QStringList entries = source.dir().entryList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : entries) {
        const QFileInfo file(name);
        const QString suffix = file.suffix().toLower();
        // A name that holds a line break could add lines of its own to the report.
        const bool plain = std::none_of(name.cbegin(), name.cend(), [](QChar c) { return c.isNonCharacter() || c.category() == QChar::Other_Control; });
        if (plain && file.completeBaseName() == base && (suffix == u"srt" || suffix == u"ass"))
            names << name;
    }
    return names;
}

// Goes by the codec alone, so true means only that interlacing is possible, not that it is there.
bool mayBeInterlaced(const QString &codec)
{
    return codec == u"mpeg2video" || codec == u"h264" || codec == u"dvvideo" || codec == u"mpeg1video";
}

QString fieldOrderFromCounts(qint64 topFirst, qint64 bottomFirst, qint64 progressive)
{
    // A tie counts as progressive, and so does having no counted frames at all: 10 and 5 against
    // 15 is progressive, 10 and 6 is not.
    if (topFirst + bottomFirst <= progressive)
        return u"progressive"_s;
    return topFirst >= bottomFirst ? u"tt"_s : u"bb"_s;
}

// An empty result means the source is accepted. The first test that fails names the reason, so the
// order matters: the codec tests rely on a stream being there. An empty audio codec matters only
// without video.
QString rejectionFor(const SourceInfo &info)
{
    if (!info.hasVideo() && !info.hasAudio())
        return u"Error: Unsupported file: it holds no video or audio"_s;
    if (info.hasVideo() && (info.videoCodec.isEmpty() || info.width <= 0 || info.height <= 0))
        return u"Error: Unsupported video codec '%1'"_s.arg(info.videoCodec);
    if (!info.hasVideo() && info.audioCodec.isEmpty())
        return u"Error: Unsupported audio codec"_s;
    if (info.durationSeconds < 0)
        return u"Error: Unable to tell the length of the file"_s;
    return {};
}

} // namespace vidmill
