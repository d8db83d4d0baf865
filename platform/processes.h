#pragma once

#include <QString>
#include <QStringList>

#include <chrono>

namespace qeromux::platform {

// Splits a command line the way Windows programs do: blanks separate words,
// double quotes group, \" is a literal quote, backslashes before a quote pair up.
QStringList splitCommandLine(const QString &commandLine);

// A path or value in double quotes, written so that splitCommandLine gives it
// back unchanged: a double quote inside becomes \", backslashes before a quote
// (or before the closing quote) are doubled. Plain texts just get their quotes.
QString quoteCommandArgument(const QString &text);

// The program a command line's first word names: the program folder first, then PATH.
// Empty when nothing executable is found.
QString findProgram(const QString &name, const QString &appDir);

// Ends every process of this user that runs the program file imageName names
// in programDir (compared without regard to case, a trailing ".exe" ignored),
// whoever started it; a program of the same name elsewhere is never touched.
// Each gets SIGTERM; those still running after the grace get SIGKILL, and the
// call returns once all are gone. True when any matched; false when none did.
bool killProcessByName(const QString &imageName, const QString &programDir,
                       std::chrono::milliseconds grace = std::chrono::milliseconds(1500));

// Whether the process runs: it exists and has not ended (a zombie has).
bool processRuns(qint64 pid);

// Ends one process of this user if it still runs the program file programPath:
// SIGTERM first, so that it can tidy up, then SIGKILL when it has not ended
// after graceMs. Returns when it has ended; false when no such process ran.
bool endProgramProcess(qint64 pid, const QString &programPath, int graceMs);

// There are no privileges to enable on Linux; kept so callers read as designed.
bool enablePrivilege(const QString &privilegeName, bool enable);

} // namespace qeromux::platform
