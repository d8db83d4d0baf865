// What vidmill keeps of the sources it read: a conversion after the app's probe starts
// without ffmpeg's libraries, and a file that changed in any way is read again.

#include "tools/vidmill/sourcecache.h"
#include "tests/common/testclips.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using vidmill::SourceCache;
using vidmill::SourceInfo;
using vidmill::SourceReading;

// Checks how SourceCache keeps readings of source files and when it refuses to give them back. The
// tests work on 4096 bytes of filler: the readings come from sampleReading(), so the cache logic
// runs without decoding any media. keep() takes a file's identity and stores a reading under it,
// find() is then asked for it, and cachedReader() joins both around a reader that counts its
// calls. init() empties the cache folder and writes the source anew before each test function and
// data row. The last test leaves this setup and runs the built vidmill on a real clip.
Q_DECLARE_METATYPE(SourceReading)

namespace {

// The fields agree with each other, because the damage tests change one at a time and blame that
// one: three streams, audio on 0, video on 1 and a subtitle on 2, with the converted audio listed
// among the audio tracks.
SourceReading sampleReading()
{
    SourceInfo info;
    info.formatName = u"mov,mp4,m4a,3gp,3g2,mj2"_s;
    info.durationSeconds = 7.6;
    info.streamCount = 3;
    info.videoIndex = 1;
    info.videoCodec = u"h264"_s;
    info.width = 720;
    info.height = 576;
    info.pixelFormat = u"yuv420p"_s;
    // About 29.97, with no exact decimal form. sameInfo() compares it with ==, so the entry has to
    // bring back the very same double.
    info.frameRate = 30000.0 / 1001;
    info.rotation = 90;
    info.sarNum = 64;
    info.sarDen = 45;
    info.audioIndex = 0;
    info.audioCodec = u"aac"_s;
    info.sampleRate = 48000;
    info.channels = 2;
    info.colourTransfer = u"smpte2084"_s;
    info.colourPrimaries = u"bt2020"_s;
    info.colourMatrix = u"bt2020nc"_s;
    info.colourRange = u"tv"_s;
    info.fieldOrder = u"tt"_s;
    info.audioTracks = {vidmill::Track{0, u"eng"_s, u"aac"_s, 2, false, true, false}};
    info.subtitleTracks = {vidmill::Track{2, u"fre"_s, u"hdmv_pgs_subtitle"_s, 0, true, false, true}};
    // The sharp s shows that text beyond ASCII survives the way to the entry and back.
    info.title = u"Unser gro\u00dfer Film"_s;
    SourceReading reading;
    reading.info = info;
    reading.dataEndRead = true;
    reading.dataEnd = 7.56;
    return reading;
}

// Doubles are compared exactly on purpose, since a kept value must not drift. A field added to
// SourceInfo has to be added here too, or its loss in the cache goes unnoticed.
bool sameInfo(const SourceInfo &a, const SourceInfo &b)
{
    return a.formatName == b.formatName && a.durationSeconds == b.durationSeconds && a.streamCount == b.streamCount
        && a.videoIndex == b.videoIndex && a.videoCodec == b.videoCodec && a.width == b.width && a.height == b.height
        && a.pixelFormat == b.pixelFormat && a.frameRate == b.frameRate && a.rotation == b.rotation
        && a.sarNum == b.sarNum && a.sarDen == b.sarDen && a.audioIndex == b.audioIndex
        && a.audioCodec == b.audioCodec && a.sampleRate == b.sampleRate && a.channels == b.channels
        && a.colourTransfer == b.colourTransfer && a.colourPrimaries == b.colourPrimaries
        && a.colourMatrix == b.colourMatrix && a.colourRange == b.colourRange && a.fieldOrder == b.fieldOrder
        && a.audioTracks == b.audioTracks && a.subtitleTracks == b.subtitleTracks && a.title == b.title;
}

// A failed QVERIFY leaves only this helper, and the caller carries on with the test marked as
// failed. The file is closed on return, so its size and times are settled before anyone takes its
// identity. Truncating keeps the same file on disk rather than making a new one.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

// Keeps a reading of the file as it is now.
bool keep(const SourceCache &cache, const QString &path, const SourceReading &reading)
{
    const std::optional<vidmill::FileIdentity> identity = vidmill::identify(path);
    if (identity)
        cache.store(*identity, reading);
    // True means only that the file could be identified. A reading that store() turned down still
    // gives true, which implausibleReadingIsNotKept() relies on.
    return identity.has_value();
}

// With this one, find() must refuse an entry whose reading did not look for the data end; the next
// one accepts such an entry.
const vidmill::WantsDataEnd always = [](const SourceInfo &) { return true; };
const vidmill::WantsDataEnd never = [](const SourceInfo &) { return false; };

struct Run
{
    // Stays -1 when the program crashed or ran out of time, so a run that did not end normally
    // cannot pass for a success.
    int exitCode = -1;
    QString text;
};

} // namespace

