// The run of a whole list as a user waits for it, against the same work done
// without the program:
//  - eight 4-s 640x360 FLV clips with the default profile through the built
//    qeromux (its own process, START pressed through its test driver), timed
//    from the press until the eighth output stands under its final name, with
//    two encoders and with one; against the same vidmill command lines from a
//    shell, two at a time and one after another, and against the ffmpeg
//    commands vidmill runs, one after another and two at a time;
//  - the app's own fixed cost per job through a stand-in encoder that ends at once;
//  - the event loop's latency (a 10 ms timer) while two encoders run.
// The command lines are the ones the program logged and the ones vidmill ran
// (caught by a wrapper named in VIDMILL_FFMPEG), in a first run that is not timed.
// Usage: bench_parallelrun [rounds] (0 rounds: the stand-in's figure alone)
#include "app/mainwindow.h"
#include "bench/common/standinform.h"
#include "bench/common/runtool.h"
#include "convert/batchrun.h"
#include "convert/encodercommand.h"
#include "convert/powerguard.h"
#include "jobs/joblistcontroller.h"
#include "platform/processes.h"
#include "tests/common/startedapp.h"
#include "tests/common/testclips.h"
#include "tests/convert/samplejob.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace qeromux;
using qeromux::bench::median;
using qeromux::bench::runAll;

namespace {

const QString appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);

struct ListRun
{
    double seconds = 0;
    int converted = 0;
    QList<double> latenciesMs;
};

// The files dropped on a fresh main window in this process, then the whole list
// converted with the given number of encoders at once: for the event loop's latency.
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
            job.destPath = outDir + QLatin1Char('/') + QFileInfo(job.destPath).fileName();
        });
    }

    ListRun result;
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

// The built program in a home of its own under root: the files dropped on its
// list, START pressed, and the time until every output stands under its final
// name in the destination. The vidmill command lines it logged come back too.
struct ProgramRun
{
    double seconds = 0;
    int converted = 0;
    QList<QStringList> vidmillArguments;
};

