/*
 * Turns a word list into a checked Request with a mode, or into one error line. parseArguments
 * walks the words once: the name table recognises an option, the word after it may become its
 * value, and a switch hands that value to a small parser that refuses bad syntax or range. The
 * first refusal ends the run through the words. Rules that involve several options, and the choice
 * of mode, wait until the loop is over, because options may come in any order and a later one
 * replaces an earlier one.
 */
#include "tools/vidmill/options.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <array>

using namespace Qt::StringLiterals;

namespace vidmill {

namespace {

// A new option needs an enumerator here, a row in the table below and a case in the switch of
// parseArguments.
enum class Opt {
    Overwrite, Input, Start, Length, VideoCodec, AudioCodec, VideoRate, AudioRate, FrameRate,
    Channels, SampleRate, QScale, Threads, Size, PadTop, PadBottom, PadLeft, PadRight,
    CropTop, CropBottom, CropLeft, CropRight, Aspect, Volume, Format, CropDetect,
    Fit, MaxRate, FrameRateCeiling, AudioTrack, SubtitleTrack, SubtitleFile,
};

struct OptionName
{
    // A view onto a string literal, which lives as long as the program, so the table can be
    // constexpr and owns no text.
    QLatin1StringView name;
    Opt opt;
};

constexpr std::array options{
    OptionName{"-y"_L1, Opt::Overwrite},      OptionName{"-i"_L1, Opt::Input},
    OptionName{"-ss"_L1, Opt::Start},         OptionName{"-t"_L1, Opt::Length},
    OptionName{"-vcodec"_L1, Opt::VideoCodec}, OptionName{"-acodec"_L1, Opt::AudioCodec},
    OptionName{"-b"_L1, Opt::VideoRate},      OptionName{"-ab"_L1, Opt::AudioRate},
    OptionName{"-r"_L1, Opt::FrameRate},      OptionName{"-ac"_L1, Opt::Channels},
    OptionName{"-ar"_L1, Opt::SampleRate},    OptionName{"-qscale"_L1, Opt::QScale},
    OptionName{"-threads"_L1, Opt::Threads},  OptionName{"-s"_L1, Opt::Size},
    OptionName{"-padtop"_L1, Opt::PadTop},    OptionName{"-padbottom"_L1, Opt::PadBottom},
    OptionName{"-padleft"_L1, Opt::PadLeft},  OptionName{"-padright"_L1, Opt::PadRight},
    OptionName{"-croptop"_L1, Opt::CropTop},  OptionName{"-cropbottom"_L1, Opt::CropBottom},
    OptionName{"-cropleft"_L1, Opt::CropLeft}, OptionName{"-cropright"_L1, Opt::CropRight},
    OptionName{"-aspect"_L1, Opt::Aspect},    OptionName{"-vol"_L1, Opt::Volume},
    OptionName{"-f"_L1, Opt::Format},         OptionName{"-cropdetect"_L1, Opt::CropDetect},
    OptionName{"-fit"_L1, Opt::Fit},          OptionName{"-maxrate"_L1, Opt::MaxRate},
    OptionName{"-fpsmax"_L1, Opt::FrameRateCeiling}, OptionName{"-atrack"_L1, Opt::AudioTrack},
    OptionName{"-strack"_L1, Opt::SubtitleTrack}, OptionName{"-subfile"_L1, Opt::SubtitleFile},
};

// Compares whole words and case, so "-s", "-ss" and "-strack" cannot be confused and the order of
// the table does not matter.
std::optional<Opt> optionFor(const QString &word)
{
    for (const OptionName &o : options) {
        if (word == o.name)
            return o.opt;
    }
    return std::nullopt;
}

// A word that starts with "-" and is not a number is the next option: the app writes an
// empty field as nothing at all, so "-vcodec" may be followed directly by "-b".
bool looksLikeOption(const QString &word)
{
    // A lone "-" is too short to be an option and passes as an ordinary word.
    if (word.size() < 2 || !word.startsWith(u'-'))
        return false;
    // "-5" counts as a value, so "-ss -5" is reported as an incorrect value for -ss and not as an
    // unknown option.
    bool number = false;
    word.toDouble(&number);
    return !number;
}

std::optional<int> parseCount(const QString &text, int lowest, int highest)
{
    // At most nine digits, so the largest match, 999999999, fits an int and toInt cannot overflow.
    // Signs, blanks and the empty string do not match; callers that allow an empty field must
    // handle it first.
    static const QRegularExpression digits(u"^[0-9]{1,9}$"_s);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    const int value = text.toInt();
    if (value < lowest || value > highest)
        return std::nullopt;
    return value;
}

QString incorrect(const QString &option, const QString &value)
{
    // Both texts go into one arg call, which replaces the markers in a single pass. With chained
    // calls, a "%2" typed inside the value would be replaced too.
    return u"Error: Incorrect value '%1' for %2"_s.arg(value, option);
}

} // namespace

// True only for options that change the picture's geometry; codec, rate, frame rate and subtitle
// options do not count. A pad or crop of 0 is the same as none.
bool Request::hasVideoOptions() const
{
    return size || fitBox || aspect || padTop || padBottom || padLeft || padRight || cropTop || cropBottom
        || cropLeft || cropRight;
}

std::optional<qint64> parseTimeText(const QString &text)
{
    // The first group takes the leading number whenever there is a colon. "1:02:03" fills groups
    // 1, 2 and 3, but "1:30" fills only 1 and 3, so group 1 means hours or minutes depending on
    // whether group 2 took part.
    static const QRegularExpression form(
        u"^(?:([0-9]{1,5}):)?(?:([0-9]{1,2}):)?([0-9]{1,6})(?:\\.([0-9]{1,6}))?$"_s);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    qint64 hours = 0;
    qint64 minutes = 0;
    if (m.hasCaptured(2)) {
        hours = m.captured(1).toLongLong();
        minutes = m.captured(2).toLongLong();
    } else if (m.hasCaptured(1)) {
        minutes = m.captured(1).toLongLong();
    }
    const qint64 seconds = m.captured(3).toLongLong();
    // Padding and cutting to three digits gives milliseconds without floating point: "5" becomes
    // "500", "123456" becomes "123", and a missing fraction becomes "000". Digits beyond the third
    // are dropped, not rounded.
    QString fraction = m.captured(4);
    fraction = (fraction + u"000"_s).left(3);
    // "1:30.5" gives ((0 * 60 + 1) * 60 + 30) * 1000 + 500 = 90500. Five-digit hours exceed 32
    // bits here, hence qint64.
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction.toLongLong();
}

std::optional<int> parseKbits(const QString &text)
{
    // Only one suffix letter is removed, so "768kk" and a bare "k" fail in parseCount, as does a
    // rate of 0.
    QString number = text;
    if (number.endsWith(u'k') || number.endsWith(u'K'))
        number.chop(1);
    return parseCount(number, 1, 100000);
}

std::optional<QSize> parseFrameSize(const QString &text)
{
    static const QRegularExpression form(u"^([0-9]{1,5})[*x]([0-9]{1,5})$"_s);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QSize size(m.captured(1).toInt(), m.captured(2).toInt());
    if (size.width() < 2 || size.height() < 2 || size.width() > 8192 || size.height() > 8192)
        return std::nullopt;
    return size;
}

ParseResult parseArguments(const QStringList &arguments)
{
    ParseResult result;
    Request &r = result.request;
    QString format;
    bool sawInput = false;
    bool detectBorders = false;
    QStringList outputs;

    // Returns a copy of the result with whatever fields were filled so far, so the request means
    // something only when ok() is true.
    auto fail = [&result](const QString &error) {
        result.error = error;
        return result;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The reference stays on the option's name after i has moved on to its value, so the error
        // message below can name both.
        const QString &word = arguments.at(i);
        if (word.isEmpty())
            continue; // an empty field of the app's command line
        const std::optional<Opt> opt = optionFor(word);
        if (!opt) {
            if (looksLikeOption(word))
                return fail(u"Error: Unknown option '%1'"_s.arg(word));
            // A plain word lands here only when it does not directly follow an option that takes a
            // value; otherwise it is consumed as that value.
            outputs << word;
            continue;
        }
        if (*opt == Opt::Overwrite)
            continue; // vidmill always replaces its output; repeats are harmless
        if (*opt == Opt::CropDetect) {
            detectBorders = true;
            continue;
        }

        // Stays empty when the next word is an option or the list ends, and i then does not move.
        // An empty next word is consumed as the value. Either way the option counts as given
        // without a value, which the cases below mostly treat as a return to the default.
        QString value;
        if (i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1)))
            value = arguments.at(++i);

