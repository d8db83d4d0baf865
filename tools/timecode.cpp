/*
 * Converts between clock texts and whole seconds. Reading cuts the text into fixed positions and
 * passes each field to strToInt, whose ConvertError goes through to the caller. The two writers
 * share no state and differ in padding: one always gives two-digit hours, the other drops what a
 * short wait does not need.
 */
#include "tools/timecode.h"

#include "tools/converterror.h"

#include <limits>

namespace qeromux {

int strToInt(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // Only leading spaces, one sign and a "$" or "0x" prefix are skipped; "5 " or a bare "-"
    // fails.
    const QString digits = text.mid(i);
    bool ok = !digits.isEmpty();
    for (const QChar c : digits) {
        const bool isDigit = base == 10 ? (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
                                        : (c.isDigit() || (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')));
        if (!isDigit || c.unicode() > 127) {
            ok = false;
            break;
        }
    }
    // Parsed in 64 bits so that -2147483648 survives the negation below; a longer overflow clears
    // ok.
    qint64 value = ok ? digits.toLongLong(&ok, base) : 0;
    if (negative)
        value = -value;
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw ConvertError::notAnInteger(text);
    return static_cast<int>(value);
}

int timeTextToSeconds(const QString &text)
{
    if (text.isEmpty())
        return 0;
    // Fields by position; a text shorter than eight characters gives short fields.
    const int hours = strToInt(text.mid(0, 2));
    // The separators at positions 2 and 5 are never looked at, and fields have no upper limit:
    // "00:90:00" gives 5400. "01:30" throws, as its seconds field is empty.
    const int minutes = strToInt(text.mid(3, 2));
    const int seconds = strToInt(text.mid(6, 2));
    return hours * 3600 + minutes * 60 + seconds;
}

QString secondsToTimeText(int seconds)
{
    const auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    return two(seconds / 3600) + QLatin1Char(':') + two((seconds / 60) % 60) + QLatin1Char(':') + two(seconds % 60);
}

QString timeLeftText(qint64 seconds)
{
    seconds = qMax(qint64(0), seconds);
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString minutes = QString::number(seconds / 60 % 60) + QLatin1Char(':') + two(seconds % 60);
    if (seconds < 3600)
        return minutes;
    // The minutes were written unpadded, so below ten they need a zero after the hours: 3723 gives
    // "1:" + "0" + "2:03".
    return QString::number(seconds / 3600) + QLatin1Char(':') + (seconds / 60 % 60 < 10 ? QStringLiteral("0") : QString()) + minutes;
}

} // namespace qeromux
