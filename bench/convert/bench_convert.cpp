// A conversion through the app against vidmill alone on the same job: wall time,
// the app's own CPU while the job runs, and the event loop's latency meanwhile.
// Usage: bench_convert [seconds of clip] [rounds]
#include "app/mainwindow.h"
#include "bench/common/standinform.h"
#include "bench/common/runtool.h"
#include "convert/batchrun.h"
#include "convert/encodercommand.h"
#include "convert/powerguard.h"
#include "platform/processes.h"
#include "tests/common/testclips.h"
#include "tests/convert/samplejob.h"
#include "tools/timecode.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace qeromux;
using qeromux::bench::median;

namespace {

const QString appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);

// User and system time of the process so far; only the difference between two calls tells what a
// run cost.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage); // this process only, not the encoder
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Every run takes its job from here, so the app and the encoder alone do the same work and differ
// only in the output path.
TStartRecord jobFor(const QString &source, const QString &dest, int seconds)
{
    TStartRecord job = sampleJob(source, dest, secondsToTimeText(seconds));
    // Must match the size of the clip that main() makes.
    job.srcWidth = 640;
    job.srcHeight = 360;
    job.videoSize = QStringLiteral("320*240");
    job.videoBitRate = QStringLiteral("768 kbps");
    job.audioBitRate = QStringLiteral("128 kbps");
    return job;
}

struct AppRun
{
    double wallSeconds = 0;
    double cpuSeconds = 0;
    QList<double> latenciesMs;
};

// One job through a main window whose outside effects are stand-ins.
AppRun runInApp(const TStartRecord &job, bool probeLatency)
{
    // A fresh window and home folder for each run, so no run sees what an earlier one left behind.
    bench::StandInForm standIn(appDir);
    TForm1 &form = *standIn.form;
    // The row goes straight into the job list as ready, without passing through the code that adds
    // files.
    JobRow row;
    row.caption = QFileInfo(job.sourcePath).fileName();
    row.destination = QFileInfo(job.destPath).fileName();
    row.status = JobStatus::ready();
    row.record = job;
    form.jobs().append(row);
    ui(form).listview->setVisible(true);
    ui(form).startButton->setEnabled(true);
    form.show();
    // Lets the pending show and paint events run before the clock starts, so they are not charged
    // to the conversion.
    QCoreApplication::processEvents();

    AppRun result;
    QElapsedTimer clock;
    QTimer probe;
    // The default coarse timer may be off by some 5%, which would blur the small delays measured
    // here.
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    // Marks that no tick has come yet: the first one only sets the starting point, since there is
    // no gap to measure.
    qint64 last = -1;
    QObject::connect(&probe, &QTimer::timeout, &form, [&] {
        const qint64 now = clock.nsecsElapsed();
        // Latency is the gap between ticks beyond the interval of 10 ms: a gap of 12.5 ms counts
        // as 2.5, and a tick that comes early counts as 0. The 10.0 must follow the interval set
        // above.
        if (last >= 0)
            result.latenciesMs << std::max(0.0, (now - last) / 1e6 - 10.0);
        last = now;
    });
    clock.start();
    const double cpuBefore = cpuSeconds();
    if (probeLatency)
        probe.start();
    QEventLoop wait;
    // Connected before the click, so that the end of the run can't be missed.
    QObject::connect(&form.batchRun(), &BatchRun::finished, &wait, &QEventLoop::quit);
    form.startButtonClick();
    // A run that is already over when the click returns has sent its signal, and waiting for it
    // then would never end.
    if (form.batchRun().converting())
        wait.exec();
    probe.stop();
    // Read before the window closes, so that closing it is not counted.
    result.cpuSeconds = cpuSeconds() - cpuBefore;
    result.wallSeconds = clock.nsecsElapsed() / 1e9;
    if (!form.jobs().row(0).status.isDone())
        std::fprintf(stderr, "the job did not finish: %s\n", qPrintable(form.jobs().row(0).status.text()));
    form.close();
    return result;
}

