#include "app/commandline.h"

#include "platform/heldnames.h"

#include <QByteArray>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

namespace qeromux {

namespace {

// Options the toolkit takes itself (with one dash or two), so a session manager's
// "-session" or a user's "-platform xcb" keeps working.
const QStringList toolkitOptionsWithValue{u"platform"_s, u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s,
                                          u"qwindowgeometry"_s, u"geometry"_s, u"qwindowtitle"_s, u"title"_s,
                                          u"qwindowicon"_s, u"icon"_s, u"session"_s, u"display"_s, u"name"_s,
                                          u"style"_s, u"stylesheet"_s};
const QStringList toolkitFlags{u"reverse"_s, u"widgetcount"_s, u"nograb"_s, u"dograb"_s, u"sync"_s};

QString usage()
{
    return u"Usage: qeromux [OPTION]... [FILE]...\n"
           "Convert videos for the iPod, iPod nano, iPod touch and iPhone.\n"
           "\n"
           "Each FILE (a path or a file:// URL) is added to the job list as if it were\n"
           "dropped on it, in the order given. When Qeromux runs already, this start\n"
           "hands its files to the running copy, brings that window to the front and ends.\n"
           "\n"
           "  -h, --help     show this help and exit\n"
           "      --version  show the version and exit\n"
           "      --         take every argument after it as a file\n"
           "\n"
           "Converted files go to the destination folder shown in the window, ~/QERO\n"
           "unless another is chosen. See qeromux(1).\n"_s;
}

// The folder the program was started in, as the system names it.
QByteArray startFolderBytes()
{
    QByteArray folder(4096, '\0');
    return ::getcwd(folder.data(), size_t(folder.size())) ? QByteArray(folder.constData()) : QByteArray();
}

// An argument as text. A file whose path Qt cannot hold as text (bytes that are not
// UTF-8 in its name or in the folder it is named from) is given as a stand-in that
// reaches it; an option is a plain word.
QString argumentText(const QByteArray &argument)
{
    const QString text = QString::fromLocal8Bit(argument);
    if (argument.startsWith('-'))
        return text;
    const QByteArray folder = argument.startsWith('/') ? QByteArray() : startFolderBytes();
    const QByteArray path = argument.startsWith('/') ? argument : folder + '/' + argument;
    if ((!argument.startsWith('/') && folder.isEmpty()) || platform::holdsAsText(path))
        return text;
    const QString standIn = platform::heldPath(path, platform::standInFolder());
    return standIn.isEmpty() ? text : standIn;
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    // An answer instead of a start: the files named are of no concern then.
    const auto answer = [](CommandLine::Action action, const QString &text, int exitCode) {
        return CommandLine{action, {}, text, exitCode};
    };
    CommandLine line;
    bool onlyFiles = false;
    QString refused;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (onlyFiles || argument.size() < 2 || !argument.startsWith(u'-')) {
            line.files << argument;
            continue;
        }
        if (argument == "--"_L1) {
            onlyFiles = true;
            continue;
        }
        if (argument == "-h"_L1 || argument == "--help"_L1)
            return answer(CommandLine::Action::Help, usage(), 0);
        if (argument == "--version"_L1)
            return answer(CommandLine::Action::Version, u"qeromux " QEROMUX_VERSION "\n" QEROMUX_LEGAL_LINE "\n"_s, 0);
        const QString name = argument.mid(argument.startsWith("--"_L1) ? 2 : 1);
        const QString bare = name.section(u'=', 0, 0);
        if (toolkitFlags.contains(name) || (name.contains(u'=') && toolkitOptionsWithValue.contains(bare)))
            continue;
        if (toolkitOptionsWithValue.contains(name) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        // A help or version option further on still wins.
        if (refused.isEmpty())
            refused = argument;
    }
    if (!refused.isEmpty())
        return answer(CommandLine::Action::Refuse, u"qeromux: unknown option '%1' (see qeromux --help)\n"_s.arg(refused), 2);
    return line;
}

QStringList commandLineArguments(int argc, const char *const *argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << argumentText(argv[i]);
    return arguments;
}

std::optional<int> answerWithoutWindow(const CommandLine &commandLine)
{
    const auto print = [](const QString &text, std::FILE *stream) {
        std::fputs(text.toLocal8Bit().constData(), stream);
        std::fflush(stream);
    };
    switch (commandLine.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        print(commandLine.text, stdout);
        return commandLine.exitCode;
    case CommandLine::Action::Refuse:
        print(commandLine.text, stderr);
        return commandLine.exitCode;
    case CommandLine::Action::Start:
        break;
    }
    // The toolkit would abort with a core dump; a chosen platform (offscreen, a
    // Wayland or X11 one) is the toolkit's to judge.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        print(u"qeromux: no display to open a window on (DISPLAY is not set)\n"_s, stderr);
        return 1;
    }
    return std::nullopt;
}

} // namespace qeromux
