/*
 * Converts between time texts and seconds for the trim fields and judges whether a changed pair of
 * times may stand.
 */
#include "dialogs/trimtimes.h"

#include "tools/converterror.h"
#include "tools/sourcelength.h"

#include <QStringList>

namespace qeromux {

namespace {

ConvertError notATime(const QString &text)
{
    return ConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
}

} // namespace

int timeOfDaySeconds(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        throw notATime(text);
    const int limits[3] = {23, 59, 59};
    int seconds = 0;
    // A missing third part counts as 0 seconds: "1:30" gives (1 * 60 + 30) * 60 + 0 = 5400.
    for (int i = 0; i < 3; ++i) {
        int value = 0;
        if (i < parts.size()) {
            const QString &part = parts.at(i);
            bool ok = !part.isEmpty() && part.size() <= 2;
            for (const QChar c : part)
                ok = ok && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            // Signs, inner blanks and empty parts become -1, which the range test below refuses.
            value = ok ? part.toInt() : -1;
            if (value < 0 || value > limits[i])
                throw notATime(text);
        }
        seconds = seconds * 60 + value;
    }
    return seconds;
}

QString timeOfDayText(int seconds)
{
    if (seconds < 0 || seconds >= sourcelength::longestSeconds)
        throw ConvertError(QStringLiteral("%1 seconds lie beyond the times of one day (23:59:59)").arg(seconds));
    // 3725 gives 01:02:05.
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// "00:75:80" becomes "00:05:00"; a text too short to have one of these characters is left alone
// there.
QString withValidTens(const QString &text)
{
    QString fixed = text;
    for (const qsizetype at : {3, 6}) {
        if (fixed.size() > at && fixed.at(at) > QLatin1Char('5'))
            fixed[at] = QLatin1Char('0');
    }
    return fixed;
}

bool trimChangeAccepted(int startSeconds, int endSeconds, int durationSeconds, bool editedStart)
{
    // Equal times pass, giving a length of zero. With a duration of 60, start 10 and end 70 pass
    // as a change of the start but not of the end.
    return endSeconds >= startSeconds && durationSeconds >= (editedStart ? startSeconds : endSeconds);
}

} // namespace qeromux
