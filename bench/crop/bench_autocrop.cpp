// Times "vidmill -i src -cropdetect", the crop dialog's Auto, on a 10-minute 640x360
// source with 44-pixel bars top and bottom, generated at run time as FLV (the usual
// source) and as H.264 MP4 with long key-frame intervals (the slowest to seek).
// Prints the median and the spread of five runs each; the aim is under 3 s.

#include "bench/common/runtool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

QByteArray run(const QString &program, const QStringList &args, double *seconds = nullptr)
{
    return qeromux::bench::runTool(program, args, seconds);
}

void generate(const QString &path, const QStringList &codec)
{
    run(u"ffmpeg"_s, QStringList{u"-hide_banner"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                                 u"testsrc2=s=640x272:r=25:d=600,pad=640:360:0:44:black"_s, u"-f"_s, u"lavfi"_s,
                                 u"-i"_s, u"sine=f=440:d=600"_s}
                         + codec + QStringList{path});
}

void measure(const char *name, const QString &source)
{
    const QString vidmill = QStringLiteral(VIDMILL_PATH);
    QList<double> times;
    QByteArray answer;
    for (int i = 0; i < 5; ++i) {
        double t = 0;
        answer = run(vidmill, {QStringLiteral(QEROMUX_TOOL_MARKER), u"-i"_s, source, u"-cropdetect"_s}, &t);
        times << t;
    }
    std::sort(times.begin(), times.end());
    const qsizetype at = answer.indexOf("Borders:");
    const QByteArray line = at >= 0 ? answer.mid(at, answer.indexOf('\n', at) - at) : QByteArray("no Borders line");
    std::printf("auto crop, 10-minute %-26s median %.2f s (min %.2f, max %.2f)  %s\n", name, times.at(2),
                times.first(), times.last(), line.constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString flv = dir.filePath(u"ten minutes.flv"_s);
    const QString mp4 = dir.filePath(u"ten minutes.mp4"_s);
    std::printf("generating two 10-minute sources...\n");
    std::fflush(stdout);
    generate(flv, {u"-c:v"_s, u"flv"_s, u"-q:v"_s, u"5"_s, u"-c:a"_s, u"libmp3lame"_s, u"-ar"_s, u"44100"_s});
    generate(mp4, {u"-c:v"_s, u"libx264"_s, u"-preset"_s, u"ultrafast"_s, u"-g"_s, u"250"_s, u"-c:a"_s, u"aac"_s});
    measure("640x360 FLV:", flv);
    measure("640x360 H.264, GOP 250:", mp4);
    return 0;
}
