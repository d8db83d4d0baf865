/*
 * Finds mounted iPods, reads their names and models, and adds videos to them through libgpod.
 * Discovery goes from the mount table to the folders that hold an iTunesDB file, which are then
 * parsed and described. addVideo parses, checks, backs up, copies the file and writes the database
 * last, so that the database does not name a video before its file is there. When the copy or the
 * write fails, the copied file is removed and the database files read beforehand are put back.
 */
#include "devices/ipodlibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

#include <ctime>
#include <memory>

// glib's headers name a structure field "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gpod/itdb.h>
#pragma pop_macro("signals")

namespace qeromux {

namespace {

// Added to the database's own path, so the backup lies beside it on the iPod.
const QString kBackupSuffix = QStringLiteral(".qeromux-backup");

// An unset text field is a null pointer; it becomes an empty text that callers can test.
QString fromUtf8(const gchar *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Takes ownership of a GError and gives its message.
QString takeMessage(GError *error)
{
    if (!error)
        return QStringLiteral("unknown error");
    const QString message = QString::fromUtf8(error->message);
    g_error_free(error);
    return message;
}

// itdb_free also frees the tracks and playlists in the database, so pointers taken from it must
// not outlive the Database that owns it.
struct DatabaseCloser
{
    void operator()(Itdb_iTunesDB *db) const { itdb_free(db); }
};
using Database = std::unique_ptr<Itdb_iTunesDB, DatabaseCloser>;

// A generation not listed, an unknown one included, counts as WithoutVideo.
IpodFamily familyOf(Itdb_IpodGeneration generation)
{
    switch (generation) {
    case ITDB_IPOD_GENERATION_VIDEO_1:
    case ITDB_IPOD_GENERATION_VIDEO_2:
        return IpodFamily::Video;
    case ITDB_IPOD_GENERATION_CLASSIC_1:
    case ITDB_IPOD_GENERATION_CLASSIC_2:
    case ITDB_IPOD_GENERATION_CLASSIC_3:
        return IpodFamily::Classic;
    case ITDB_IPOD_GENERATION_NANO_3:
        return IpodFamily::Nano3;
    case ITDB_IPOD_GENERATION_NANO_4:
        return IpodFamily::Nano4;
    case ITDB_IPOD_GENERATION_NANO_5:
        return IpodFamily::Nano5;
    case ITDB_IPOD_GENERATION_TOUCH_1:
    case ITDB_IPOD_GENERATION_TOUCH_2:
    case ITDB_IPOD_GENERATION_TOUCH_3:
    case ITDB_IPOD_GENERATION_TOUCH_4:
    case ITDB_IPOD_GENERATION_IPHONE_1:
    case ITDB_IPOD_GENERATION_IPHONE_2:
    case ITDB_IPOD_GENERATION_IPHONE_3:
    case ITDB_IPOD_GENERATION_IPHONE_4:
        return IpodFamily::Touch;
    default:
        return IpodFamily::WithoutVideo;
    }
}

// These models check the database against a hash made from the FireWire ID.
bool needsFirewireId(Itdb_IpodGeneration generation)
{
    switch (generation) {
    case ITDB_IPOD_GENERATION_CLASSIC_1:
    case ITDB_IPOD_GENERATION_CLASSIC_2:
    case ITDB_IPOD_GENERATION_CLASSIC_3:
    case ITDB_IPOD_GENERATION_NANO_3:
    case ITDB_IPOD_GENERATION_NANO_4:
        return true;
    default:
        return false;
    }
}

guint32 mediaTypeOf(IpodVideoKind kind)
{
    switch (kind) {
    case IpodVideoKind::MusicVideo:
        return ITDB_MEDIATYPE_MUSICVIDEO;
    case IpodVideoKind::TvShow:
        return ITDB_MEDIATYPE_TVSHOW;
    case IpodVideoKind::Movie:
        break;
    }
    // Movie leaves the switch to arrive here, as would a value outside the enum.
    return ITDB_MEDIATYPE_MOVIE;
}

IpodInfo describe(const QString &mountPoint, Itdb_iTunesDB *db)
{
    IpodInfo info;
    info.mountPoint = mountPoint;
    if (Itdb_Playlist *master = itdb_playlist_mpl(db))
        info.name = fromUtf8(master->name);
    // Without a master playlist or a name in it, the mount folder's name stands in: "/media/IPOD"
    // gives "IPOD".
    if (info.name.isEmpty())
        info.name = QFileInfo(mountPoint).fileName();
    if (const Itdb_IpodInfo *model = itdb_device_get_ipod_info(db->device)) {
        info.modelName = fromUtf8(itdb_info_get_ipod_model_name_string(model->ipod_model));
        // libgpod's table leaves out the region letter the iPod itself states.
        gchar *stated = itdb_device_get_sysinfo(db->device, "ModelNumStr");
        info.modelNumber = stated && *stated ? fromUtf8(stated) : fromUtf8(model->model_number);
        // itdb_device_get_sysinfo hands over a copy that the caller must free; g_free does nothing
        // on null.
        g_free(stated);
        info.family = familyOf(model->ipod_generation);
    }
    return info;
}

// Returns a null Database on failure. The message is made only when the caller passes a place for
// it; otherwise the GError is still freed, so nothing leaks.
Database openDatabase(const QString &mountPoint, QString *error)
{
    GError *gerror = nullptr;
    Database db(itdb_parse(QFile::encodeName(mountPoint).constData(), &gerror));
    if (!db && error)
        *error = takeMessage(gerror);
    else if (gerror)
        g_error_free(gerror);
    return db;
}

// The database files a write changes, kept to be put back when the write fails.
struct DatabaseFiles
{
    QList<std::pair<QString, QByteArray>> files;

    static DatabaseFiles read(const QString &mountPoint)
    {
        DatabaseFiles kept;
        for (const QString &path : {ipodDatabasePath(mountPoint),
                                    mountPoint + QStringLiteral("/iPod_Control/Artwork/ArtworkDB")}) {
            QFile file(path);
            // A file that cannot be opened is left out, so restore does not write an empty artwork
            // database where there was none.
            if (file.open(QIODevice::ReadOnly))
                kept.files.append({path, file.readAll()});
        }
        return kept;
    }

    void restore() const
    {
        for (const auto &[path, bytes] : files) {
            // QSaveFile replaces the target only at commit, so a restore cut short does not leave
            // a half-written file.
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size())
                file.commit();
        }
    }
};

bool writeBackup(const QString &mountPoint)
{
    const QString database = ipodDatabasePath(mountPoint);
    QFile source(database);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QSaveFile backup(database + kBackupSuffix);
    // Evaluated from left to right: commit is reached only after the whole source was written, so
    // a failed attempt leaves an earlier backup as it was.
    return backup.open(QIODevice::WriteOnly) && backup.write(source.readAll()) == source.size() && backup.commit();
}

} // namespace

QString ipodDatabasePath(const QString &mountPoint)
{
    return mountPoint + QStringLiteral("/iPod_Control/iTunes/iTunesDB");
}

QStringList ipodMountCandidates(const QString &mountTable, const QString &extraFolders)
{
    QStringList folders;
    const QStringList lines = mountTable.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // The second field of a line is the mount point. Splitting at blanks works because those
        // within a path are escaped.
        const QStringList fields = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() < 2)
            continue;
        // The table writes blanks, tabs, new lines and backslashes as octal escapes.
        QByteArray path = fields.at(1).toUtf8();
        // For "\040" the three digits are octal for 32, so four bytes become one blank. The search
        // goes on after the decoded byte, so a backslash that came from "\134" does not start
        // another escape. The bound makes sure that three characters follow the backslash.
        for (qsizetype i = path.indexOf('\\'); i >= 0 && i + 3 < path.size(); i = path.indexOf('\\', i + 1)) {
            bool ok = false;
            const int code = path.mid(i + 1, 3).toInt(&ok, 8);
            if (ok)
                path.replace(i, 4, QByteArray(1, char(code)));
        }
        folders << QString::fromUtf8(path);
    }
    // These folders are taken as they stand, with no escapes decoded, and come after the mounted
    // ones.
    folders << extraFolders.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    QStringList ipods;
    for (const QString &folder : std::as_const(folders)) {
        const QString clean = QDir::cleanPath(folder);
        // The database file is what marks a folder as an iPod. Cleaning the path first lets
        // "/mnt/ipod/" and "/mnt/ipod" count as one, so a folder that is both mounted and named as
        // an extra appears once.
        if (!ipods.contains(clean) && QFileInfo(ipodDatabasePath(clean)).isFile())
            ipods << clean;
    }
    return ipods;
}