class TestSourceCache : public QObject
{
    Q_OBJECT

private:
    // One folder for the whole run: init() resets only the cache folder and the source, so clips
    // made by one test are still there for the next and need names of their own.
    QTemporaryDir m_dir;
    QString source() const { return m_dir.filePath(u"source.mp4"_s); }
    QString cacheFolder() const { return m_dir.filePath(u"cache"_s); }

    // Changes the source so that only its identity can tell: "append" adds data, "touch"
    // sets the modification time back, "rewrite" writes the same size anew and puts the
    // modification time back (only the change time tells), "replace" moves another file
    // of the same size and content over it.
    void changeSource(const QString &change) const
    {
        // The size goes from 4096 to 4097 bytes.
        if (change == u"append") {
            QFile f(source());
            QVERIFY(f.open(QIODevice::Append));
            f.write("y");
        } else if (change == u"touch") {
            // The content and size stay as they were. The file is opened because setFileTime()
            // works only on an open file.
            QFile f(source());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                  QFileDevice::FileModificationTime));
        } else if (change == u"rewrite") {
            struct stat before = {};
            QCOMPARE(::stat(QFile::encodeName(source()).constData(), &before), 0);
            // The change time moves on the clock's coarse ticks: written again until it has.
            struct stat after = before;
            // Ends the loop on a file system whose change time does not move; the check after the
            // loop then reports it instead of the test hanging.
            const QDeadlineTimer deadline(10000);
            while (after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec
                   && !deadline.hasExpired()) {
                // Other bytes, same length: neither the size nor the restored modification time
                // gives the change away.
                writeFile(source(), QByteArray(4096, 'z'));
                // utimensat takes the access time first, then the modification time. The change
                // time cannot be set this way; the call itself moves it to the present.
                const timespec times[2] = {before.st_atim, before.st_mtim};
                QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(source()).constData(), times, 0), 0);
                QCOMPARE(::stat(QFile::encodeName(source()).constData(), &after), 0);
            }
            QVERIFY(after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
            // Makes sure the modification time really was put back to the nanosecond. Otherwise
            // the row would pass through the modification time and prove nothing about the change
            // time.
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        } else if (change == u"replace") {
            // Written while the old source still exists, so the two cannot share an inode number.
            // The old one is removed first because QFile::rename() does not overwrite.
            const QString other = m_dir.filePath(u"other.mp4"_s);
            writeFile(other, QByteArray(4096, 'x'));
            QVERIFY(QFile::remove(source()));
            QVERIFY(QFile::rename(other, source()));
        }
    }

    // The one entry of the cache folder.
    QString entryFile() const { return QDir(cacheFolder()).entryInfoList(QDir::Files).value(0).absoluteFilePath(); }
    // Gives an empty object when there is no entry or it cannot be parsed, so a caller has to
    // check for a field before it edits and writes back.
    QJsonObject keptEntry() const
    {
        QFile f(entryFile());
        return f.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(f.readAll()).object() : QJsonObject();
    }
    void writeEntry(const QByteArray &data) const
    {
        // An empty folder gives an empty path, so an entry must have been stored before this is
        // called.
        QVERIFY(!entryFile().isEmpty());
        writeFile(entryFile(), data);
    }

