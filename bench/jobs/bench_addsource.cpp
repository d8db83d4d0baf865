// Adding 100 sources through the real prober: total time and time per probe.
// Usage: bench_addsource [count]
#include "common/testclips.h"
#include "jobs/sourceadder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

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
    for (int i = 1; i < count; ++i)
        QFile::copy(first, dir.filePath(QStringLiteral("clip-%1.flv").arg(i)));

    const QString appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);
    qeromux::AddContext context;
    context.appDir = appDir;
    context.scratchPath = dir.filePath(QStringLiteral("inadd.wmv"));
    context.profileName = QStringLiteral("iPod MPEG-4 320x240 (*.mp4)");
    context.files = {appDir, appDir + QStringLiteral("/Config/config.ini"), dir.filePath(QStringLiteral("userprofile.ini"))};
    context.destinationFolder = [&] { return dir.path(); };
    const qeromux::AddReports reports{[](const QString &) {}, [](const QString &) {}, [](const QString &) {}};

    qeromux::JobListModel jobs;
    QList<qint64> each;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < count; ++i) {
        QElapsedTimer one;
        one.start();
        qeromux::addSource(dir.filePath(QStringLiteral("clip-%1.flv").arg(i)), context, jobs, reports);
        each << one.elapsed();
    }
    const qint64 all = total.elapsed();
    std::sort(each.begin(), each.end());
    std::printf("added %d of %d files in %.2f s\n", jobs.count(), count, all / 1000.0);
    std::printf("per probe: median %lld ms, 90th percentile %lld ms, slowest %lld ms\n", each.at(each.size() / 2),
                each.at(each.size() * 9 / 10), each.last());
    return jobs.count() == count ? 0 : 1;
}
