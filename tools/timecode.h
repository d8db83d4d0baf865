#pragma once

#include <QString>

namespace qeromux {

// "hh:mm:ss" (only the first eight characters are read) to whole seconds.
// An empty text is 0. A field that is not a number throws ConvertError.
int timeTextToSeconds(const QString &text);

// Whole seconds to "hh:mm:ss"; hours keep growing past 99 rather than wrap.
QString secondsToTimeText(int seconds);

// A time still to wait, as the window shows it: "0:32", "12:05", "1:02:03".
QString timeLeftText(qint64 seconds);

} // namespace qeromux