        auto checkedInt = [&](int lowest, int highest, int *target) {
            if (value.isEmpty()) {
                *target = 0;
                return true;
            }
            const std::optional<int> n = parseCount(value, lowest, highest);
            if (!n)
                return false;
            *target = *n;
            return true;
        };
        // Unlike checkedInt, keeps "not given" apart from 0, which matters where 0 is a valid
        // choice, as for threads and stream indexes.
        auto checkedOptional = [&](int lowest, int highest, std::optional<int> *target) {
            if (value.isEmpty()) {
                target->reset();
                return true;
            }
            *target = parseCount(value, lowest, highest);
            return target->has_value();
        };

        bool good = true;
        switch (*opt) {
        // Both were dealt with before the switch; they are listed so that it names every
        // enumerator and needs no default.
        case Opt::Overwrite:
        case Opt::CropDetect:
            break;
        case Opt::Input:
            if (value.isEmpty())
                return fail(u"Error: no file given after -i"_s);
            r.input = value;
            sawInput = true;
            break;
        case Opt::Start:
        case Opt::Length: {
            std::optional<qint64> ms;
            if (!value.isEmpty()) {
                ms = parseTimeText(value);
                good = ms.has_value();
            }
            (*opt == Opt::Start ? r.startMs : r.lengthMs) = ms;
            break;
        }
        case Opt::VideoCodec:
            r.videoCodec = value;
            break;
        case Opt::AudioCodec:
            r.audioCodec = value;
            break;
        case Opt::VideoRate:
        case Opt::AudioRate:
        case Opt::MaxRate: {
            std::optional<int> kbits;
            if (!value.isEmpty()) {
                kbits = parseKbits(value);
                good = kbits.has_value();
            }
            (*opt == Opt::VideoRate ? r.videoKbits : *opt == Opt::AudioRate ? r.audioKbits : r.maxKbits) = kbits;
            break;
        }
        case Opt::FrameRate:
        case Opt::FrameRateCeiling: {
            static const QRegularExpression rate(u"^[0-9]{1,3}(\\.[0-9]{1,3})?$"_s);
            // The rate stays text, so "23.976" is passed on exactly as written. The pattern alone
            // would accept "0.5", which the lower bound of 1 refuses; fractions such as
            // "30000/1001" do not match.
            good = value.isEmpty() || (rate.match(value).hasMatch() && value.toDouble() >= 1.0);
            (*opt == Opt::FrameRate ? r.frameRate : r.frameRateCeiling) = value;
            break;
        }
        case Opt::Channels:
            good = checkedOptional(1, 8, &r.channels);
            break;
        case Opt::SampleRate:
            good = checkedOptional(1000, 192000, &r.sampleRate);
            break;
        case Opt::QScale:
            good = checkedOptional(1, 31, &r.qscale);
            break;
        case Opt::Threads:
            good = checkedOptional(0, 64, &r.threads);
            break;
        case Opt::Size:
        case Opt::Fit: {
            std::optional<QSize> &target = *opt == Opt::Size ? r.size : r.fitBox;
            target.reset();
            if (!value.isEmpty()) {
                target = parseFrameSize(value);
                good = target.has_value();
            }
            break;
        }
        case Opt::Aspect: {
            static const QRegularExpression ratio(u"^([0-9]{1,5}):([0-9]{1,5})$"_s);
            const QRegularExpressionMatch m = ratio.match(value);
            if (value.isEmpty()) {
                r.aspect.reset();
            } else if (m.hasMatch() && m.captured(1).toInt() > 0 && m.captured(2).toInt() > 0) {
                // QSize only carries the two terms of the ratio here, not pixels: "16:9" is stored
                // as 16 by 9. Zero terms were refused above.
                r.aspect = QSize(m.captured(1).toInt(), m.captured(2).toInt());
            } else {
                good = false;
            }
            break;
        }
        case Opt::PadTop: good = checkedInt(0, 4096, &r.padTop); break;
        case Opt::PadBottom: good = checkedInt(0, 4096, &r.padBottom); break;
        case Opt::PadLeft: good = checkedInt(0, 4096, &r.padLeft); break;
        case Opt::PadRight: good = checkedInt(0, 4096, &r.padRight); break;
        case Opt::CropTop: good = checkedInt(0, 8192, &r.cropTop); break;
        case Opt::CropBottom: good = checkedInt(0, 8192, &r.cropBottom); break;
        case Opt::CropLeft: good = checkedInt(0, 8192, &r.cropLeft); break;
        case Opt::CropRight: good = checkedInt(0, 8192, &r.cropRight); break;
        case Opt::Volume:
            // Handled apart because checkedInt turns an empty value into 0, which would mean
            // silence instead of unchanged volume.
            if (value.isEmpty()) {
                r.volumePercent = 100;
            } else {
                good = checkedInt(0, 400, &r.volumePercent);
            }
            break;
        case Opt::Format:
            format = value;
            break;
        case Opt::AudioTrack:
            good = checkedOptional(0, 65535, &r.audioTrack);
            break;
        case Opt::SubtitleTrack:
            good = checkedOptional(0, 65535, &r.subtitleTrack);
            break;
        case Opt::SubtitleFile: {
            // Only the last suffix is looked at, in any case, so "film.en.SRT" is accepted.
            // Whether the file exists is not checked here.
            const QString suffix = QFileInfo(value).suffix().toLower();
            good = value.isEmpty() || suffix == u"srt" || suffix == u"ass";
            r.subtitleFile = value;
            break;
        }
        }
        if (!good)
            return fail(incorrect(word, value));
    }

    // Tests whether a track was given, not its number, so stream index 0 conflicts with a file as
    // well.
    if (r.subtitleTrack && !r.subtitleFile.isEmpty())
        return fail(u"Error: Unable to burn in two subtitles: -strack and -subfile are both given"_s);
    if (!sawInput)
        return fail(u"Error: no file given: -i is missing"_s);
    if (outputs.size() > 1)
        return fail(u"Error: Unable to write more than one output (\"%1\" and \"%2\")"_s.arg(
            outputs.at(0), outputs.at(1)));
    if (!outputs.isEmpty())
        r.output = outputs.constFirst();

    // The order of these branches matters. A snapshot's "-t 0.0001" parses to 0 ms, so without -ss
    // it would pass for the short probe further down if the format were not looked at first.
    if (detectBorders) {
        if (!r.output.isEmpty() || !format.isEmpty())
            return fail(u"Error: -cropdetect writes no file"_s);
        r.mode = Mode::Borders;
    } else if (!format.isEmpty()) {
        if (format != u"image2")
            return fail(u"Error: Unknown output format '%1'"_s.arg(format));
        if (r.output.isEmpty())
            return fail(u"Error: no file given for the picture"_s);
        r.mode = Mode::Snapshot;
    } else if (r.output.isEmpty()) {
        r.mode = Mode::Probe;
    } else if (!r.startMs && r.lengthMs && *r.lengthMs < 500) {
        // The app's probe converts a thousandth of a second into a scratch file; the report
        // is all it needs, so nothing is converted.
        r.mode = Mode::Probe;
    } else {
        // A short length still converts when a start is given, and so does a length of exactly 500
        // ms; "-t 0.001" alone is 1 ms and was taken as a probe above.
        r.mode = Mode::Convert;
    }
    return result;
}

} // namespace vidmill
