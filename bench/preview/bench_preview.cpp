// Measures the preview player as the converter uses it:
//  - time from starting the process to findTopLevelWindow() returning its window,
//  - resident memory (VmRSS) and CPU share after a few seconds of playing a 640 x 360 clip,
//  - time from the Q key to the end of the process.
// Usage: bench_preview [runs] [--wm]   (the program folder is taken from the build)

#include "platform/x11windows.h"
#include "tests/preview/testdisplay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

using namespace qeromux::platform;

namespace {

// The field is given with its colon. For "VmRSS:   41236 kB" the name is cut off, the rest trimmed
// and split at the space, which leaves 41236. A process that is gone or a field that isn't listed
// gives -1.
long statusKb(qint64 pid, const char *field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// utime + stime of a process, in clock ticks.
long cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Counting starts behind the last ')' because the program name before it may hold spaces; from
    // there utime and stime are at 11 and 12.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLong() + fields.value(12).toLong();
}

double median(std::vector<double> values)
{
    // With an even count this picks the upper middle value, and with none it returns 0, so the
    // summary can be printed even when no run succeeded.
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 5;
    bool withWindowManager = false;
    // Any argument other than --wm is taken as the run count, the last one winning; one that isn't
    // a number gives a single run.
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--wm") == 0)
            withWindowManager = true;
        else
            runs = std::max(1, atoi(argv[i]));
    }
    TestDisplay display;
    std::string error;
    if (!display.start(withWindowManager, error)) {
        std::fprintf(stderr, "no X server: %s\n", error.c_str());
        return 1;
    }
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("source640.mp4"));
    QProcess ffmpeg;
    // Picture and tone come from ffmpeg's own generators, so no sample file is needed. Thirty
    // seconds leave ample room for the roughly four seconds each run plays.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc2=size=640x360:rate=25:duration=30"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:duration=30"), QStringLiteral("-c:v"), QStringLiteral("mpeg4"),
                  QStringLiteral("-q:v"), QStringLiteral("4"), QStringLiteral("-c:a"), QStringLiteral("aac"),
                  QStringLiteral("-shortest"), clip});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    const QString player = QStringLiteral(QEROMUX_BENCH_APP_DIR "/preview");
    std::vector<double> findMs, rssKb, hwmKb, cpuShare, quitMs;
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        QElapsedTimer clock;
        // Started before the process, so the time to launch it is part of the window figure.
        clock.start();
        process.start(player, {QStringLiteral(QEROMUX_TOOL_MARKER), QStringLiteral("-ss"), QStringLiteral("2"),
                               QStringLiteral("-x"), QStringLiteral("320"), QStringLiteral("-y"),
                               QStringLiteral("240"), clip});
        if (!process.waitForStarted(5000))
            return 1;
        // The process id is valid only once the start has been confirmed, which is why the wait
        // above comes first.
        const NativeWindow window = findTopLevelWindow(QStringLiteral("Preview"), process.processId(), 41);
        const double found = double(clock.nsecsElapsed()) / 1e6;
        if (!window) {
            std::fprintf(stderr, "run %d: window not found\n", run + 1);
            // The player is ended and waited for before the next run starts. Skipping the rest
            // keeps the five lists equally long, so findMs.size() is the number of runs that
            // count.
            process.kill();
            process.waitForFinished();
            continue;
        }
        findMs.push_back(found);

        // Lets the start-up work pass, so that the CPU share covers steady playing.
        QThread::msleep(1000);
        const long ticksBefore = cpuTicks(process.processId());
        QElapsedTimer playing;
        playing.start();
        QThread::msleep(3000);
        const long ticksAfter = cpuTicks(process.processId());
        // Uses the time measured, since a sleep may last longer than asked: 45 ticks at 100 per
        // second over 3 s are 15 %. A player busy on several cores can exceed 100 %.
        cpuShare.push_back(100.0 * double(ticksAfter - ticksBefore) / double(ticksPerSecond)
                           / (double(playing.elapsed()) / 1000.0));
        // Both memory figures must be read while the player runs, so before the key is sent.
        rssKb.push_back(double(statusKb(process.processId(), "VmRSS:")));
        hwmKb.push_back(double(statusKb(process.processId(), "VmHWM:")));

        QElapsedTimer quitting;
        quitting.start();
        sendKey(window, 'Q');
        // The wait ends after 5 s at the latest, which also bounds the quit figure. A player still
        // running then is killed when process goes out of scope at the end of the run.
        process.waitForFinished(5000);
        quitMs.push_back(double(quitting.nsecsElapsed()) / 1e6);
        std::printf("run %d: window found after %.0f ms, VmRSS %.0f kB (peak %.0f kB), CPU %.0f %%, quit in %.0f ms\n",
                    run + 1, found, rssKb.back(), hwmKb.back(), cpuShare.back(), quitMs.back());
    }
    std::printf("median over %zu runs (%s): window found %.0f ms, VmRSS %.1f MB, peak %.1f MB, CPU %.0f %% of a core, "
                "quit %.0f ms\n",
                findMs.size(), withWindowManager ? "openbox" : "no window manager", median(findMs),
                median(rssKb) / 1024.0, median(hwmKb) / 1024.0, median(cpuShare), median(quitMs));
    // Fails only when no run found the window; the figures themselves don't affect the exit code.
    return findMs.empty() ? 1 : 0;
}