qint64 freeBytesAt(const QString &folder)
{
    QStorageInfo storage(folder);
    // A result of -1 means the space is unknown, and addVideo then goes on without that check.
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

IpodLibrary::IpodLibrary(FreeSpaceCheck freeSpace) : m_freeSpace(std::move(freeSpace)) {}

// Either pointer may be null. The texts are copied into info, so they stay valid after the
// database closes on return.
bool IpodLibrary::readIpod(const QString &mountPoint, IpodInfo *info, QString *error)
{
    const Database db = openDatabase(mountPoint, error);
    if (!db)
        return false;
    if (info)
        *info = describe(mountPoint, db.get());
    return true;
}

QStringList mountedIpodFolders()
{
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    // Where the table cannot be opened, only the folders from the environment variable remain.
    const QString table = mounts.open(QIODevice::ReadOnly) ? QString::fromUtf8(mounts.readAll()) : QString();
    return ipodMountCandidates(table, qEnvironmentVariable("QEROMUX_IPOD_MOUNTS"));
}

QList<IpodInfo> IpodLibrary::connectedIpods()
{
    QList<IpodInfo> ipods;
    for (const QString &folder : mountedIpodFolders()) {
        IpodInfo info;
        // An iPod whose database cannot be read is passed over without a message.
        if (readIpod(folder, &info, nullptr))
            ipods << info;
    }
    return ipods;
}

void IpodLibrary::startRun()
{
    // The next addVideo to an iPod then makes a fresh backup in place of the previous one.
    m_backedUp.clear();
}

IpodAddResult IpodLibrary::addVideo(const QString &mountPoint, const IpodVideo &video)
{
    const QString fileName = QFileInfo(video.path).fileName();
    QString ipodName = QFileInfo(mountPoint).fileName();
    // ipodName is captured by reference, so failures after the database is read show the iPod's
    // own name instead of the folder's.
    const auto failure = [&](const QString &why) {
        return IpodAddResult{false, ipodName, QStringLiteral("\"%1\" was not added to %2: %3.").arg(fileName, ipodName, why)};
    };

    QString parseError;
    const Database db = openDatabase(mountPoint, &parseError);
    if (!db) {
        // A missing database file tells an unplugged iPod from one whose database is damaged.
        if (!QFileInfo::exists(ipodDatabasePath(mountPoint)))
            return failure(QStringLiteral("the iPod is no longer connected"));
        return failure(QStringLiteral("its database cannot be read (%1)").arg(parseError));
    }
    const IpodInfo info = describe(mountPoint, db.get());
    ipodName = info.name;

    const Itdb_IpodInfo *model = itdb_device_get_ipod_info(db->device);
    // Refusing here comes before anything on the iPod is touched. Where libgpod gives no model,
    // the check is skipped.
    if (model && needsFirewireId(model->ipod_generation)) {
        gchar *firewireId = itdb_device_get_sysinfo(db->device, "FirewireGuid");
        // Settled before g_free, since the text must not be read afterwards.
        const bool known = firewireId && *firewireId;
        g_free(firewireId);
        if (!known)
            return failure(QStringLiteral("this model needs its FireWire ID, which is not known"));
    }

    const QFileInfo source(video.path);
    if (!source.isFile())
        return failure(QStringLiteral("the file is missing"));
    const qint64 free = m_freeSpace(mountPoint);
    // The spare amount comes on top of the file's own size; a negative count means unknown and
    // does not stop the copy.
    if (free >= 0 && free < source.size() + kSpareBytes)
        return failure(QStringLiteral("the iPod is full"));

    if (!m_backedUp.contains(mountPoint)) {
        if (!writeBackup(mountPoint))
            return failure(QStringLiteral("its database could not be backed up"));
        // Marked only after a backup that worked, so a failed one is tried again with the next
        // video.
        m_backedUp.insert(mountPoint);
    }
    // Read anew for each video, unlike the backup: putting back the state from before the run
    // would lose the videos added earlier in it.
    const DatabaseFiles before = DatabaseFiles::read(mountPoint);

    Itdb_Track *track = itdb_track_new();
    // libgpod frees these texts with the track, so they must be g_strdup copies and not pointers
    // into temporaries.
    track->title = g_strdup(video.title.toUtf8().constData());
    track->filetype = g_strdup("MPEG-4 video file");
    track->size = guint32(source.size());
    track->tracklen = gint32(video.durationMs);
    track->bitrate = video.bitrateKbits;
    track->samplerate = 44100;
    track->mediatype = mediaTypeOf(video.kind);
    track->movie_flag = 1;
    track->time_added = std::time(nullptr);
    // From here the database owns the track, and closing it frees the track on each return below.
    // The change is in memory only until itdb_write; -1 appends at the end.
    itdb_track_add(db.get(), track, -1);
    // A track has to be in the master playlist as well as in the track list to belong to the
    // iPod's library.
    itdb_playlist_add_track(itdb_playlist_mpl(db.get()), track, -1);
    if (!video.thumbnailPath.isEmpty())
        itdb_track_set_thumbnails(track, QFile::encodeName(video.thumbnailPath).constData());

    // The copy in its three steps (what itdb_cp_track_to_ipod does), so that a copy
    // cut short leaves no part of the file behind.
    GError *gerror = nullptr;
    const QByteArray mount = QFile::encodeName(mountPoint);
    gchar *destination = itdb_cp_get_dest_filename(track, mount.constData(), QFile::encodeName(video.path).constData(), &gerror);
    // Nothing has been copied or written yet, so there is nothing to undo; the changed database in
    // memory is simply dropped.
    if (!destination) {
        const QString why = takeMessage(gerror);
        if (!QFileInfo::exists(ipodDatabasePath(mountPoint)))
            return failure(QStringLiteral("the iPod is no longer connected"));
        return failure(QStringLiteral("no place for the file on the iPod (%1)").arg(why));
    }
    // Kept as a text of its own because destination is freed before a failed copy may have to be
    // removed.
    const QString copied = QFile::decodeName(destination);
    // The track is completed only after a full copy. The second step is not run when the first
    // fails, so gerror holds one error at most.
    const bool copiedWell = itdb_cp(QFile::encodeName(video.path).constData(), destination, &gerror)
                            && itdb_cp_finalize(track, mount.constData(), destination, &gerror);
    g_free(destination);
    if (!copiedWell) {
        const QString why = takeMessage(gerror);
        QFile::remove(copied);
        before.restore();
        // With the iPod gone, the removal and the restore have no effect; this test only chooses
        // the message.
        if (!QFileInfo::exists(ipodDatabasePath(mountPoint)))
            return failure(QStringLiteral("the iPod was disconnected during the copy"));
        return failure(QStringLiteral("the copy failed (%1)").arg(why));
    }
    if (!itdb_write(db.get(), &gerror)) {
        const QString why = takeMessage(gerror);
        QFile::remove(copied);
        // A write cut short may have changed some of the database files, so the kept bytes go back
        // and the removed video is not named in them.
        before.restore();
        // Looks at the mount folder and not at the database file, which a failed write could
        // itself have left missing.
        if (!QFileInfo::exists(mountPoint))
            return failure(QStringLiteral("the iPod was disconnected during the copy"));
        return failure(QStringLiteral("its database could not be written (%1)").arg(why));
    }
    return {true, ipodName, {}};
}

} // namespace qeromux
