/*
 * Turns a converted file into the entry the iPod lists, using the probe's text report and a
 * snapshot tool. The calls block until the tools are done, which is why the transfer makes them on
 * its worker thread. What cannot be read stays zero or empty, and the entry is still returned.
 */
#include "devices/ipodvideo.h"

#include "jobs/probe.h"
#include "profiles/inifile.h"
#include "preview/previewtexts.h"
#include "tools/processrunner.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace qeromux {

ProbedVideo parseProbedVideo(const QString &report)
{
    ProbedVideo probed;
    static const QRegularExpression duration(QStringLiteral(R"(Duration:\s*(\d+):(\d\d):(\d\d)(?:\.(\d+))?)"));
    if (const QRegularExpressionMatch m = duration.match(report); m.hasMatch()) {
        // Padding makes the fraction milliseconds: "0:01:02.5" gives "500", so 62500 in all; no
        // fraction gives "000".
        const QString fraction = (m.captured(4) + QStringLiteral("000")).left(3);
        probed.durationMs = ((m.captured(1).toLongLong() * 60 + m.captured(2).toLongLong()) * 60 + m.captured(3).toLongLong()) * 1000
                            + fraction.toLongLong();
    }
    static const QRegularExpression resolution(QStringLiteral(R"(Resolution:\s*(\d+)\s*x\s*(\d+))"));
    if (const QRegularExpressionMatch m = resolution.match(report); m.hasMatch()) {
        probed.width = m.captured(1).toInt();
        probed.height = m.captured(2).toInt();
    }
    return probed;
}

IpodVideoKind ipodVideoKind(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return IpodVideoKind::Movie;
    // Stray spaces and letter case in the setting do not matter: " tv  show" still means TV Show.
    const QString kind = readIniString(settingsPath, QStringLiteral("iPod"), QStringLiteral("VideoKind"), QString()).simplified();
    if (kind.compare(QLatin1String("Music Video"), Qt::CaseInsensitive) == 0)
        return IpodVideoKind::MusicVideo;
    if (kind.compare(QLatin1String("TV Show"), Qt::CaseInsensitive) == 0)
        return IpodVideoKind::TvShow;
    return IpodVideoKind::Movie;
}

IpodVideo describeIpodVideo(const QString &path, const QString &title, IpodVideoKind kind,
                            const QString &appDir, const QString &scratchDir)
{
    IpodVideo video;
    video.path = path;
    video.title = title;
    video.kind = kind;
    const ProbedVideo probed = parseProbedVideo(runProbe(path, scratchDir + QStringLiteral("/ipod-probe.wmv"), appDir).report);
    video.durationMs = probed.durationMs;
    video.width = probed.width;
    video.height = probed.height;
    // Bytes times 8 over milliseconds is kbit/s, sound included: 9000000 bytes in 60000 ms give
    // 1200. An unknown length would divide by zero, so the rate stays 0.
    if (probed.durationMs > 0)
        video.bitrateKbits = int(QFileInfo(path).size() * 8 / probed.durationMs);

    const QString picture = scratchDir + QStringLiteral("/ipod-thumbnail.bmp");
    // The name is the same for every video, so a picture left by the one before would pass for
    // this one if the snapshot failed.
    QFile::remove(picture);
    ToolProcess snapshot;
    // A tenth of the length in whole seconds: 62500 ms gives 6, anything under 10 s gives 0.
    const int second = int(probed.durationMs / 10000);
    if (startTool(snapshotCommandLine(path, second, picture), StartDescription::Snapshot, snapshot, appDir)
        && snapshot.process()->waitForFinished(30000) && QFileInfo(picture).size() > 0)
        video.thumbnailPath = picture;
    return video;
}

} // namespace qeromux
