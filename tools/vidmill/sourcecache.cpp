/*
 * Keeps what a reader found out about a media file as one JSON entry per path, and hands it back
 * while the file's identity is unchanged. cachedReader() drives it: find() first, then identify(),
 * the real read and store(). An entry goes out through toJson() and comes back through Fields,
 * infoFrom() and plausible(), so that a bad one counts as missing. With a pending folder set, new
 * entries gather there until keepPending() moves them in and prune() trims the cache. setPending()
 * must come before cachedReader(), which copies the cache.
 */
#include "tools/vidmill/sourcecache.h"

#include "tools/sourcelength.h"

#include <QCryptographicHash>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vidmill {

namespace {

// Raised whenever what a reading holds, or how it is read, changes.
constexpr int entryFormat = 3;

// Beyond these no real source goes; a kept value past them is damage.
constexpr int mostStreams = 4096;
constexpr int widestSide = 32768;
constexpr double highestFrameRate = 120; // as describeSource keeps it
constexpr double narrowestPixel = 0.1;   // as the reader keeps a pixel shape
constexpr double widestPixel = 10;
constexpr int highestSampleRate = 1000000;
constexpr int mostChannels = 1024;
// The value knownLength() gives for a length it refuses, and so the one negative duration an entry
// may hold.
constexpr double unknownDuration = -1;

// The 64-bit numbers are kept as text because a double is exact only up to 2^53, about 9.0e15,
// while a present-day time in nanoseconds is about 1.7e18. Rounded values could make two different
// files look the same. findIn() compares this whole object, so a field added here becomes part of
// the identity check.
QJsonObject toJson(const FileIdentity &f)
{
    return {{u"path"_s, f.path},
            {u"device"_s, QString::number(f.device)},
            {u"inode"_s, QString::number(f.inode)},
            {u"size"_s, QString::number(f.size)},
            {u"modified"_s, QString::number(f.modifiedNs)},
            {u"changed"_s, QString::number(f.changedNs)}};
}

QJsonArray toJson(const QList<Track> &tracks)
{
    QJsonArray array;
    for (const Track &t : tracks) {
        array.append(QJsonObject{{u"index"_s, t.index},       {u"language"_s, t.language},
                                 {u"title"_s, t.title},
                                 {u"codec"_s, t.codec},       {u"channels"_s, t.channels},
                                 {u"picture"_s, t.picture},   {u"default"_s, t.isDefault},
                                 {u"forced"_s, t.forced}});
    }
    return array;
}

// infoFrom() reads these same names back. A key it asks for that is not written here makes every
// entry fail, and a key written here that it does not read is lost without notice.
QJsonObject toJson(const SourceInfo &i)
{
    return {{u"format"_s, i.formatName},      {u"duration"_s, i.durationSeconds},
            {u"streams"_s, i.streamCount},     {u"videoIndex"_s, i.videoIndex},
            {u"videoCodec"_s, i.videoCodec},   {u"width"_s, i.width},
            {u"height"_s, i.height},           {u"pixelFormat"_s, i.pixelFormat},
            {u"frameRate"_s, i.frameRate},     {u"rotation"_s, i.rotation},
            {u"sarNum"_s, i.sarNum},           {u"sarDen"_s, i.sarDen},
            {u"audioIndex"_s, i.audioIndex},   {u"audioCodec"_s, i.audioCodec},
            {u"sampleRate"_s, i.sampleRate},   {u"channels"_s, i.channels},
            {u"transfer"_s, i.colourTransfer}, {u"primaries"_s, i.colourPrimaries},
            {u"matrix"_s, i.colourMatrix},     {u"range"_s, i.colourRange},
            {u"mastering"_s, i.masteringDisplay}, {u"contentLight"_s, i.contentLight},
            {u"fields"_s, i.fieldOrder},       {u"audioTracks"_s, toJson(i.audioTracks)},
            {u"subtitleTracks"_s, toJson(i.subtitleTracks)}, {u"title"_s, i.title}};
}

// The fields of a kept entry, each of the kind it was written as; one that is missing
// or of another kind spoils the whole entry.
class Fields
{
public:
    explicit Fields(const QJsonObject &object) : m_object(object) {}

