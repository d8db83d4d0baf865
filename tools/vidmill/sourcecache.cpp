#include "tools/vidmill/sourcecache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace vidmill {

namespace {

// Raised whenever what a reading holds, or how it is read, changes.
constexpr int entryFormat = 1;

std::optional<QJsonObject> identityOf(const QString &path)
{
    struct stat s = {};
    if (::stat(QFile::encodeName(path).constData(), &s) != 0 || !S_ISREG(s.st_mode))
        return std::nullopt;
    const auto ns = [](const timespec &t) { return QString::number(qint64(t.tv_sec) * 1000000000 + t.tv_nsec); };
    return QJsonObject{{u"path"_s, QFileInfo(path).absoluteFilePath()},
                       {u"device"_s, QString::number(qulonglong(s.st_dev))},
                       {u"inode"_s, QString::number(qulonglong(s.st_ino))},
                       {u"size"_s, QString::number(qlonglong(s.st_size))},
                       {u"modified"_s, ns(s.st_mtim)},
                       {u"changed"_s, ns(s.st_ctim)}};
}

QJsonObject toJson(const SourceInfo &i)
{
    return {{u"format"_s, i.formatName},      {u"duration"_s, i.durationSeconds},
            {u"streams"_s, i.streamCount},     {u"videoIndex"_s, i.videoIndex},
            {u"videoCodec"_s, i.videoCodec},   {u"width"_s, i.width},
            {u"height"_s, i.height},           {u"pixelFormat"_s, i.pixelFormat},
            {u"frameRate"_s, i.frameRate},     {u"rotation"_s, i.rotation},
            {u"sarNum"_s, i.sarNum},           {u"sarDen"_s, i.sarDen},
            {u"audioIndex"_s, i.audioIndex},   {u"audioCodec"_s, i.audioCodec},
            {u"sampleRate"_s, i.sampleRate},   {u"channels"_s, i.channels}};
}

SourceInfo infoFrom(const QJsonObject &o)
{
    SourceInfo i;
    i.formatName = o[u"format"].toString();
    i.durationSeconds = o[u"duration"].toDouble(-1);
    i.streamCount = o[u"streams"].toInt();
    i.videoIndex = o[u"videoIndex"].toInt(-1);
    i.videoCodec = o[u"videoCodec"].toString();
    i.width = o[u"width"].toInt();
    i.height = o[u"height"].toInt();
    i.pixelFormat = o[u"pixelFormat"].toString();
    i.frameRate = o[u"frameRate"].toDouble();
    i.rotation = o[u"rotation"].toInt();
    i.sarNum = o[u"sarNum"].toInt(1);
    i.sarDen = o[u"sarDen"].toInt(1);
    i.audioIndex = o[u"audioIndex"].toInt(-1);
    i.audioCodec = o[u"audioCodec"].toString();
    i.sampleRate = o[u"sampleRate"].toInt();
    i.channels = o[u"channels"].toInt();
    return i;
}

} // namespace

SourceCache::SourceCache(QString folder, int keptEntries)
    : m_folder(std::move(folder)), m_keptEntries(keptEntries)
{
}

QString SourceCache::entryPath(const QString &path) const
{
    const QByteArray key = QFileInfo(path).absoluteFilePath().toUtf8();
    return m_folder + u'/' + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

std::optional<SourceReading> SourceCache::find(const QString &path, const WantsDataEnd &wantsDataEnd) const
{
    const std::optional<QJsonObject> identity = identityOf(path);
    if (!identity || m_folder.isEmpty())
        return std::nullopt;
    QFile file(entryPath(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QJsonObject entry = QJsonDocument::fromJson(file.readAll()).object();
    if (entry[u"format"].toInt() != entryFormat || entry[u"build"].toString() != QLatin1StringView(QEROMUX_VERSION_TEXT)
        || entry[u"file"].toObject() != *identity || !entry[u"info"].isObject()) {
        return std::nullopt;
    }
    SourceReading reading;
    reading.info = infoFrom(entry[u"info"].toObject());
    reading.dataEndRead = entry.contains(u"dataEnd");
    if (reading.dataEndRead && entry[u"dataEnd"].isDouble())
        reading.dataEnd = entry[u"dataEnd"].toDouble();
    if (!reading.dataEndRead && wantsDataEnd && wantsDataEnd(*reading.info))
        return std::nullopt;
    return reading;
}

void SourceCache::store(const QString &path, const SourceReading &reading) const
{
    const std::optional<QJsonObject> identity = identityOf(path);
    if (!identity || !reading.info || m_folder.isEmpty() || !QDir().mkpath(m_folder))
        return;
    // The entries name the user's files: theirs alone to read.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QJsonObject entry{{u"format"_s, entryFormat},
                      {u"build"_s, QLatin1StringView(QEROMUX_VERSION_TEXT)},
                      {u"file"_s, *identity},
                      {u"info"_s, toJson(*reading.info)}};
    if (reading.dataEndRead)
        entry[u"dataEnd"_s] = reading.dataEnd ? QJsonValue(*reading.dataEnd) : QJsonValue();
    QSaveFile file(entryPath(path));
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(entry).toJson(QJsonDocument::Compact));
    if (file.commit())
        prune();
}

void SourceCache::prune() const
{
    QDir dir(m_folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Time);
    for (qsizetype i = m_keptEntries; i < entries.size(); ++i)
        QFile::remove(entries.at(i).absoluteFilePath());
}

SourceReader cachedReader(const SourceCache &cache, SourceReader reader)
{
    return [cache, reader = std::move(reader)](const QString &path, const WantsDataEnd &wantsDataEnd) {
        if (std::optional<SourceReading> kept = cache.find(path, wantsDataEnd))
            return *kept;
        SourceReading reading = reader(path, wantsDataEnd);
        cache.store(path, reading);
        return reading;
    };
}

} // namespace vidmill
