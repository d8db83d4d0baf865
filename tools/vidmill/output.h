#pragma once

#include <QString>

namespace vidmill {

// Writes one line to standard output with a single write, so that the app, which polls
// the pipe, never receives half a line.
void writeLine(const QString &line);

// True when the text holds a word of the app's rejection or error lists. Lines that
// report success are checked with this before they are printed.
bool holdsAlarmWord(const QString &text);

} // namespace vidmill
