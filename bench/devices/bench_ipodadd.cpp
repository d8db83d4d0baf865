// Adding a converted 100 MB video to an iPod on a tmpfs folder, as the run does after a
// job (its length and thumbnail read, the file copied, the database written), against
// copying the same file there. Medians of 3; the iPod is a fresh libgpod-made one each time.
// Usage: bench_ipodadd [megabytes]
#include "common/ipodfolder.h"
#include "devices/ipodlibrary.h"
#include "devices/ipodvideo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

// A 640x480 H.264 Baseline + AAC file of about the size asked, made with ffmpeg.
bool makeVideo(const QString &path, int megabytes)
{
    const int seconds = 60;
    const int kbits = megabytes * 8 * 1024 / seconds;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("testsrc2=size=640x480:rate=30"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("sine=frequency=440"), QStringLiteral("-t"), QString::number(seconds),
                  QStringLiteral("-c:v"), QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                  QStringLiteral("-profile:v"), QStringLiteral("baseline"), QStringLiteral("-b:v"), QStringLiteral("%1k").arg(kbits),
                  QStringLiteral("-minrate"), QStringLiteral("%1k").arg(kbits), QStringLiteral("-maxrate"), QStringLiteral("%1k").arg(kbits),
                  QStringLiteral("-bufsize"), QStringLiteral("%1k").arg(kbits), QStringLiteral("-x264-params"), QStringLiteral("nal-hrd=cbr"),
                  QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("128k"), path});
    return ffmpeg.waitForFinished(600000) && ffmpeg.exitCode() == 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int megabytes = argc > 1 ? std::atoi(argv[1]) : 100;
    // tmpfs, so that the disk's speed does not decide the figures.
    QTemporaryDir dir(QStringLiteral("/dev/shm/bench_ipodadd-XXXXXX"));
    const QString video = dir.filePath(QStringLiteral("converted.mp4"));
    if (!dir.isValid() || !makeVideo(video, megabytes)) {
        std::fprintf(stderr, "could not make the video\n");
        return 1;
    }
    const QString appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);
    std::vector<double> copies, adds, describes;
    for (int round = 0; round < 3; ++round) {
        const QString copyTarget = dir.filePath(QStringLiteral("copy-%1.mp4").arg(round));
        QElapsedTimer timer;
        timer.start();
        if (!QFile::copy(video, copyTarget))
            return 1;
        copies.push_back(timer.nsecsElapsed() / 1e9);
        QFile::remove(copyTarget);

        const QString ipod = dir.filePath(QStringLiteral("ipod-%1").arg(round));
        if (!ipodfolder::make(ipod, QStringLiteral("MA002"), QStringLiteral("Bench iPod"), false))
            return 1;
        qeromux::IpodLibrary library;
        library.startRun();
        timer.restart();
        const qeromux::IpodVideo described = qeromux::describeIpodVideo(video, QStringLiteral("converted"), qeromux::IpodVideoKind::Movie,
                                                                       appDir, dir.path());
        describes.push_back(timer.nsecsElapsed() / 1e9);
        const qeromux::IpodAddResult result = library.addVideo(ipod, described);
        adds.push_back(timer.nsecsElapsed() / 1e9);
        if (!result.added) {
            std::fprintf(stderr, "not added: %s\n", qPrintable(result.error));
            return 1;
        }
        QDir(ipod).removeRecursively();
    }
    const double copy = median(copies), add = median(adds);
    std::printf("%d MB video: copy %.3f s, add to the iPod %.3f s (of which reading it and its thumbnail %.3f s), add - copy %.3f s (aim: at most 0.5 s)\n",
                int(QFileInfo(video).size() / (1024 * 1024)), copy, add, median(describes), add - copy);
    return 0;
}
