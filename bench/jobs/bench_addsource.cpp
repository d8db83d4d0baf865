// Adding 100 sources through the real prober, as the Add button does (several probes at
// once, results in the chosen order), against probing them one after the other.
// Usage: bench_addsource [count]
#include "common/sequentialadd.h"
#include "common/testclips.h"
#include "jobs/sourceadder.h"
#include "jobs/sourcequeue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 100;
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("clip-0.flv"));
    if (!testclips::make(first, testclips::Kind::FlashVideo, 10, QStringLiteral("640x360")))
        return 1;
    QStringList files{first};
    for (int i = 1; i < count; ++i) {
        files << dir.filePath(QStringLiteral("clip-%1.flv").arg(i));
        QFile::copy(first, files.constLast());
    }

    const QString appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);
    qeromux::AddContext context;
    context.appDir = appDir;
    context.scratchPath = dir.filePath(QStringLiteral("inadd.wmv"));
    context.profileName = QStringLiteral("iPod MPEG-4 320x240 (*.mp4)");
    context.files = {appDir, appDir + QStringLiteral("/Config/config.ini"), dir.filePath(QStringLiteral("userprofile.ini"))};
    context.destinationFolder = [&] { return dir.path(); };
    const qeromux::AddReports reports{[](const qeromux::AddFailure &) {}, [](const QString &) {}};

    // As the window adds: the queue probes as many at once as there are cores. The
    // event loop's longest gap shows how long the window could not paint or answer.
    qeromux::JobListModel jobs;
    qeromux::SourceQueue queue(jobs, [](const std::function<void()> &step) { step(); }, [] { return QThread::idealThreadCount(); });
    QEventLoop loop;
    QObject::connect(&queue, &qeromux::SourceQueue::idle, &loop, &QEventLoop::quit);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    qeromux::SourceQueue::Add add;
    add.files = files;
    add.context = context;
    add.reports = reports;
    QElapsedTimer total;
    total.start();
    sinceTick.start();
    ticker.start();
    queue.add(std::move(add));
    if (queue.isBusy())
        loop.exec();
    const qint64 queued = total.elapsed();
    ticker.stop();
    std::printf("added %d of %d files in %.2f s (%d probes at once); longest event-loop gap %lld ms\n",
                jobs.count(), count, queued / 1000.0, QThread::idealThreadCount(), longestGap);
    const bool allQueued = jobs.count() == count;

    // One after the other, each probe waited for.
    qeromux::JobListModel oneByOne;
    QList<qint64> each;
    total.restart();
    for (const QString &file : files) {
        QElapsedTimer one;
        one.start();
        qeromux::addSourceNow(file, context, oneByOne, reports);
        each << one.elapsed();
    }
    const qint64 sequential = total.elapsed();
    std::sort(each.begin(), each.end());
    std::printf("one after the other: %d files in %.2f s; per probe median %lld ms, 90th percentile %lld ms\n",
                oneByOne.count(), sequential / 1000.0, each.at(each.size() / 2), each.at(each.size() * 9 / 10));
    std::printf("queued against one after the other: %.2f; against the earlier 30.5 s: %.2f\n",
                double(queued) / double(sequential), queued / 30500.0);
    return allQueued && oneByOne.count() == count ? 0 : 1;
}