// The same command line started directly, its output read as it comes.
double runAlone(TStartRecord job)
{
    const EncoderCommand command = composeEncoderCommand(job, [](const QString &path) { return QFileInfo::exists(path); });
    QProcess encoder;
    encoder.setProcessChannelMode(QProcess::MergedChannels);
    QStringList words = platform::splitCommandLine(command.commandLine);
    // The first word names the program, which is started by its path in the program folder
    // instead.
    words.removeFirst();
    QElapsedTimer clock;
    clock.start();
    encoder.start(appDir + QStringLiteral("/vidmill"), words);
    // No time limit: -1 waits as long as the encoder runs.
    encoder.waitForFinished(-1);
    encoder.readAll();
    return clock.nsecsElapsed() / 1e9;
}

} // namespace


int main(int argc, char **argv)
{
    // Qt picks its platform when QApplication is built, so this has to come first. A platform set
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 20;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("clip.flv"));
    // The clip is made once, before any clock runs, and shared by all rounds.
    if (!testclips::make(source, testclips::Kind::FlashVideo, seconds, QStringLiteral("640x360")))
        return 1;

    QList<double> alone, inApp, cpu;
    for (int i = 0; i < rounds; ++i) {
        // Alternate which goes first, so neither always meets a warmer or busier machine.
        if (i % 2 == 0)
            alone << runAlone(jobFor(source, dir.filePath(QStringLiteral("alone-%1.mp4").arg(i)), seconds));
        // The probe stays off here because its 100 ticks a second would add to the CPU time being
        // measured.
        const AppRun run = runInApp(jobFor(source, dir.filePath(QStringLiteral("app-%1.mp4").arg(i)), seconds), false);
        if (i % 2 == 1)
            alone << runAlone(jobFor(source, dir.filePath(QStringLiteral("alone-%1.mp4").arg(i)), seconds));
        inApp << run.wallSeconds;
        // Per cent of one core: 0.5 s of CPU in a run of 20 s gives 2.5.
        cpu << run.cpuSeconds / run.wallSeconds * 100.0;
    }
    // An extra run just for latency; its wall and CPU times are not used.
    AppRun probed = runInApp(jobFor(source, dir.filePath(QStringLiteral("probed.mp4")), seconds), true);
    std::sort(probed.latenciesMs.begin(), probed.latenciesMs.end());
    // Relies on the list being sorted and not empty. With 200 samples, 0.50 picks index 100, and
    // the upper limit keeps a p of 1 at index 199.
    const auto percentile = [&](double p) {
        return probed.latenciesMs.at(std::min<qsizetype>(probed.latenciesMs.size() - 1, qsizetype(p * probed.latenciesMs.size())));
    };

    std::printf("job: %d s of 640x360 FLV to 320*240 mpeg4/aac, %d rounds (medians)\n", seconds, rounds);
    std::printf("conversion: vidmill alone %.2f s, through the app %.2f s (%+.1f%%)\n", median(alone), median(inApp),
                (median(inApp) / median(alone) - 1.0) * 100.0);
    // Each ratio compares two runs made one after the other, so a slow spell of the machine tends
    // to hit both and mostly cancels out, which it does not in the ratio of medians above.
    QList<double> ratios;
    for (int i = 0; i < rounds; ++i)
        ratios << inApp.at(i) / alone.at(i);
    std::printf("paired rounds on a shared machine: the app takes %.1f%% of vidmill's time (median of per-round ratios)\n",
                median(ratios) * 100.0);
    std::printf("rounds, alone / app:");
    for (int i = 0; i < rounds; ++i)
        std::printf(" %.2f/%.2f", alone.at(i), inApp.at(i));
    std::printf("\n");
    std::printf("app's own CPU while the job runs: %.2f%% of a core (median; rounds:", median(cpu));
    for (double c : cpu)
        std::printf(" %.2f", c);
    std::printf(")\n");
    // The list is sorted, so its last value is the maximum.
    std::printf("event-loop latency while converting (%lld samples of a 10 ms timer): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                qlonglong(probed.latenciesMs.size()), percentile(0.50), percentile(0.99), probed.latenciesMs.last());
    return 0;
}