private slots:
    // QtTest calls this before each test function and each data row, so no row sees an entry left
    // by the one before. The cache folder itself goes too, not just its files.
    void init()
    {
        QDir(cacheFolder()).removeRecursively();
        writeFile(source(), QByteArray(4096, 'x'));
    }

    void keptReadingComesBack()
    {
        const SourceCache cache(cacheFolder());
        QVERIFY(keep(cache, source(), sampleReading()));
        const std::optional<SourceReading> kept = cache.find(source(), always);
        QVERIFY(kept && kept->info);
        QVERIFY(sameInfo(*kept->info, *sampleReading().info));
        QVERIFY(kept->dataEndRead);
        QCOMPARE(kept->dataEnd, sampleReading().dataEnd);
    }

    // The probes of one add put their readings aside, where a later probe finds them;
    // the cache gets them together, newest kept, and the folder aside goes.
    void pendingReadingsAreKeptTogether()
    {
        const QString pending = cacheFolder() + u"/pending-1"_s;
        // The limit of three entries is below the five files stored, so that putting them together
        // also has to drop some.
        SourceCache probe(cacheFolder(), 3);
        probe.setPending(pending);
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            files << m_dir.filePath(u"pending%1.flv"_s.arg(i));
            writeFile(files.last(), QByteArray(100 + i, 'p'));
            QVERIFY(keep(probe, files.last(), sampleReading()));
        }
        // Counts files directly in the cache folder; the readings put aside lie one level deeper
        // and do not show.
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files).size(), 0);
        // The cache that was given the pending folder finds its reading there, while one without
        // it sees nothing until keepPending() has run.
        QVERIFY(probe.find(files.at(2), always));
        QVERIFY(!SourceCache(cacheFolder()).find(files.at(2), always));

        // Beside it: the pending readings of a program that crashed, and of one that runs.
        const QString crashed = cacheFolder() + u"/pending-2147483646-1"_s;
        // The first number in the name is a process id. This test's own belongs to a running
        // program; 2147483646 above is beyond the largest id Linux gives out, so its owner counts
        // as gone.
        const QString running = cacheFolder() + u"/pending-%1-7"_s.arg(QCoreApplication::applicationPid());
        for (const QString &folder : {crashed, running}) {
            QVERIFY(QDir().mkpath(folder));
            writeFile(folder + u"/entry"_s, "{}");
        }

        // Takes over the folder it is given, clears away the crashed program's and leaves the
        // running one's alone, since that program may still be writing there.
        SourceCache(cacheFolder(), 3).keepPending(pending);
        QVERIFY(!QFileInfo::exists(pending));
        QVERIFY(!QFileInfo::exists(crashed));
        QVERIFY(QFileInfo::exists(running + u"/entry"_s));
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files).size(), 3);
        // Only the number of survivors is checked, not which ones: the five readings were stored
        // too close together to tell their ages apart reliably.
        const auto found = std::count_if(files.begin(), files.end(),
                                         [&](const QString &f) { return SourceCache(cacheFolder()).find(f, always).has_value(); });
        QCOMPARE(found, 3);
    }

    // Any sign that the file is not the one read, and the entry does not hold.
    void changedFileIsReadAgain_data()
    {
        // The first four changes are made to the source by changeSource(); "build" and "garbage"
        // leave the source alone and alter the entry instead.
        QTest::addColumn<QString>("change");
        QTest::newRow("data added") << u"append"_s;
        QTest::newRow("time changed") << u"touch"_s;
        QTest::newRow("same size rewritten, time put back") << u"rewrite"_s;
        QTest::newRow("another file moved over it") << u"replace"_s;
        QTest::newRow("kept by another build") << u"build"_s;
        QTest::newRow("entry broken") << u"garbage"_s;
    }
    void changedFileIsReadAgain()
    {
        QFETCH(QString, change);
        const SourceCache cache(cacheFolder());
        QVERIFY(keep(cache, source(), sampleReading()));
        // The entry has to hold before the change, or the refusal at the end would prove nothing.
        QVERIFY(cache.find(source(), always));
        if (change == u"build") {
            QJsonObject entry = keptEntry();
            entry[u"build"_s] = u"0.0.1"_s;
            writeEntry(QJsonDocument(entry).toJson());
        } else if (change == u"garbage") {
            // JSON cut off in the middle, as a half-written entry would be.
            writeEntry("{\"format\": 1, \"info\": [1,");
        } else {
            changeSource(change);
        }
        QVERIFY(!cache.find(source(), always));
    }

    // A conversion that did not look for the data end cannot serve a probe that must.
    void dataEndNotKept()
    {
        const SourceCache cache(cacheFolder());
        SourceReading reading = sampleReading();
        reading.dataEndRead = false;
        reading.dataEnd.reset();
        QVERIFY(keep(cache, source(), reading));
        QVERIFY(!cache.find(source(), always));
        QVERIFY(cache.find(source(), never));
        // An empty function asks for no data end, just like never.
        QVERIFY(cache.find(source(), {}));
    }

    void readerAskedOnlyWhenNothingHolds()
    {
        int reads = 0;
        // The reader below captures this by reference, so assigning to it later changes what the
        // next read gives.
        SourceReading answer = sampleReading();
        const vidmill::SourceReader reader = vidmill::cachedReader(
            SourceCache(cacheFolder()), [&](const QString &, const vidmill::WantsDataEnd &) {
                ++reads;
                return answer;
            });
        QVERIFY(sameInfo(*reader(source(), always).info, *answer.info));
        QVERIFY(sameInfo(*reader(source(), always).info, *answer.info));
        QCOMPARE(reads, 1);
        // Ten bytes instead of 4096 give the source a new identity, so the kept entry no longer
        // holds.
        writeFile(source(), QByteArray(10, 'n'));
        reader(source(), always);
        QCOMPARE(reads, 2);
        // What is no media file is asked again each time: nothing is kept of it.
        answer = SourceReading{};
        // Eleven bytes, so that the entry of the ten-byte file cannot answer. Both calls then
        // reach the reader and the count goes from 2 to 4.
        writeFile(source(), QByteArray(11, 'n'));
        QVERIFY(!reader(source(), always).info);
        QVERIFY(!reader(source(), always).info);
        QCOMPARE(reads, 4);
    }

    // A file that changes while it is read may have given a mix of old and new: nothing
    // is kept of that reading, and the next run reads the file again and keeps that.
    void sourceChangedWhileReadIsReadAgain_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("data added") << u"append"_s;
        QTest::newRow("same size rewritten, time put back") << u"rewrite"_s;
        QTest::newRow("another file moved over it") << u"replace"_s;
    }
    void sourceChangedWhileReadIsReadAgain()
    {
        QFETCH(QString, change);
        int reads = 0;
        const vidmill::SourceReader reader = vidmill::cachedReader(
            SourceCache(cacheFolder()), [&](const QString &, const vidmill::WantsDataEnd &) {
                // Between the identity taken before the read and the store after it.
                if (++reads == 1)
                    changeSource(change);
                // The reading is the same on both calls, so only the changed identity can keep the
                // first from being stored.
                return sampleReading();
            });
        QVERIFY(sameInfo(*reader(source(), always).info, *sampleReading().info));
        // A failed check inside changeSource() returns only from there, so the test has to stop
        // here itself.
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files), QStringList());
        // The source now stays still, so this second read is kept and the third call is answered
        // from the cache with the count still at 2.
        reader(source(), always);
        QCOMPARE(reads, 2);
        reader(source(), always);
        QCOMPARE(reads, 2);
    }

    // An entry whose fields are not what a reading of a real source holds counts as
    // absent: the source is read again and the new reading kept in its place.
    void damagedEntryIsReadAgain_data()
    {
        QTest::addColumn<QString>("field"); // "info/<name>" or a field of the entry itself
        QTest::addColumn<QJsonValue>("value"); // undefined: the field is missing
        QTest::addColumn<bool>("damaged");
        // Rows are damaged unless they say otherwise; the few marked false show where the accepted
        // range ends.
        const auto row = [](const char *name, const QString &field, const QJsonValue &value, bool damaged = true) {
            QTest::newRow(name) << field << value << damaged;
        };
        // The control row: the same 720 goes back in, which shows that rewriting the entry's JSON
        // does not spoil it by itself.
        row("written back as it was", u"info/width"_s, 720, false);
        // Exactly -1 stands for an unknown duration and is accepted, while -5 further down is
        // refused.
        row("unknown duration", u"info/duration"_s, -1, false);
        row("no packet read", u"dataEnd"_s, QJsonValue::Null, false);
        row("width zero", u"info/width"_s, 0);
        row("width negative", u"info/width"_s, -720);
        row("width beyond any picture", u"info/width"_s, 1e6);
        // Too large for a 32-bit int, so the number has to be judged before it is narrowed to one.
        row("width beyond a whole number", u"info/width"_s, 1e12);
        row("height a text", u"info/height"_s, u"576"_s);
        row("height not whole", u"info/height"_s, 576.5);
        row("height missing", u"info/height"_s, QJsonValue::Undefined);
        row("rotation not a quarter turn", u"info/rotation"_s, 45);
        row("rotation a full turn", u"info/rotation"_s, 360);
        row("pixel shape zero", u"info/sarNum"_s, 0);
        row("pixel shape negative", u"info/sarDen"_s, -45);
        row("pixel shape beyond range", u"info/sarNum"_s, 6400);
        row("frame rate negative", u"info/frameRate"_s, -25);
        row("frame rate beyond any source", u"info/frameRate"_s, 100000);
        row("frame rate a text", u"info/frameRate"_s, u"fast"_s);
        row("duration negative", u"info/duration"_s, -5);
        row("duration a text", u"info/duration"_s, u"7.6"_s);
        // The limit is 86400 seconds, 24 times 3600, and is itself outside: 86399.5 is accepted
        // and 86400 is not.
        row("duration just short of a day", u"info/duration"_s, 86399.5, false);
        row("duration a day", u"info/duration"_s, 86400);
        row("duration a hundred hours", u"info/duration"_s, 360000);
        row("duration past any whole number", u"info/duration"_s, 1e300);
        row("data end a hundred hours", u"dataEnd"_s, 360000);
        row("data end past any whole number", u"dataEnd"_s, 1e300);
        row("no streams but a video", u"info/streams"_s, 0);
        row("stream count negative", u"info/streams"_s, -1);
        // With three streams the valid indexes are 0 to 2.
        row("video index past the streams", u"info/videoIndex"_s, 3);
        row("audio on the video's stream", u"info/audioIndex"_s, 1);
        row("sample rate negative", u"info/sampleRate"_s, -48000);
        row("channels negative", u"info/channels"_s, -2);
        // A line break inside a name would start a line of its own where the name is printed, here
        // one that looks like vidmill's own "Error:" lines.
        row("codec with a line of its own", u"info/videoCodec"_s, u"h264\nError: none"_s);
        row("format name a number", u"info/format"_s, 7);
        row("field order with a line of its own", u"info/fields"_s, u"tt\nError: none"_s);
        row("title longer than a report shows", u"info/title"_s, QString(101, u'x'));
        row("tracks missing", u"info/subtitleTracks"_s, QJsonValue::Undefined);
        // Only the index is wrong, 7 where there are three streams; the other fields are well
        // formed so that they cannot be the reason for the refusal.
        row("a track past the streams", u"info/subtitleTracks"_s,
            QJsonArray{QJsonObject{{u"index"_s, 7}, {u"language"_s, u"fre"_s}, {u"codec"_s, u"ass"_s},
                                   {u"channels"_s, 0}, {u"picture"_s, false}, {u"default"_s, false},
                                   {u"forced"_s, false}}});
        row("a track's language a number", u"info/audioTracks"_s,
            QJsonArray{QJsonObject{{u"index"_s, 0}, {u"language"_s, 5}, {u"codec"_s, u"aac"_s},
                                   {u"channels"_s, 2}, {u"picture"_s, false}, {u"default"_s, true},
                                   {u"forced"_s, false}}});
        // audioIndex still says 0, but no track in the list has that index any more.
        row("the converted audio without its track", u"info/audioTracks"_s, QJsonArray{});
        row("data end a text", u"dataEnd"_s, u"end"_s);
        // Replaces the whole info object, so it takes the branch for fields of the entry itself.
        row("reading a list", u"info"_s, QJsonArray{1, 2});
    }
    void damagedEntryIsReadAgain()
    {
        QFETCH(QString, field);
        QFETCH(QJsonValue, value);
        QFETCH(bool, damaged);
        int reads = 0;
        const vidmill::SourceReader reader = vidmill::cachedReader(
            SourceCache(cacheFolder()), [&](const QString &, const vidmill::WantsDataEnd &) {
                ++reads;
                return sampleReading();
            });
        reader(source(), always);
        QJsonObject entry = keptEntry();
        QVERIFY(entry.contains(u"info"));
        if (field.startsWith(u"info/")) {
            QJsonObject info = entry[u"info"].toObject();
            // A misspelt field name in a row fails here instead of adding a field that nobody
            // reads. Five characters are cut for "info/", so "info/width" gives "width".
            QVERIFY(info.contains(field.mid(5)));
            info[field.mid(5)] = value; // an undefined value removes the field
            // The object taken out above is a copy, so the edit counts only once it is put back.
            entry[u"info"_s] = info;
        } else {
            entry[field] = value;
        }
        writeEntry(QJsonDocument(entry).toJson());

        QCOMPARE(SourceCache(cacheFolder()).find(source(), always).has_value(), !damaged);
        const SourceReading given = reader(source(), always);
        QVERIFY(given.info);
        // One read filled the cache at the start; a damaged entry costs a second, a sound one
        // none.
        QCOMPARE(reads, damaged ? 2 : 1);
        if (damaged)
            QVERIFY(sameInfo(*given.info, *sampleReading().info));
        // The count must not move again: after a damaged entry, this shows that the new reading
        // took its place.
        reader(source(), always);
        QCOMPARE(reads, damaged ? 2 : 1);
    }

    // A reading with a value no real source has is not kept, so it cannot come back.
    void implausibleReadingIsNotKept_data()
    {
        // A column of this type works only because SourceReading is declared as a metatype at the
        // top. Each row spoils one value of an otherwise good reading.
        QTest::addColumn<SourceReading>("reading");
        SourceReading turned = sampleReading();
        turned.info->rotation = 45;
        QTest::newRow("rotation not a quarter turn") << turned;
        SourceReading flat = sampleReading();
        flat.info->height = 0;
        QTest::newRow("a video without height") << flat;
        SourceReading endless = sampleReading();
        // JSON has no infinity and Qt writes null for it, which in dataEnd is the valid "no packet
        // read". It therefore has to be refused before it is written.
        endless.dataEnd = std::numeric_limits<double>::infinity();
        QTest::newRow("data end infinite") << endless;
        SourceReading late = sampleReading();
        late.dataEnd = 1e300;
        QTest::newRow("data end a day or more in") << late;
        SourceReading overlong = sampleReading();
        overlong.info->durationSeconds = 360000;
        QTest::newRow("length a hundred hours") << overlong;
        SourceReading unclocked = sampleReading();
        // Every ordered comparison with NaN is false, so a check that only asks whether the rate
        // is too low or too high would let it through.
        unclocked.info->frameRate = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("frame rate not a number") << unclocked;
    }
    void implausibleReadingIsNotKept()
    {
        QFETCH(SourceReading, reading);
        const SourceCache cache(cacheFolder());
        QVERIFY(keep(cache, source(), reading));
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files), QStringList());
        QVERIFY(!cache.find(source(), always));
    }

    void oldestEntriesGo()
    {
        const SourceCache cache(cacheFolder(), 3);
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            files << m_dir.filePath(u"clip%1.flv"_s.arg(i));
            writeFile(files.last(), QByteArray(100 + i, 'c'));
            QVERIFY(keep(cache, files.last(), sampleReading()));
            // Entries made in the same instant still have an order.
            const QDir dir(cacheFolder());
            // Gives the entry just stored a time of its own in the past: 100 seconds ago for the
            // first file, 60 for the fifth. Entries already set back are older than five seconds
            // and are left as they are, so the order of storing is the order of age.
            for (const QFileInfo &e : dir.entryInfoList(QDir::Files)) {
                QFile f(e.absoluteFilePath());
                if (f.open(QIODevice::ReadWrite) && e.lastModified() > QDateTime::currentDateTime().addSecs(-5))
                    f.setFileTime(QDateTime::currentDateTime().addSecs(-100 + i * 10), QFileDevice::FileModificationTime);
            }
        }
        QCOMPARE(QDir(cacheFolder()).entryList(QDir::Files).size(), 3);
        QVERIFY(!cache.find(files.at(0), always));
        QVERIFY(!cache.find(files.at(1), always));
        QVERIFY(cache.find(files.at(4), always));
    }

    // The real program: a copy with its reader module and one without, sharing one cache.
    void conversionAfterTheProbeNeedsNoReader()
    {
        const QString built = qEnvironmentVariable("QEROMUX_APP_DIR");
        const QString full = m_dir.filePath(u"full"_s), bare = m_dir.filePath(u"bare"_s);
        QVERIFY(QDir().mkpath(full) && QDir().mkpath(bare));
        QVERIFY(QFile::copy(built + u"/vidmill"_s, full + u"/vidmill"_s));
        // The module may lie in a subfolder of the program folder, so its parent is made before
        // the copy.
        const QString module = u"/"_s + QLatin1StringView(vidmill::readerModuleInProgramFolder);
        QVERIFY(QDir().mkpath(QFileInfo(full + module).path()));
        QVERIFY(QFile::copy(built + module, full + module));
        QVERIFY(QFile::copy(built + u"/vidmill"_s, bare + u"/vidmill"_s));
        const QString clip = m_dir.filePath(u"clip.flv"_s);
        QVERIFY(testclips::make(clip, testclips::Kind::FlashVideo, 3));

        const auto vidmill = [&](const QString &folder, const QStringList &args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // Both copies share this cache, and the user's own is neither read nor written.
            env.insert(u"XDG_CACHE_HOME"_s, m_dir.filePath(u"xdgcache"_s));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(folder + u"/vidmill"_s, QStringList{QStringLiteral(QEROMUX_TOOL_MARKER)} + args);
            Run run;
            // After a timeout the exit code stays -1, and the QProcess destructor kills the
            // program when the lambda returns.
            if (p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit)
                run.exitCode = p.exitCode();
            run.text = QString::fromUtf8(p.readAll());
            return run;
        };
        const QString output = m_dir.filePath(u"clip.mp4"_s);
        const QStringList convert{u"-y"_s, u"-i"_s, clip, u"-ss"_s, u"00:00:00"_s, u"-t"_s, u"00:00:02"_s,
                                  u"-vcodec"_s, u"mpeg4"_s, u"-b"_s, u"300k"_s, u"-acodec"_s, u"libfaac"_s,
                                  u"-s"_s, u"320*240"_s, output};

        // Without the module a source nobody read before cannot be read, and says why.
        Run run = vidmill(bare, {u"-i"_s, clip});
        // Also shows that the bare copy really lacks its reader and that the cache starts empty;
        // without this the later success would prove little.
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.text.contains(u"Error: Unable to load vidmill's reader"_s), qPrintable(run.text));

        run = vidmill(full, {u"-i"_s, clip});
        QVERIFY2(run.exitCode == 0 && run.text.contains(u"Duration: 00:00:03"_s), qPrintable(run.text));
        // The bare copy cannot read the clip itself, so success means that the reading came from
        // the probe just before.
        run = vidmill(bare, convert);
        QVERIFY2(run.exitCode == 0, qPrintable(run.text));
        QProcess probe;
        probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s, u"-of"_s,
                                   u"csv=p=0"_s, output});
        QVERIFY(probe.waitForFinished(30000));
        // The clip has three seconds and -t asks for two. Empty output from ffprobe converts to 0
        // and fails as well.
        QVERIFY2(std::abs(probe.readAllStandardOutput().trimmed().toDouble() - 2.0) < 0.15, "not two seconds");

        // A new clip at the same path is read again: the copy without the module cannot.
        QVERIFY(testclips::make(clip, testclips::Kind::FlashVideo, 2));
        run = vidmill(bare, convert);
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.text.contains(u"Unable to load vidmill's reader"_s), qPrintable(run.text));
        // The full copy converts the same clip, so the failure above came from the missing reader
        // and not from the clip or the arguments.
        QVERIFY(vidmill(full, convert).exitCode == 0);
    }
};

QTEST_GUILESS_MAIN(TestSourceCache)
#include "tst_sourcecache.moc"
