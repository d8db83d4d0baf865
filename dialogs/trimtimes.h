#pragma once

#include <QString>

namespace qeromux {

// The trim dialog reads its fields as times of day (hours 0 to 23, minutes and
// seconds 0 to 59) and writes them "HH:MM:SS".

// Seconds since midnight of "H:M:S" or "H:M"; throws ConvertError "'%s' is not a
// valid time" for anything else.
int timeOfDaySeconds(const QString &text);

// "HH:MM:SS" of a time of day; throws ConvertError for a time outside one day (a sum
// past 23:59:59 is reported rather than wrapped around midnight).
QString timeOfDayText(int seconds);

// The tens of minutes (character 4) and of seconds (character 7) above 5 become 0.
QString withValidTens(const QString &text);

// Whether a change of one of the two fields stands: the end not before the start
// and the edited field's time not past the source's length.
bool trimChangeAccepted(int startSeconds, int endSeconds, int durationSeconds, bool editedStart);

} // namespace qeromux