    // Failure sticks: once a field was wrong this stays false, so a caller can read all the fields
    // in a row and ask once at the end. What was read may be used only after that.
    bool ok() const { return m_ok; }

    QString text(QStringView key)
    {
        const QJsonValue v = m_object[key];
        m_ok = m_ok && v.isString();
        return v.toString();
    }
    double number(QStringView key)
    {
        const QJsonValue v = m_object[key];
        m_ok = m_ok && v.isDouble() && std::isfinite(v.toDouble());
        return m_ok ? v.toDouble() : 0;
    }
    // A number with a fraction is refused, not rounded: 25.0 gives 25, 25.5 spoils the entry. The
    // range is tested before the cast, since turning a double outside int's range into an int is
    // undefined.
    int whole(QStringView key)
    {
        const double d = number(key);
        m_ok = m_ok && std::trunc(d) == d && d >= INT_MIN && d <= INT_MAX;
        return m_ok ? int(d) : 0;
    }

    bool flag(QStringView key)
    {
        const QJsonValue v = m_object[key];
        m_ok = m_ok && v.isBool();
        return v.toBool();
    }
    // Each track gets a Fields of its own, whose result is carried over into this one, so one bad
    // track spoils the entry that holds it. An empty array is fine and gives an empty list; a
    // missing one is not.
    QList<Track> tracks(QStringView key)
    {
        const QJsonValue v = m_object[key];
        m_ok = m_ok && v.isArray() && v.toArray().size() <= mostStreams;
        QList<Track> tracks;
        for (const QJsonValue &entry : v.toArray()) {
            Fields f(entry.toObject());
            Track t;
            t.index = f.whole(u"index");
            t.language = f.text(u"language");
            t.title = f.text(u"title");
            t.codec = f.text(u"codec");
            t.channels = f.whole(u"channels");
            t.picture = f.flag(u"picture");
            t.isDefault = f.flag(u"default");
            t.forced = f.flag(u"forced");
            m_ok = m_ok && entry.isObject() && f.ok();
            tracks << t;
        }
        return tracks;
    }

private:
    QJsonObject m_object;
    bool m_ok = true;
};

SourceInfo infoFrom(Fields &f)
{
    SourceInfo i;
    i.formatName = f.text(u"format");
    i.durationSeconds = f.number(u"duration");
    i.streamCount = f.whole(u"streams");
    i.videoIndex = f.whole(u"videoIndex");
    i.videoCodec = f.text(u"videoCodec");
    i.width = f.whole(u"width");
    i.height = f.whole(u"height");
    i.pixelFormat = f.text(u"pixelFormat");
    i.frameRate = f.number(u"frameRate");
    i.rotation = f.whole(u"rotation");
    i.sarNum = f.whole(u"sarNum");
    i.sarDen = f.whole(u"sarDen");
    i.audioIndex = f.whole(u"audioIndex");
    i.audioCodec = f.text(u"audioCodec");
    i.sampleRate = f.whole(u"sampleRate");
    i.channels = f.whole(u"channels");
    i.colourTransfer = f.text(u"transfer");
    i.colourPrimaries = f.text(u"primaries");
    i.colourMatrix = f.text(u"matrix");
    i.colourRange = f.text(u"range");
    i.masteringDisplay = f.text(u"mastering");
    i.contentLight = f.text(u"contentLight");
    i.fieldOrder = f.text(u"fields");
    i.audioTracks = f.tracks(u"audioTracks");
    i.subtitleTracks = f.tracks(u"subtitleTracks");
    i.title = f.text(u"title");
    return i;
}

// True when plainWord() would leave each text as it is. Its own replacement "?" passes too,
// because plainWord() turns "?" into "?" again, so a reading with a refused name can still be
// kept.
bool plainWords(std::initializer_list<QString> texts)
{
    return std::all_of(texts.begin(), texts.end(), [](const QString &t) { return plainWord(t) == t; });
}

bool plausibleVideo(const SourceInfo &i)
{
    // Without video the fields must still hold the values describeSource() leaves untouched, among
    // them the pixel shape 1:1. Anything else means that the index and the details do not belong
    // together.
    if (!i.hasVideo()) {
        return i.videoCodec.isEmpty() && i.pixelFormat.isEmpty() && i.width == 0 && i.height == 0
               && i.frameRate == 0 && i.rotation == 0 && i.sarNum == 1 && i.sarDen == 1;
    }
    // Worked out as a double, so a sarDen of zero gives infinity or NaN here instead of a division
    // trap, and the test for sarDen >= 1 below then refuses it.
    const double pixelShape = double(i.sarNum) / i.sarDen;
    return i.width >= 1 && i.width <= widestSide && i.height >= 1 && i.height <= widestSide
           && i.frameRate >= 0 && i.frameRate <= highestFrameRate
           && (i.rotation == 0 || i.rotation == 90 || i.rotation == 180 || i.rotation == 270)
           && i.sarNum >= 1 && i.sarDen >= 1 && pixelShape >= narrowestPixel && pixelShape <= widestPixel;
}

// Zero is allowed for the rate and the channels even when there is audio: the reading is still
// kept when these are unknown.
bool plausibleAudio(const SourceInfo &i)
{
    if (!i.hasAudio())
        return i.audioCodec.isEmpty() && i.sampleRate == 0 && i.channels == 0;
    return i.sampleRate >= 0 && i.sampleRate <= highestSampleRate && i.channels >= 0 && i.channels <= mostChannels;
}

// Whether every value lies where a reading of a real source puts it. Checked before a
// reading is kept and after it is read back, so that a damaged entry is read again.
bool plausible(const SourceReading &r)
{
    if (!r.info)
        return false;
    const SourceInfo &i = *r.info;
    // With three streams the indexes 0 to 2 are valid, and -1 stands for no such stream.
    const auto streamIndex = [&i](int index) { return index == -1 || (index >= 0 && index < i.streamCount); };
    const auto plausibleTracks = [&](const QList<Track> &tracks) {
        return std::all_of(tracks.begin(), tracks.end(), [&](const Track &t) {
            // The limits match what trackOf() produces: a language that is never empty, because
            // "und" stands in for a missing one, and a title cut to 100 characters.
            return t.index >= 0 && t.index < i.streamCount && plainWords({t.language, t.codec}) && !t.language.isEmpty()
                   && t.title.size() <= 100
                   && t.channels >= 0 && t.channels <= mostChannels;
        });
    };
    // Besides the single ranges this checks that the parts agree: a chosen audio stream must be in
    // the track list, video and audio may not share an index, and a data end may be present only
    // when dataEndRead says it was looked for. knownLength() returns a real length unchanged, so
    // comparing its result with the input tests the duration; -1 is let through by name.
    return plainWords({i.formatName, i.videoCodec, i.pixelFormat, i.audioCodec, i.colourTransfer, i.colourPrimaries,
                       i.colourMatrix, i.colourRange, i.masteringDisplay, i.contentLight, i.fieldOrder})
           && plausibleTracks(i.audioTracks) && plausibleTracks(i.subtitleTracks) && i.title.size() <= 100
           && (!i.hasAudio() || i.audioTrack(i.audioIndex))
           && (i.durationSeconds == unknownDuration || knownLength(i.durationSeconds) == i.durationSeconds)
           && i.streamCount >= 0 && i.streamCount <= mostStreams && streamIndex(i.videoIndex)
           && streamIndex(i.audioIndex) && (!i.hasVideo() || i.videoIndex != i.audioIndex) && plausibleVideo(i)
           && plausibleAudio(i) && (r.dataEndRead || !r.dataEnd) && (!r.dataEnd || qeromux::sourcelength::isRealTime(*r.dataEnd));
}

// The reading an entry holds, or nothing when any part of it is missing or damaged.
std::optional<SourceReading> readingFrom(const QJsonObject &entry)
{
    if (!entry[u"info"].isObject())
        return std::nullopt;
    Fields fields(entry[u"info"].toObject());
    SourceReading reading;
    reading.info = infoFrom(fields);
    // The key has three states. Absent means the data end was not looked for, null means it was
    // looked for and none was found, and a number is the end in seconds. store() writes the same
    // three, and find() needs the first two kept apart to know whether the file must be read
    // again.
    reading.dataEndRead = entry.contains(u"dataEnd");
    const QJsonValue dataEnd = entry[u"dataEnd"];
    if (dataEnd.isDouble())
        reading.dataEnd = dataEnd.toDouble();
    else if (reading.dataEndRead && !dataEnd.isNull())
        return std::nullopt;
    // Both tests are needed: ok() covers missing fields and wrong kinds, plausible() covers values
    // of the right kind that contradict each other or lie out of range.
    if (!fields.ok() || !plausible(reading))
        return std::nullopt;
    return reading;
}

} // namespace

