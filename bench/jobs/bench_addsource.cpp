// Fresh two-second clips handed to the built qeromux at once by a later start, timed
// until the last row stands, against plain ffprobe on the same files one after another
// and as many at once as there are cores. Meanwhile the bench asks the program's test
// driver something every 10 ms: the round trips tell how long the window's event loop
// kept a caller waiting while the files were read.
// Usage: bench_addsource [count...]   (default: 100 300)
#include "bench/common/runtool.h"
#include "common/startedapp.h"
#include "common/testclips.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

QStringList freshClips(const QString &folder, const QString &made, int count)
{
    // Copies are fresh to every cache: each is a file of its own, never read before.
    QStringList files;
    for (int i = 0; i < count; ++i) {
        files << folder + QStringLiteral("/clip %1.flv").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::copy(made, files.constLast()))
            return {};
    }
    return files;
}

// Plain ffprobe on every file, atOnce processes at a time; seconds.
double ffprobeSeconds(const QStringList &files, int atOnce)
{
    QList<QStringList> argumentLists;
    for (const QString &file : files)
        argumentLists << QStringList{QStringLiteral("-hide_banner"), file};
    return qeromux::bench::runAll(QStringLiteral("ffprobe"), argumentLists, atOnce);
}

struct Trips
{
    qint64 p99Ms = -1;
    qint64 longestMs = -1;
    int count = 0;

    explicit Trips(QList<qint64> trips = {})
    {
        std::sort(trips.begin(), trips.end());
        if (trips.isEmpty())
            return;
        p99Ms = trips.at(std::min(trips.size() - 1, trips.size() * 99 / 100));
        longestMs = trips.constLast();
        count = int(trips.size());
    }
};

struct AppFigures
{
    double seconds = -1;
    Trips reading;
    Trips idle; // the same questions before the files came: what the machine adds by itself
};

AppFigures handOver(const QStringList &files)
{
    AppFigures figures;
    QTemporaryDir root;
    StartedApp app(root.path());
    QProcessEnvironment env = app.environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    app.process().setProcessChannelMode(QProcess::SeparateChannels);
    app.process().setStandardOutputFile(QProcess::nullDevice());
    app.process().setStandardErrorFile(QProcess::nullDevice());
    if (!app.start({}, env))
        return figures;
    const QByteArray done = QByteArray::number(files.size()) + " jobs, " + QByteArray::number(files.size()) + " ready";

    QList<qint64> trips;
    for (int i = 0; i < 200; ++i) {
        QElapsedTimer trip;
        trip.start();
        app.send("text Form1 progressEdit");
        trips << trip.elapsed();
        QThread::msleep(10);
    }
    figures.idle = Trips(std::exchange(trips, {}));
    QElapsedTimer total;
    total.start();
    QProcess later;
    env.remove(QStringLiteral("QEROMUX_TEST_DRIVER"));
    later.setProcessEnvironment(env);
    later.setStandardOutputFile(QProcess::nullDevice());
    later.setStandardErrorFile(QProcess::nullDevice());
    later.start(StartedApp::program(), files);
    while (total.elapsed() < 600000) {
        QElapsedTimer trip;
        trip.start();
        const QByteArray status = app.send("text Form1 progressEdit");
        trips << trip.elapsed();
        if (status == done) {
            figures.seconds = total.elapsed() / 1000.0;
            break;
        }
        QThread::msleep(10);
    }
    later.waitForFinished(10000);
    figures.reading = Trips(trips);
    app.stop();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    qputenv("QEROMUX_APP_DIR", QEROMUX_APP_DIR_FOR_BENCH);
    QList<int> counts;
    for (int i = 1; i < argc; ++i)
        counts << std::atoi(argv[i]);
    if (counts.isEmpty())
        counts = {100, 300};
    const int cores = QThread::idealThreadCount();

    QTemporaryDir dir;
    const QString made = dir.filePath(QStringLiteral("made.flv"));
    if (!testclips::make(made, testclips::Kind::FlashVideo, 2, QStringLiteral("640x360")))
        return 1;
    bool ok = true;
    int round = 0;
    for (const int count : std::as_const(counts)) {
        // Each measure gets clips of its own, so none finds the files in a cache of its own.
        const auto clips = [&] {
            const QString folder = dir.filePath(QString::number(++round));
            QDir().mkpath(folder);
            return freshClips(folder, made, count);
        };
        const AppFigures app = handOver(clips());
        const double oneByOne = ffprobeSeconds(clips(), 1);
        const double together = ffprobeSeconds(clips(), cores);
        std::printf("%d clips: qeromux %.2f s until the last row stood; ffprobe one after another %.2f s, "
                    "%d at once %.2f s\n",
                    count, app.seconds, oneByOne, cores, together);
        std::printf("  qeromux against ffprobe one after another %.2f, against %d at once %.2f\n",
                    app.seconds / oneByOne, cores, app.seconds / together);
        std::printf("  the window's answer to the driver while reading: p99 %lld ms, longest %lld ms (%d round trips); "
                    "before the files came: p99 %lld ms, longest %lld ms\n",
                    app.reading.p99Ms, app.reading.longestMs, app.reading.count, app.idle.p99Ms, app.idle.longestMs);
        ok = ok && app.seconds > 0;
    }
    return ok ? 0 : 1;
}
