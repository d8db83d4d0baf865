// What vidmill keeps of the sources it read: a conversion after the app's probe starts
// without ffmpeg's libraries, and a file that changed in any way is read again.

#include "tools/vidmill/sourcecache.h"
#include "tests/common/testclips.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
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

namespace {

SourceReading sampleReading()
{
    SourceInfo info;
    info.formatName = u"mov,mp4,m4a,3gp,3g2,mj2"_s;
    info.durationSeconds = 7.6;
    info.streamCount = 2;
    info.videoIndex = 1;
    info.videoCodec = u"h264"_s;
    info.width = 720;
    info.height = 576;
    info.pixelFormat = u"yuv420p"_s;
    info.frameRate = 30000.0 / 1001;
    info.rotation = 90;
    info.sarNum = 64;
    info.sarDen = 45;
    info.audioIndex = 0;
    info.audioCodec = u"aac"_s;
    info.sampleRate = 48000;
    info.channels = 2;
    SourceReading reading;
    reading.info = info;
    reading.dataEndRead = true;
    reading.dataEnd = 7.56;
    return reading;
}

bool sameInfo(const SourceInfo &a, const SourceInfo &b)
{
    return a.formatName == b.formatName && a.durationSeconds == b.durationSeconds && a.streamCount == b.streamCount
        && a.videoIndex == b.videoIndex && a.videoCodec == b.videoCodec && a.width == b.width && a.height == b.height
        && a.pixelFormat == b.pixelFormat && a.frameRate == b.frameRate && a.rotation == b.rotation
        && a.sarNum == b.sarNum && a.sarDen == b.sarDen && a.audioIndex == b.audioIndex
        && a.audioCodec == b.audioCodec && a.sampleRate == b.sampleRate && a.channels == b.channels;
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

const vidmill::WantsDataEnd always = [](const SourceInfo &) { return true; };
const vidmill::WantsDataEnd never = [](const SourceInfo &) { return false; };

struct Run
{
    int exitCode = -1;
    QString text;
};

} // namespace

class TestSourceCache : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString source() const { return m_dir.filePath(u"source.mp4"_s); }
    QString cacheFolder() const { return m_dir.filePath(u"cache"_s); }

private slots:
    void init()
    {
        QDir(cacheFolder()).removeRecursively();
        writeFile(source(), QByteArray(4096, 'x'));
    }

    void keptReadingComesBack()
    {
        const SourceCache cache(cacheFolder());
        cache.store(source(), sampleReading());
        const std::optional<SourceReading> kept = cache.find(source(), always);
        QVERIFY(kept && kept->info);
        QVERIFY(sameInfo(*kept->info, *sampleReading().info));
        QVERIFY(kept->dataEndRead);
        QCOMPARE(kept->dataEnd, sampleReading().dataEnd);
    }

