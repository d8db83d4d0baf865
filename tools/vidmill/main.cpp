// vidmill: the encoder program of Qeromux. It reads the ffmpeg-style command lines the
// app writes, reports sources, converts and takes still pictures by driving ffmpeg.

#include "tools/vidmill/encoder.h"
#include "tools/vidmill/job.h"
#include "tools/vidmill/options.h"
#include "tools/vidmill/output.h"
#include "tools/vidmill/sourcecache.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

int signalPipe[2] = {-1, -1};

// A signal handler may call little more than write, so it just puts the signal number into the
// pipe; the event loop reads it and stops the job from ordinary code. SIGTERM, for one, arrives as
// byte 15.
void onStopSignal(int number)
{
    const char byte = char(number);
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

void catchStopSignals()
{
    // Close-on-exec keeps the pipe out of ffmpeg, and non-blocking keeps the handler from hanging
    // on a full pipe.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(number, &action, nullptr);
    // A reader that went away must not end the conversion half way.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, nullptr);
}

} // namespace

// Returns 2 when the command line is refused before a job exists; afterwards the exit code is the
// one the job's finished signal carries.
int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    if (arguments.isEmpty() || arguments.constFirst() != QLatin1StringView(QEROMUX_TOOL_MARKER)) {
        vidmill::writeLine(u"Error: vidmill is part of Qeromux and runs only when Qeromux starts it"_s);
        return 2;
    }
    arguments.removeFirst();

    const vidmill::ParseResult parsed = vidmill::parseArguments(arguments);
    if (!parsed.ok()) {
        vidmill::writeLine(parsed.error);
        return 2;
    }

    catchStopSignals();
    // Qt sees just the program name, so it takes none of vidmill's own arguments for its options.
    // The variable must outlive the application object, which keeps a reference to it.
    int appArgc = 1;
    QCoreApplication app(appArgc, argv);

    const QString readerModule = qeromux::platform::joinPath(qeromux::platform::executableDir(),
                                                             QLatin1StringView(vidmill::readerModuleInProgramFolder));
    vidmill::SourceCache cache(qeromux::platform::sourceReadingsDir());
    cache.setPending(qEnvironmentVariable(qeromux::platform::pendingReadingsVariable));
    const vidmill::SourceReader reader = vidmill::cachedReader(
        cache, [readerModule](const QString &path, const vidmill::WantsDataEnd &wantsDataEnd) {
            return vidmill::readWithModule(readerModule, path, wantsDataEnd);
        });
    vidmill::Job job(parsed.request, vidmill::findTools(), reader, std::make_unique<vidmill::FfmpegEncoder>(),
                     &vidmill::writeLine);
    // Queued, so the code that emits finished returns before exit is called.
    QObject::connect(&job, &vidmill::Job::finished, &app, &QCoreApplication::exit,
                     Qt::QueuedConnection);

    QSocketNotifier stopNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopNotifier, &QSocketNotifier::activated, &job, [&job] {
        char byte = 0;
        [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
        job.stop(u"stopped by signal %1"_s.arg(int(byte)));
    });

    // Posted rather than called, so the job starts inside the event loop: exit has no effect
    // before exec runs.
    QTimer::singleShot(0, &job, &vidmill::Job::start);
    return app.exec();
}