// stat() follows symbolic links, so the numbers are those of the file a link leads to, while the
// path stays the link's own. The change time is taken along with the modification time because a
// program can set the latter back after writing.
std::optional<FileIdentity> identify(const QString &path)
{
    struct stat s = {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0 || !S_ISREG(s.st_mode))
        return std::nullopt;
    // Widened before the multiplication so that the product is worked out in 64 bits: 2 s and 500
    // ns give 2000000500.
    const auto ns = [](const timespec &t) { return qint64(t.tv_sec) * 1000000000 + t.tv_nsec; };
    return FileIdentity{QFileInfo(path).absoluteFilePath(), quint64(s.st_dev), quint64(s.st_ino), qint64(s.st_size),
                        ns(s.st_mtim), ns(s.st_ctim)};
}

SourceCache::SourceCache(QString folder, int keptEntries)
    : m_folder(std::move(folder)), m_keptEntries(keptEntries)
{
}

// The name is a hash of the absolute path alone, 40 hex digits whatever the path's length or
// characters. As size and times are not part of it, a changed file overwrites its old entry
// instead of leaving it behind. The path is made absolute just as in identify(), so find() and
// store() arrive at the same name.
QString SourceCache::entryPath(const QString &path) const
{
    const QByteArray key = QFileInfo(path).absoluteFilePath().toUtf8();
    return m_folder + u'/' + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

std::optional<SourceReading> SourceCache::find(const QString &path, const WantsDataEnd &wantsDataEnd) const
{
    const std::optional<FileIdentity> identity = identify(path);
    if (!identity || m_folder.isEmpty())
        return std::nullopt;
    const QString name = QFileInfo(entryPath(path)).fileName();
    // An entry in the cache that is out of date, or lacks a data end this run needs, does not end
    // the search: the pending folder may hold a newer reading under the same name.
    if (std::optional<SourceReading> kept = findIn(m_folder + u'/' + name, *identity, wantsDataEnd))
        return kept;
    if (!m_pending.isEmpty())
        return findIn(m_pending + u'/' + name, *identity, wantsDataEnd);
    return std::nullopt;
}

std::optional<SourceReading> SourceCache::findIn(const QString &entryFile, const FileIdentity &identity,
                                                 const WantsDataEnd &wantsDataEnd) const
{
    QFile file(entryFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
    // Text that is not JSON gives an empty object, whose format reads as 0 and fails here. An
    // entry written by a build with another version text is passed over as well, even when its
    // format is the same.
    if (entry[u"format"].toInt() != entryFormat || entry[u"build"].toString() != QLatin1StringView(QEROMUX_VERSION_TEXT)
        || entry[u"file"].toObject() != toJson(identity)) {
        return std::nullopt;
    }
    std::optional<SourceReading> reading = readingFrom(entry);
    // Only one direction matters: a reading with the data end looked for serves a run that does
    // not need it, but not the other way round. The question is put to the kept info, so the file
    // itself need not be opened for it.
    if (reading && !reading->dataEndRead && wantsDataEnd && wantsDataEnd(*reading->info))
        return std::nullopt;
    return reading;
}

void SourceCache::store(const FileIdentity &readFrom, const SourceReading &reading) const
{
    // A file written to while it was read may have given a mix of old and new.
    if (identify(readFrom.path) != readFrom || !plausible(reading) || m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return;
    // The entries name the user's files: theirs alone to read.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // plausible() above has already refused a reading without info, so info can be dereferenced
    // here. That also keeps failed reads out of the cache: they are tried anew each time.
    QJsonObject entry{{u"format"_s, entryFormat},
                      {u"build"_s, QLatin1StringView(QEROMUX_VERSION_TEXT)},
                      {u"file"_s, toJson(readFrom)},
                      {u"info"_s, toJson(*reading.info)}};
    if (reading.dataEndRead)
        entry[u"dataEnd"_s] = reading.dataEnd ? QJsonValue(*reading.dataEnd) : QJsonValue();
    if (!m_pending.isEmpty()) {
        // Written whole under a name of its own, then given its name: a probe looking
        // for it meanwhile finds nothing or all of it. Not QSaveFile, whose commit syncs
        // to disk, which the many probes of an add would each wait for.
        if (!QDir().mkpath(m_pending))
            return;
        const QString target = m_pending + u'/' + QFileInfo(entryPath(readFrom.path)).fileName();
        QFile part(target + u".part"_s);
        if (part.open(QIODevice::WriteOnly) && part.write(QJsonDocument(entry).toJson(QJsonDocument::Compact)) >= 0) {
            // Closed before the rename, because QFile buffers what is written and the entry must
            // be complete when it gets its final name.
            part.close();
            ::rename(QFile::encodeName(part.fileName()).constData(), QFile::encodeName(target).constData());
        }
        // After a successful rename nothing is left under this name; after a failed write or
        // rename this clears the remains.
        QFile::remove(part.fileName());
        return;
    }
    QSaveFile file(entryPath(readFrom.path));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    // A failed write makes commit() fail too and leaves an earlier entry in place. Only a new
    // entry can push the cache over its limit, so pruning waits for success.
    if (file.commit())
        prune();
}

// Works on the folder it is given, not on m_pending. Entries are moved by rename, which works only
// within one file system, so pending has to lie on the same one as the cache. Readings that cannot
// be moved are dropped with the folder and cost no more than another read.
void SourceCache::keepPending(const QString &pending) const
{
    QDir dir(pending);
    if (pending.isEmpty() || !dir.exists())
        return;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden);
    if (!m_folder.isEmpty() && QDir().mkpath(m_folder)) {
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        bool moved = false;
        for (const QFileInfo &entry : entries) {
            // A file still under its temporary name may be incomplete; it goes when the folder is
            // removed.
            if (entry.fileName().endsWith(u".part"_s))
                continue;
            // Not synced: an entry a crash damages is only read again.
            const QString target = m_folder + u'/' + entry.fileName();
            // The rename stands before "|| moved" on purpose: the other way round, the first
            // success would short-circuit the rest and leave them unmoved.
            moved = ::rename(QFile::encodeName(entry.absoluteFilePath()).constData(), QFile::encodeName(target).constData()) == 0
                    || moved;
        }
        if (moved)
            prune();
    }
    dir.removeRecursively();
    // The pending folders of a program that ended without keeping them (it crashed).
    const QFileInfoList folders = QDir(m_folder).entryInfoList({u"pending-*"_s}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &folder : folders) {
        bool isNumber = false;
        // The process number is the part after the first dash: "pending-4711" and "pending-4711-2"
        // both give 4711. A name without a number there is left alone, as is the folder of a
        // process that still runs.
        const qint64 pid = folder.fileName().section(u'-', 1, 1).toLongLong(&isNumber);
        if (isNumber && pid != QCoreApplication::applicationPid() && !QFileInfo::exists(u"/proc/%1"_s.arg(pid)))
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

void SourceCache::prune() const
{
    QDir dir(m_folder);
    // QDir::Time sorts the newest first, so what lies from m_keptEntries on is the oldest: with
    // 503 entries and 500 kept, numbers 500 to 502 go. Only files are listed, which leaves the
    // pending folders untouched.
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    for (qsizetype i = m_keptEntries; i < entries.size(); ++i)
        QFile::remove(entries.at(i).absoluteFilePath());
}

SourceReader cachedReader(const SourceCache &cache, SourceReader reader)
{
    // The cache is captured by value, so the returned reader outlives the object passed in but
    // does not notice a later setPending() on it.
    return [cache, reader = std::move(reader)](const QString &path, const WantsDataEnd &wantsDataEnd) {
        if (std::optional<SourceReading> kept = cache.find(path, wantsDataEnd))
            return *kept;
        // Who the file is, taken before the read: a change while it is read shows in store().
        const std::optional<FileIdentity> readFrom = identify(path);
        SourceReading reading = reader(path, wantsDataEnd);
        if (readFrom)
            cache.store(*readFrom, reading);
        return reading;
    };
}

} // namespace vidmill