ProgramRun runProgram(const QString &root, const QStringList &files, int encoders,
                      const QProcessEnvironment &extra = {})
{
    ProgramRun result;
    StartedApp app(root);
    const QString profile = app.home() + QStringLiteral("/Documents/QERO/Qeromux/profile");
    QDir().mkpath(profile);
    QFile settings(profile + QStringLiteral("/run.ini"));
    if (!settings.open(QIODevice::WriteOnly))
        return result;
    settings.write(QStringLiteral("[Run]\r\nEncoders=%1\r\n").arg(encoders).toUtf8());
    settings.close();
    QProcessEnvironment env = app.environment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")); // no desktop notice
    for (const QString &key : extra.keys())
        env.insert(key, extra.value(key));
    app.process().setProcessChannelMode(QProcess::SeparateChannels);
    if (!app.start({}, env))
        return result;
    for (const QString &file : files)
        app.send("drop " + file.toUtf8());
    if (!app.waitForStatuses(int(files.size()), QStringLiteral("ready"), 60000))
        return result;
    app.send("choose afterDoneBox 0");
    const QString out = app.outputs();
    QDir().mkpath(out);
    const QDir folder(out);
    QElapsedTimer clock;
    clock.start();
    app.send("click startButton");
    // Polling the folder, not the program: the figure is what the user sees on disk.
    for (;;) {
        const QStringList shown = folder.entryList(QDir::Files | QDir::Hidden);
        const bool unfinished = std::any_of(shown.begin(), shown.end(), [](const QString &name) { return name.startsWith(QLatin1Char('.')); });
        if (shown.size() == files.size() && !unfinished)
            break;
        if (clock.elapsed() > 300000)
            return result;
        QThread::usleep(2000);
    }
    result.seconds = clock.nsecsElapsed() / 1e9;
    app.waitForStatuses(int(files.size()), QStringLiteral("100%"), 60000);
    result.converted = int(app.statuses().count(QStringLiteral("100%")));
    const QString log = app.state().value(QStringLiteral("log")).toString();
    for (const QString &line : log.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("vidmill ")))
            continue;
        QStringList words = platform::splitCommandLine(line);
        words.removeFirst();
        result.vidmillArguments << words;
    }
    app.stop();
    return result;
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
    qputenv("QEROMUX_APP_DIR", appDir.toUtf8()); // the program runs from a copy of its folder
    int roots = 0;
    const auto freshRoot = [&] {
        const QString root = dir.filePath(QStringLiteral("run-%1").arg(++roots));
        QDir().mkpath(root);
        return root;
    };

    // The command lines of the list, caught once: vidmill's from the program's
    // log, ffmpeg's through a wrapper.
    const QString catcher = dir.filePath(QStringLiteral("catch"));
    const QString calls = dir.filePath(QStringLiteral("calls"));
    QDir().mkpath(calls);
    {
        QFile wrapper(catcher);
        wrapper.open(QIODevice::WriteOnly);
        wrapper.write(QStringLiteral("#!/bin/sh\nprintf '%s\\0' \"$@\" > '%1/call-'\"$(date +%s%N)-$$\"\nexec ffmpeg \"$@\"\n")
                          .arg(calls)
                          .toUtf8());
        wrapper.close();
        wrapper.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QProcessEnvironment catching;
    catching.insert(QStringLiteral("VIDMILL_FFMPEG"), catcher);
    const QString catchRoot = freshRoot();
    const ProgramRun caught = runProgram(catchRoot, eight, 1, catching);
    const QList<QStringList> eightFfmpeg = caughtCommands(calls);
    if (caught.vidmillArguments.size() != 8 || eightFfmpeg.size() != 8) {
        std::fprintf(stderr, "caught %lld vidmill and %lld ffmpeg commands\n", qlonglong(caught.vidmillArguments.size()),
                     qlonglong(eightFfmpeg.size()));
        return 1;
    }
    // The same command lines from a shell write where the program wrote; each run
    // starts with that folder empty, and vidmill reads its kept readings from the
    // same cache, as the program's did.
    const QString caughtOut = catchRoot + QStringLiteral("/users/ann/QERO");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(catchRoot + QStringLiteral("/cache")));

    QList<double> appTwo, appOne, shellTwo, shellOne, plainSerial, plainTwo;
    for (int i = 0; i < rounds; ++i) {
        const ProgramRun two = runProgram(freshRoot(), eight, 2);
        if (two.converted != 8)
            std::fprintf(stderr, "only %d of 8 converted\n", two.converted);
        appTwo << two.seconds;
        appOne << runProgram(freshRoot(), eight, 1).seconds;
        clean(caughtOut);
        shellTwo << runAll(appDir + QStringLiteral("/vidmill"), caught.vidmillArguments, 2);
        clean(caughtOut);
        shellOne << runAll(appDir + QStringLiteral("/vidmill"), caught.vidmillArguments, 1);
        plainSerial << runAll(QStringLiteral("ffmpeg"), eightFfmpeg, 1);
        plainTwo << runAll(QStringLiteral("ffmpeg"), eightFfmpeg, 2);
    }
    clean(out);
    ListRun probed = runList(eight, out, 2, true);
    std::sort(probed.latenciesMs.begin(), probed.latenciesMs.end());
    const auto percentile = [&](double p) {
        return probed.latenciesMs.isEmpty()
                   ? 0.0
                   : probed.latenciesMs.at(std::min<qsizetype>(probed.latenciesMs.size() - 1, qsizetype(p * probed.latenciesMs.size())));
    };

    std::printf("eight 4-s 640x360 FLV clips, default profile, %d rounds (medians), %d cores; from START to the last file standing\n",
                rounds, QThread::idealThreadCount());
    std::printf("  the built program, two encoders: %.2f s; one at a time: %.2f s\n", median(appTwo), median(appOne));
    std::printf("  the same vidmill command lines from a shell, two at a time: %.2f s; one after another: %.2f s\n",
                median(shellTwo), median(shellOne));
    std::printf("  plain ffmpeg, one after another: %.2f s; two at a time: %.2f s\n", median(plainSerial), median(plainTwo));
    std::printf("  program / shell, two at a time: %.2f (aim at most 1.15)\n", median(appTwo) / median(shellTwo));
    std::printf("  program over shell, one at a time: %.0f ms a job (aim at most 50)\n",
                (median(appOne) - median(shellOne)) / 8 * 1000);
    std::printf("  program, two encoders / plain ffmpeg one after another: %.2f (aim at most 0.65; plain ffmpeg two at a time: %.2f)\n",
                median(appTwo) / median(plainSerial), median(plainTwo) / median(plainSerial));
    std::printf("event-loop latency while two encoders run (%lld samples of a 10 ms timer): p50 %.2f ms, p99 %.2f ms, max %.2f ms\n",
                qlonglong(probed.latenciesMs.size()), percentile(0.50), percentile(0.99),
                probed.latenciesMs.isEmpty() ? 0.0 : probed.latenciesMs.last());
    return 0;
}
