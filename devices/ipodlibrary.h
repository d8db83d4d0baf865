#pragma once

#include "devices/ipodmodels.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace qeromux {

// One connected iPod, as its own database describes it.
struct IpodInfo
{
    QString mountPoint;
    QString name;        // the master playlist's name, which the iPod shows as its own
    QString modelName;   // e.g. "Classic (Silver)"
    QString modelNumber; // e.g. "MB029"
    IpodFamily family = IpodFamily::WithoutVideo;
};

// How a video is listed on the iPod.
enum class IpodVideoKind { Movie, MusicVideo, TvShow };

// A converted file and what the iPod shows of it.
struct IpodVideo
{
    QString path;
    QString title;
    qint64 durationMs = 0;
    int width = 0;
    int height = 0;
    int bitrateKbits = 0;
    QString thumbnailPath; // a picture of the video; empty for none
    IpodVideoKind kind = IpodVideoKind::Movie;
};

struct IpodAddResult
{
    bool added = false;
    QString ipodName; // as far as it could be read
    QString error;    // a plain sentence naming the iPod and the file
};

// The folders that hold an iPod's database: the mount points in a mount table
// (/proc/self/mounts' format, octal escapes undone) and the extra folders, ':'-separated.
QStringList ipodMountCandidates(const QString &mountTable, const QString &extraFolders);

// The folders holding an iPod database now: the mounted volumes and the folders of
// QEROMUX_IPOD_MOUNTS.
QStringList mountedIpodFolders();

// The database file under a mount point.
QString ipodDatabasePath(const QString &mountPoint);

// Free bytes of the file system under a folder.
using FreeSpaceCheck = std::function<qint64(const QString &folder)>;
qint64 freeBytesAt(const QString &folder);

// The one place that talks to libgpod. Each add reads the database afresh, so what
// another program wrote in between is kept.
class IpodLibrary
{
public:
    explicit IpodLibrary(FreeSpaceCheck freeSpace = freeBytesAt);

    // Room kept free beyond the file, for the database and the thumbnails.
    static constexpr qint64 kSpareBytes = 4 * 1024 * 1024;

    // Reads one iPod's name and model; false with a message when its database cannot be read.
    static bool readIpod(const QString &mountPoint, IpodInfo *info, QString *error);
    // The iPods mounted now and those listed in QEROMUX_IPOD_MOUNTS.
    static QList<IpodInfo> connectedIpods();

    // A new run backs the database up again before its first write.
    void startRun();
    // Copies the file onto the iPod and lists it there. On failure the database is
    // as it was and nothing of the file stays on the iPod.
    IpodAddResult addVideo(const QString &mountPoint, const IpodVideo &video);

private:
    FreeSpaceCheck m_freeSpace;
    QSet<QString> m_backedUp;
};

} // namespace qeromux
