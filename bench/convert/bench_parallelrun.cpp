// The run of a whole list through the app against plain ffmpeg on the same jobs:
//  - eight 4-s 640x360 FLV clips with the default profile: the app with its
//    encoders side by side against the same ffmpeg commands one after another
//    and two at a time;
//  - the fixed cost per job: twenty 1-s clips one at a time, through the app,
//    through vidmill alone and through plain ffmpeg;
//  - the event loop's latency (a 10 ms timer) while two encoders run.
// The ffmpeg commands are the ones vidmill runs, caught by a wrapper named in
// VIDMILL_FFMPEG during a first run that is not timed.
// Usage: bench_parallelrun [rounds] (0 rounds: the stand-in's figure alone)
#include "app/mainwindow.h"
#include "bench/common/standinform.h"
#include "bench/common/runtool.h"
#include "convert/batchrun.h"
#include "convert/encodercommand.h"
#include "convert/powerguard.h"
#include "jobs/joblistcontroller.h"
#include "platform/processes.h"
#include "tests/common/testclips.h"
#include "tests/convert/samplejob.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace qeromux;
using qeromux::bench::median;

namespace {

const QString appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);

struct ListRun
{
    double seconds = 0;
    int converted = 0;
    QList<QStringList> vidmillArguments; // the jobs' command lines, for vidmill alone
    QList<double> latenciesMs;
};

// The files dropped on a fresh main window, then the whole list converted with
// the given number of encoders at once.
ListRun runList(const QStringList &files, const QString &outDir, int encoders, bool probeLatency)
{
    bench::StandInForm standIn(appDir);
    TForm1 &form = *standIn.form;
    form.FormCreate();
    form.batchRun().setEncoderLimit([encoders] { return encoders; });
    ui(form).pathdir->setText(outDir);
    form.show();
    form.jobListController().dropFiles(files);
    while (form.jobListController().isAdding() || form.jobs().count() < files.size())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    for (int i = 0; i < form.jobs().count(); ++i) {
        form.jobs().updateRecord(i, [&outDir](TStartRecord &job) {
            job.destPath = outDir + QLatin1Char('/') + QFileInfo(job.destPath.text()).fileName();
        });
    }

    ListRun result;
    for (int i = 0; i < form.jobs().count(); ++i) {
        TStartRecord job = form.jobs().record(i); // the run composes its own from the list
        QStringList words = platform::splitCommandLine(
            composeEncoderCommand(job, [](const QString &) { return false; }).commandLine);
        words.removeFirst();
        result.vidmillArguments << words;
    }
    QElapsedTimer clock;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(10);
    qint64 last = -1;
    QObject::connect(&probe, &QTimer::timeout, &form, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (last >= 0 && form.batchRun().encoderPids().size() >= 2)
            result.latenciesMs << std::max(0.0, (now - last) / 1e6 - 10.0);
        last = now;
    });
    QEventLoop wait;
    QObject::connect(&form.batchRun(), &BatchRun::finished, &wait, &QEventLoop::quit);
    clock.start();
    if (probeLatency)
        probe.start();
    form.startButtonClick();
    if (form.batchRun().converting())
        wait.exec();
    probe.stop();
    result.seconds = clock.nsecsElapsed() / 1e9;
    result.converted = form.batchRun().tally().converted;
    form.close();
    return result;
}

// Runs the programs given, at most `atOnce` of them at a time; the wall time.
double runAll(const QString &program, const QList<QStringList> &argumentLists, int atOnce)
{
    QElapsedTimer clock;
    clock.start();
    QList<QProcess *> running;
    qsizetype next = 0;
    while (next < argumentLists.size() || !running.isEmpty()) {
        while (running.size() < atOnce && next < argumentLists.size()) {
            auto *p = new QProcess;
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(program, argumentLists.at(next++));
            running << p;
        }
        running.first()->waitForFinished(-1);
        for (qsizetype i = running.size() - 1; i >= 0; --i) {
            if (running.at(i)->state() == QProcess::NotRunning) {
                delete running.takeAt(i);
            }
        }
    }
    return clock.nsecsElapsed() / 1e9;
}

