#pragma once

// iPod folders made and read back by libgpod itself, as a real iPod's disk would be.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

#pragma push_macro("signals")
#undef signals
#include <gpod/itdb.h>
#pragma pop_macro("signals")

namespace ipodfolder {

struct Track
{
    QString title;
    quint32 mediatype = 0;
    qint32 lengthMs = 0;
    quint32 size = 0;
    quint32 playcount = 0;
    qint64 fileSize = -1; // of its file on the iPod; -1 when it has none there
    bool thumbnails = false;
    bool operator==(const Track &) const = default;
};

struct Library
{
    bool readable = false;
    QString name;
    QList<Track> tracks;
    QStringList playlists; // "name: title, title" in the database's order
};

// Makes an empty iPod of the model at folder. A FireWire ID written into its SysInfo
// lets libgpod make the hash the later models check.
inline bool make(const QString &folder, const QString &modelNumber, const QString &name, bool withFirewireId)
{
    if (!QDir().mkpath(folder + QStringLiteral("/iPod_Control/Device")))
        return false;
    if (withFirewireId) {
        QFile sysInfo(folder + QStringLiteral("/iPod_Control/Device/SysInfo"));
        if (!sysInfo.open(QIODevice::WriteOnly))
            return false;
        sysInfo.write("ModelNumStr: " + modelNumber.toUtf8() + "\nFirewireGuid: 0x000A27001A2B3C4D\n");
    }
    GError *error = nullptr;
    const bool made = itdb_init_ipod(QFile::encodeName(folder).constData(), modelNumber.toUtf8().constData(),
                                     name.toUtf8().constData(), &error);
    if (error)
        g_error_free(error);
    return made;
}

// Adds songs (each a copy of audioFile, with its play count) and one playlist of the
// first of them, as a music manager would.
inline bool addMusic(const QString &folder, const QString &audioFile, const QStringList &titles, const QString &playlist)
{
    GError *error = nullptr;
    Itdb_iTunesDB *db = itdb_parse(QFile::encodeName(folder).constData(), &error);
    if (!db)
        return false;
    Itdb_Playlist *list = itdb_playlist_new(playlist.toUtf8().constData(), false);
    itdb_playlist_add(db, list, -1);
    bool ok = true;
    for (const QString &title : titles) {
        Itdb_Track *track = itdb_track_new();
        track->title = g_strdup(title.toUtf8().constData());
        track->filetype = g_strdup("MPEG audio file");
        track->mediatype = ITDB_MEDIATYPE_AUDIO;
        track->size = guint32(QFileInfo(audioFile).size());
        track->tracklen = 1000;
        track->playcount = guint32(title.size());
        itdb_track_add(db, track, -1);
        itdb_playlist_add_track(itdb_playlist_mpl(db), track, -1);
        if (title == titles.first())
            itdb_playlist_add_track(list, track, -1);
        ok = ok && itdb_cp_track_to_ipod(track, QFile::encodeName(audioFile).constData(), &error);
    }
    ok = ok && itdb_write(db, &error);
    if (error)
        g_error_free(error);
    itdb_free(db);
    return ok;
}

inline Library read(const QString &folder)
{
    Library library;
    GError *error = nullptr;
    Itdb_iTunesDB *db = itdb_parse(QFile::encodeName(folder).constData(), &error);
    if (error)
        g_error_free(error);
    if (!db)
        return library;
    library.readable = true;
    library.name = QString::fromUtf8(itdb_playlist_mpl(db)->name);
    for (GList *t = db->tracks; t; t = t->next) {
        auto *track = static_cast<Itdb_Track *>(t->data);
        Track row{QString::fromUtf8(track->title), track->mediatype, track->tracklen, track->size, track->playcount};
        if (gchar *file = itdb_filename_on_ipod(track)) {
            row.fileSize = QFileInfo(QFile::decodeName(file)).size();
            g_free(file);
        }
        row.thumbnails = itdb_track_has_thumbnails(track);
        library.tracks << row;
    }
    for (GList *p = db->playlists; p; p = p->next) {
        auto *list = static_cast<Itdb_Playlist *>(p->data);
        QStringList titles;
        for (GList *m = list->members; m; m = m->next)
            titles << QString::fromUtf8(static_cast<Itdb_Track *>(m->data)->title);
        library.playlists << QString::fromUtf8(list->name) + QStringLiteral(": ") + titles.join(QStringLiteral(", "));
    }
    itdb_free(db);
    return library;
}

inline QByteArray databaseBytes(const QString &folder)
{
    QFile file(folder + QStringLiteral("/iPod_Control/iTunes/iTunesDB"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The files in the iPod's music folders.
inline QStringList musicFiles(const QString &folder)
{
    QStringList files;
    const QDir music(folder + QStringLiteral("/iPod_Control/Music"));
    for (const QString &sub : music.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString &file : QDir(music.filePath(sub)).entryList(QDir::Files))
            files << sub + QLatin1Char('/') + file;
    return files;
}

} // namespace ipodfolder
