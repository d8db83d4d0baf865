#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qeromux {

// What one start's command line asks for: a start with files to open, or an
// answer on the terminal (the usage, the version, a refused option) that needs
// no window and no display.
struct CommandLine
{
    enum class Action { Start, Help, Version, Refuse };
    Action action = Action::Start;
    // A start's file arguments in the order given; Qt's own options are left out.
    QStringList files;
    // Help and version: the text for standard output; refuse: the line for standard error.
    QString text;
    // The exit code of an answer: 0 for help and version, 2 for a refused option.
    int exitCode = 0;
};

// arguments come without the program's name. "-h"/"--help" and "--version" win
// wherever they stand; any other argument that starts with "-" is refused unless
// it is one of Qt's options (with its value where it takes one); after "--" every
// argument is a file.
CommandLine parseCommandLine(const QStringList &arguments);

// The command line as the system handed it over, without the program's name; a
// file whose path is no UTF-8 comes as a stand-in that reaches it (platform/heldnames.h).
QStringList commandLineArguments(int argc, const char *const *argv);

// Prints the answer of a command line that asks for no window and returns its exit
// code. A start without any display to open a window on is answered too (one line,
// exit 1) rather than left to the toolkit, which aborts. Nothing for a start.
std::optional<int> answerWithoutWindow(const CommandLine &commandLine);

} // namespace qeromux