// The ffmpeg argument lists vidmill ran, as the wrapper wrote them (one file each).
QList<QStringList> caughtCommands(const QString &dir)
{
    QList<QStringList> commands;
    const QStringList files = QDir(dir).entryList({QStringLiteral("call-*")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile file(dir + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QStringList args = QString::fromUtf8(file.readAll()).split(QChar(0));
        args.removeLast();
        commands << args;
    }
    return commands;
}

QStringList makeClips(const QString &dir, const QString &prefix, int count, int seconds)
{
    QStringList clips;
    for (int i = 0; i < count; ++i) {
        const QString clip = dir + QStringLiteral("/%1-%2.flv").arg(prefix).arg(i, 2, 10, QLatin1Char('0'));
        if (!testclips::make(clip, testclips::Kind::FlashVideo, seconds, QStringLiteral("640x360")))
            std::exit(1);
        clips << clip;
    }
    return clips;
}

// The app's own cost per job without any encoding: twenty jobs through a
// stand-in vidmill that ends at once, against running the stand-in twenty times.
// Gives the milliseconds per job the app adds.
double standInCostMs()
{
    QTemporaryDir standIn;
    QFile script(standIn.filePath(QStringLiteral("vidmill")));
    script.open(QIODevice::WriteOnly);
    script.write("#!/bin/sh\nprintf 'video:1kB audio:1kB global headers:0kB\\n'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    bench::StandInForm window(standIn.path());
    TForm1 &form = *window.form;
    const QTemporaryDir &home = window.home;
    form.FormCreate();
    form.batchRun().setEncoderLimit([] { return 1; });
    form.show();
    constexpr int jobs = 20;
    for (int i = 0; i < jobs; ++i) {
        JobRow row;
        row.status = JobStatus::ready();
        row.record = sampleJob(QStringLiteral("/in/%1.flv").arg(i), home.filePath(QStringLiteral("%1.mp4").arg(i)), QStringLiteral("00:00:01"));
        form.jobs().append(row);
    }
    QCoreApplication::processEvents();
    QEventLoop wait;
    QObject::connect(&form.batchRun(), &BatchRun::finished, &wait, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    form.startButtonClick();
    if (form.batchRun().converting())
        wait.exec();
    const double app = clock.nsecsElapsed() / 1e6;
    form.close();
    const double direct = runAll(standIn.filePath(QStringLiteral("vidmill")), QList<QStringList>(jobs, QStringList{}), 1) * 1000;
    return (app - direct) / jobs;
}

void clean(const QString &dir)
{
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 3;
    QList<double> standIn;
    for (int i = 0; i < 5; ++i)
        standIn << standInCostMs();
    std::printf("the app's own cost per job through a stand-in encoder that ends at once: %.1f ms (median of 5 lists of 20)\n",
                median(standIn));
    if (rounds <= 0)
        return 0;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    const QStringList eight = makeClips(dir.path(), QStringLiteral("four"), 8, 4);
    const QStringList twenty = makeClips(dir.path(), QStringLiteral("one"), 20, 1);

    // The ffmpeg commands of each list, caught once.
    const QString catcher = dir.filePath(QStringLiteral("catch"));
    const auto catchCommands = [&](const QStringList &clips, const QString &into) {
        QDir().mkpath(into);
        QFile wrapper(catcher);
        wrapper.open(QIODevice::WriteOnly);
        wrapper.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1/call-'\"$(date +%s%N)-$$\"\nexec ffmpeg \"$@\"\n")
                          .arg(into)
                          .toUtf8());
        wrapper.close();
        wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv("VIDMILL_FFMPEG", catcher.toUtf8());
        clean(out);
        runList(clips, out, 1, false);
        qunsetenv("VIDMILL_FFMPEG");
        return caughtCommands(into);
    };
    const QList<QStringList> eightFfmpeg = catchCommands(eight, dir.filePath(QStringLiteral("calls8")));
    const QList<QStringList> twentyFfmpeg = catchCommands(twenty, dir.filePath(QStringLiteral("calls20")));
    if (eightFfmpeg.size() != 8 || twentyFfmpeg.size() != 20) {
        std::fprintf(stderr, "caught %lld and %lld ffmpeg commands\n", qlonglong(eightFfmpeg.size()), qlonglong(twentyFfmpeg.size()));
        return 1;
    }

    const int cores = QThread::idealThreadCount();
    QList<double> appEight, appEightOne, plainSerial, plainTwo, appTwenty, vidmillTwenty, plainTwenty;
    for (int i = 0; i < rounds; ++i) {
        clean(out);
        const ListRun run = runList(eight, out, cores, false);
        if (run.converted != 8)
            std::fprintf(stderr, "only %d of 8 converted\n", run.converted);
        appEight << run.seconds;
        clean(out);
        appEightOne << runList(eight, out, 1, false).seconds;
        plainSerial << runAll(QStringLiteral("ffmpeg"), eightFfmpeg, 1);
        plainTwo << runAll(QStringLiteral("ffmpeg"), eightFfmpeg, 2);
        clean(out);
        const ListRun twentyRun = runList(twenty, out, 1, false);
        appTwenty << twentyRun.seconds;
        clean(out);
        vidmillTwenty << runAll(appDir + QStringLiteral("/vidmill"), twentyRun.vidmillArguments, 1);
        plainTwenty << runAll(QStringLiteral("ffmpeg"), twentyFfmpeg, 1);
    }
    clean(out);
    ListRun probed = runList(eight, out, 2, true);
    std::sort(probed.latenciesMs.begin(), probed.latenciesMs.end());
    const auto percentile = [&](double p) {
        return probed.latenciesMs.isEmpty()
                   ? 0.0
                   : probed.latenciesMs.at(std::min<qsizetype>(probed.latenciesMs.size() - 1, qsizetype(p * probed.latenciesMs.size())));
    };

    std::printf("eight 4-s 640x360 FLV clips, default profile, %d rounds (medians), %d cores\n", rounds, cores);
    std::printf("  the app, %d encoders at once: %.2f s; one at a time: %.2f s\n", cores, median(appEight), median(appEightOne));
    std::printf("  plain ffmpeg, one after another: %.2f s; two at a time: %.2f s\n", median(plainSerial), median(plainTwo));
    std::printf("  ratio app / plain ffmpeg one after another: %.2f (plain ffmpeg two at a time: %.2f)\n",
                median(appEight) / median(plainSerial), median(plainTwo) / median(plainSerial));
    std::printf("twenty 1-s clips one at a time: the app %.2f s, vidmill alone %.2f s, plain ffmpeg %.2f s\n", median(appTwenty),
                median(vidmillTwenty), median(plainTwenty));
    std::printf("  fixed cost per job: the app %.0f ms over vidmill alone, vidmill %.0f ms over plain ffmpeg\n",
                (median(appTwenty) - median(vidmillTwenty)) / 20 * 1000, (median(vidmillTwenty) - median(plainTwenty)) / 20 * 1000);
    std::printf("event-loop latency while two encoders run (%lld samples of a 10 ms timer): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                qlonglong(probed.latenciesMs.size()), percentile(0.50), percentile(0.99),
                probed.latenciesMs.isEmpty() ? 0.0 : probed.latenciesMs.last());
    return 0;
}