    // Any sign that the file is not the one read, and the entry does not hold.
    void changedFileIsReadAgain_data()
    {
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
        cache.store(source(), sampleReading());
        QVERIFY(cache.find(source(), always));
        const QString entry = QDir(cacheFolder()).entryInfoList(QDir::Files).value(0).absoluteFilePath();
        QVERIFY(!entry.isEmpty());
        if (change == u"append") {
            QFile f(source());
            QVERIFY(f.open(QIODevice::Append));
            f.write("y");
        } else if (change == u"touch") {
            QFile f(source());
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.setFileTime(f.fileTime(QFileDevice::FileModificationTime).addSecs(-60),
                                  QFileDevice::FileModificationTime));
        } else if (change == u"rewrite") {
            // Only the change time tells: the modification time is put back to the nanosecond.
            struct stat before = {};
            QCOMPARE(::stat(QFile::encodeName(source()).constData(), &before), 0);
            QTest::qWait(20);
            writeFile(source(), QByteArray(4096, 'z'));
            const timespec times[2] = {before.st_atim, before.st_mtim};
            QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(source()).constData(), times, 0), 0);
        } else if (change == u"replace") {
            const QString other = m_dir.filePath(u"other.mp4"_s);
            writeFile(other, QByteArray(4096, 'x'));
            QVERIFY(QFile::remove(source()));
            QVERIFY(QFile::rename(other, source()));
        } else {
            QFile f(entry);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QJsonObject o = QJsonDocument::fromJson(f.readAll()).object();
            o[u"build"_s] = u"0.0.1"_s;
            f.resize(0);
            f.seek(0);
            f.write(change == u"build" ? QJsonDocument(o).toJson() : QByteArray("{\"format\": 1, \"info\": [1,"));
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
        cache.store(source(), reading);
        QVERIFY(!cache.find(source(), always));
        QVERIFY(cache.find(source(), never));
        QVERIFY(cache.find(source(), {}));
    }

    void readerAskedOnlyWhenNothingHolds()
    {
        int reads = 0;
        SourceReading answer = sampleReading();
        const vidmill::SourceReader reader = vidmill::cachedReader(
            SourceCache(cacheFolder()), [&](const QString &, const vidmill::WantsDataEnd &) {
                ++reads;
                return answer;
            });
        QVERIFY(sameInfo(*reader(source(), always).info, *answer.info));
        QVERIFY(sameInfo(*reader(source(), always).info, *answer.info));
        QCOMPARE(reads, 1);
        writeFile(source(), QByteArray(10, 'n'));
        reader(source(), always);
        QCOMPARE(reads, 2);
        // What is no media file is asked again each time: nothing is kept of it.
        answer = SourceReading{};
        writeFile(source(), QByteArray(11, 'n'));
        QVERIFY(!reader(source(), always).info);
        QVERIFY(!reader(source(), always).info);
        QCOMPARE(reads, 4);
    }

    void oldestEntriesGo()
    {
        const SourceCache cache(cacheFolder(), 3);
        QStringList files;
        for (int i = 0; i < 5; ++i) {
            files << m_dir.filePath(u"clip%1.flv"_s.arg(i));
            writeFile(files.last(), QByteArray(100 + i, 'c'));
            cache.store(files.last(), sampleReading());
            // Entries made in the same instant still have an order.
            const QDir dir(cacheFolder());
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
        const QString module = u"/"_s + QLatin1StringView(vidmill::readerModuleInProgramFolder);
        QVERIFY(QDir().mkpath(QFileInfo(full + module).path()));
        QVERIFY(QFile::copy(built + module, full + module));
        QVERIFY(QFile::copy(built + u"/vidmill"_s, bare + u"/vidmill"_s));
        const QString clip = m_dir.filePath(u"clip.flv"_s);
        QVERIFY(testclips::make(clip, testclips::Kind::FlashVideo, 3));

        const auto vidmill = [&](const QString &folder, const QStringList &args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(u"XDG_CACHE_HOME"_s, m_dir.filePath(u"xdgcache"_s));
            p.setProcessEnvironment(env);
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(folder + u"/vidmill"_s, QStringList{QStringLiteral(QEROMUX_TOOL_MARKER)} + args);
            Run run;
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
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.text.contains(u"Error: Unable to load vidmill's reader"_s), qPrintable(run.text));

        run = vidmill(full, {u"-i"_s, clip});
        QVERIFY2(run.exitCode == 0 && run.text.contains(u"Duration: 00:00:03"_s), qPrintable(run.text));
        run = vidmill(bare, convert);
        QVERIFY2(run.exitCode == 0, qPrintable(run.text));
        QProcess probe;
        probe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s, u"format=duration"_s, u"-of"_s,
                                   u"csv=p=0"_s, output});
        QVERIFY(probe.waitForFinished(30000));
        QVERIFY2(std::abs(probe.readAllStandardOutput().trimmed().toDouble() - 2.0) < 0.15, "not two seconds");

        // A new clip at the same path is read again: the copy without the module cannot.
        QVERIFY(testclips::make(clip, testclips::Kind::FlashVideo, 2));
        run = vidmill(bare, convert);
        QVERIFY(run.exitCode != 0);
        QVERIFY2(run.text.contains(u"Unable to load vidmill's reader"_s), qPrintable(run.text));
        QVERIFY(vidmill(full, convert).exitCode == 0);
    }
};

QTEST_GUILESS_MAIN(TestSourceCache)
#include "tst_sourcecache.moc"
