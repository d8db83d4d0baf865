/*
 * Checks the way of converted videos onto an iPod: finding iPods among the mounts, reading their
 * name and model, holding a video against what a model plays, and copying and listing it. The
 * iPods are folders built by ipodfolder in temporary places, and the clips are made once in
 * initTestCase() and shared. Tests that add videos read the database before and after, to show
 * that what was there stays. The transfer test runs no conversion; it emits the signals of
 * ConversionRun itself and holds the copying back with semaphores to check the order of events.
 */
#include "convert/conversionrun.h"
#include "devices/ipodlibrary.h"
#include "devices/ipodmodels.h"
#include "devices/ipodtransfer.h"
#include "devices/ipodvideo.h"
#include "devices/ipodwatch.h"
#include "jobs/joblistmodel.h"
#include "jobs/startrecord.h"

#include "tests/common/ipodfolder.h"
#include "tests/common/programfolder.h"
#include "tests/common/testclips.h"

#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>

using namespace qeromux;
using namespace Qt::StringLiterals;

// A tmpfs of a given size, mounted for one test and unmounted after it.
struct SmallDisk
{
    QString folder;
    // Stays false when mount fails, for instance without root rights. The test then skips, and the
    // destructor leaves the folder alone.
    bool mounted = false;
    SmallDisk(const QString &at, qint64 bytes) : folder(at)
    {
        QDir().mkpath(at);
        // execute() gives the exit code, or a negative number when the program cannot be started,
        // so only 0 means mounted.
        mounted = QProcess::execute(u"mount"_s, {u"-t"_s, u"tmpfs"_s, u"-o"_s, u"size=%1"_s.arg(bytes), u"tmpfs"_s, at}) == 0;
    }
    ~SmallDisk()
    {
        if (mounted)
            QProcess::execute(u"umount"_s, {folder});
    }
    // Takes up room until about `left` bytes stay free.
    bool fillUntilFree(qint64 left) const
    {
        QFile filler(folder + u"/filler"_s);
        // With 6 MiB free and 1 MiB to be left, 5 MiB are written. If less than `left` is free
        // already, take is not above 0 and the result is false.
        const qint64 take = freeBytesAt(folder) - left;
        // flush() hands buffered bytes to the file system before the free space is read again.
        // That reading may lie up to 64 KiB above `left`, as a file system gives out room in
        // blocks. The filler stays until the disk is unmounted.
        return take > 0 && filler.open(QIODevice::WriteOnly) && filler.write(QByteArray(take, 'x')) == take && filler.flush()
               && freeBytesAt(folder) < left + (64 << 10);
    }
};

class TestIpodLibrary : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_clips;
    QString m_appDir;
    QString clip(const QString &name) const { return m_clips.filePath(name); }

    // An iPod with two songs and a playlist, as it comes from a music manager.
    QString musicIpod(const QTemporaryDir &root, const QString &model, bool withFirewireId)
    {
        return musicIpodIn(root.path(), model, withFirewireId);
    }
    // Takes the parent as a path, so that the iPod can also be built on a SmallDisk. Gives an
    // empty text when a step fails, which callers must check before they use the folder.
    QString musicIpodIn(const QString &parent, const QString &model, bool withFirewireId)
    {
        // The folder's name differs from the iPod's own name on purpose: an error text that says
        // "IPOD" shows that the name could not be taken from the database.
        const QString folder = parent + QStringLiteral("/IPOD");
        if (!ipodfolder::make(folder, model, QStringLiteral("Ann's iPod"), withFirewireId)
            || !ipodfolder::addMusic(folder, clip(QStringLiteral("song.mp3")), {QStringLiteral("First Song"), QStringLiteral("Second")},
                                     QStringLiteral("Road")))
            return {};
        return folder;
    }

    IpodVideo video(const QString &name, const QTemporaryDir &scratch) const
    {
        // The title is the file name without its ending, such as "Birthday party" for "Birthday
        // party.mp4".
        return describeIpodVideo(clip(name), QFileInfo(name).completeBaseName(), IpodVideoKind::Movie, m_appDir, scratch.path());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(programfolder::useOwn());
        m_appDir = qEnvironmentVariable("QEROMUX_APP_DIR");
        QVERIFY(m_clips.isValid());
        QVERIFY(testclips::make(clip(QStringLiteral("song.mp3")), testclips::Kind::AudioOnly, 1));
        // The last argument is the length in seconds. The two clips differ in it, so that
        // addsConvertedVideos() can tell from the listed 2000 and 3000 ms which is which.
        QVERIFY(testclips::make(clip(QStringLiteral("Holiday.mp4")), testclips::Kind::BaselineMp4, 2));
        QVERIFY(testclips::make(clip(QStringLiteral("Birthday party.mp4")), testclips::Kind::BaselineMp4, 3));
    }

    void findsIpodsInMountTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QStringList>("found");
        // "@" stands for the temporary folder, whose path is known only when the test runs and is
        // put in there.
        QTest::newRow("mounted") << u"/dev/sdb1 @/ANN vfat rw 0 0\n/dev/sda1 / ext4 rw 0 0\n"_s << QString() << QStringList{u"@/ANN"_s};
        // The mount table writes a blank as \040, its octal code; the folder found must have the
        // blank again.
        QTest::newRow("blank in name") << u"/dev/sdb1 @/ANN\\040IPOD vfat rw 0 0\n"_s << QString() << QStringList{u"@/ANN IPOD"_s};
        // The extra folders are parted by colons. The missing one is dropped, and "@/ANN/" is the
        // same folder as "@/ANN", so it is listed once.
        QTest::newRow("extra folders") << QString() << u"@/ANN:@/missing:@/ANN/"_s << QStringList{u"@/ANN"_s};
        QTest::newRow("nothing") << u"proc /proc proc rw 0 0\n"_s << QString() << QStringList();
    }

    void findsIpodsInMountTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, extra);
        QFETCH(QStringList, found);
        QTemporaryDir root;
        const QString base = root.path();
        for (const QString &name : {u"ANN"_s, u"ANN IPOD"_s}) {
            QVERIFY(QDir().mkpath(base + u"/"_s + name + u"/iPod_Control/iTunes"_s));
            // An empty database file is enough for a candidate; its content does not matter at
            // this stage.
            QFile db(ipodDatabasePath(base + u"/"_s + name));
            QVERIFY(db.open(QIODevice::WriteOnly));
        }
        table.replace(u"@"_s, base);
        extra.replace(u"@"_s, base);
        found.replaceInStrings(u"@"_s, base);
        QCOMPARE(ipodMountCandidates(table, extra), found);
    }

    // The box's choice as iPods come and go: actions stay, a chosen iPod is followed
    // to its new place, one that went gives "No Action".
    void afterDoneChoiceFollowsIpods_data()
    {
        // The index counts the fixed actions first, from 0 "No Action" to 4 "Stand By"; the iPods
        // follow from 5 in the order of the list.
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("ipods");
        QTest::addColumn<int>("kept");
        QTest::newRow("action stays") << 1 << QString() << QStringList{u"/a"_s} << 1;
        QTest::newRow("Stand By stays without iPods") << 4 << QString() << QStringList() << 4;
        QTest::newRow("iPod stays") << 5 << u"/a"_s << QStringList{u"/a"_s} << 5;
        // /b is now second in the list: 5 + 1 = 6. The folder decides, not the old index, which
        // would now point at /a.
        QTest::newRow("iPod moved down") << 5 << u"/b"_s << QStringList{u"/a"_s, u"/b"_s} << 6;
        QTest::newRow("iPod gone") << 6 << u"/b"_s << QStringList{u"/a"_s} << 0;
    }

    void afterDoneChoiceFollowsIpods()
    {
        QFETCH(int, current);
        QFETCH(QString, chosen);
        QFETCH(QStringList, ipods);
        QFETCH(int, kept);
        QList<IpodInfo> infos;
        for (const QString &folder : ipods)
            infos << IpodInfo{folder, folder, {}, {}, IpodFamily::Classic};
        QCOMPARE(afterDoneIndex(current, chosen, infos), kept);
    }

    // The watch tells of iPods plugged in or out, and reads a database only then.
    void watchTellsChanges()
    {
        // The watch gets both by reference through its callbacks, so the test plugs iPods in and
        // out by changing the list between two calls of check().
        QStringList folders;
        int reads = 0;
        IpodWatch watch({[&] { return folders; },
                         [&](const QString &folder, IpodInfo *info) {
                             ++reads;
                             info->mountPoint = folder;
                             // A folder that is found but whose database cannot be read; it must
                             // not appear among the iPods.
                             return folder != u"/broken"_s;
                         }},
                        60000);
        QSignalSpy changed(&watch, &IpodWatch::changed);
        watch.check();
        // Nothing was there before and nothing is there now, so the first look is no change.
        QCOMPARE(changed.size(), 0);
        folders = {u"/a"_s, u"/broken"_s};
        watch.check();
        QCOMPARE(changed.size(), 1);
        QCOMPARE(watch.ipods().size(), 1);
        QCOMPARE(watch.ipods().first().mountPoint, u"/a"_s);
        watch.check();
        QCOMPARE(changed.size(), 1);
        // One read for each of the two new folders. The second look at the same list adds none, so
        // the broken one is not tried again either.
        QCOMPARE(reads, 2);
        folders.clear();
        watch.check();
        QCOMPARE(changed.size(), 2);
        QVERIFY(watch.ipods().isEmpty());
    }

    void readsNameAndModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("firewireId");
        QTest::addColumn<QString>("modelName");
        QTest::addColumn<IpodFamily>("family");
        QTest::newRow("iPod video") << u"MA002"_s << false << u"Video (White)"_s << IpodFamily::Video;
        // The classic gets a FireWire ID, as an add to it fails without one; see the row "FireWire
        // ID unknown" further down.
        QTest::newRow("iPod classic") << u"MB029"_s << true << u"Classic (Silver)"_s << IpodFamily::Classic;
    }

    void readsNameAndModel()
    {
        QFETCH(QString, model);
        QFETCH(bool, firewireId);
        QFETCH(QString, modelName);
        QFETCH(IpodFamily, family);
        QTemporaryDir root;
        const QString folder = musicIpod(root, model, firewireId);
        QVERIFY(!folder.isEmpty());
        // The first of the two folders does not exist and must be passed over without hiding the
        // second.
        qputenv("QEROMUX_IPOD_MOUNTS", QFile::encodeName(root.filePath(u"elsewhere"_s) + u":"_s + folder));
        const QList<IpodInfo> ipods = IpodLibrary::connectedIpods();
        // Taken away before the checks, so that a failing one does not leave the test iPod to
        // later tests.
        qunsetenv("QEROMUX_IPOD_MOUNTS");
        QCOMPARE(ipods.size(), 1);
        QCOMPARE(ipods.first().mountPoint, folder);
        QCOMPARE(ipods.first().name, u"Ann's iPod"_s);
        QCOMPARE(ipods.first().modelName, modelName);
        QCOMPARE(ipods.first().modelNumber, model);
        QCOMPARE(ipods.first().family, family);
    }

    void addsConvertedVideos_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<bool>("firewireId");
        QTest::addColumn<QString>("kindSetting");
        QTest::addColumn<quint32>("mediatype");
        // No setting at all: the test then writes no settings file, and the video must count as a
        // movie.
        QTest::newRow("iPod video") << u"MA002"_s << false << QString() << quint32(ITDB_MEDIATYPE_MOVIE);
        QTest::newRow("iPod classic") << u"MB029"_s << true << u"Movie"_s << quint32(ITDB_MEDIATYPE_MOVIE);
        // Written in small letters, unlike "TV Show" below: the case of the setting does not
        // matter.
        QTest::newRow("as music videos") << u"MA002"_s << false << u"music video"_s << quint32(ITDB_MEDIATYPE_MUSICVIDEO);
        QTest::newRow("as TV shows") << u"MB029"_s << true << u"TV Show"_s << quint32(ITDB_MEDIATYPE_TVSHOW);
    }

    void addsConvertedVideos()
    {
        QFETCH(QString, model);
        QFETCH(bool, firewireId);
        QFETCH(QString, kindSetting);
        QFETCH(quint32, mediatype);
        QTemporaryDir root, scratch;
        const QString folder = musicIpod(root, model, firewireId);
        QVERIFY(!folder.isEmpty());
        const ipodfolder::Library before = ipodfolder::read(folder);
        // Kept as bytes for the comparison with the backup at the end.
        const QByteArray original = ipodfolder::databaseBytes(folder);

        const QString settings = scratch.filePath(u"run.ini"_s);
        if (!kindSetting.isNull()) {
            QFile ini(settings);
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Run]\r\nEncoders=1\r\n[iPod]\r\nVideoKind=" + kindSetting.toUtf8() + "\r\n");
        }
        IpodLibrary library;
        // One run for both videos. The backup belongs to the run: it must hold the database from
        // before the first video, not the state between the two.
        library.startRun();
        const QList<std::pair<QString, qint64>> clips{{u"Holiday.mp4"_s, 2000}, {u"Birthday party.mp4"_s, 3000}};
        for (const auto &[name, lengthMs] : clips) {
            const IpodAddResult result = library.addVideo(
                folder, describeIpodVideo(clip(name), QFileInfo(name).completeBaseName(), ipodVideoKind(settings), m_appDir,
                                          scratch.path()));
            QVERIFY2(result.added, qPrintable(result.error));
        }

        const ipodfolder::Library after = ipodfolder::read(folder);
        QVERIFY(after.readable);
        QCOMPARE(after.tracks.size(), before.tracks.size() + 2);
        // New tracks come after the old ones, which must stay equal in content and order.
        QCOMPARE(after.tracks.mid(0, before.tracks.size()), before.tracks);
        QCOMPARE(after.playlists.mid(1), before.playlists.mid(1));
        // The first playlist is the one that takes in the new videos, behind its old content. The
        // others, from index 1 on, must not change.
        QVERIFY(after.playlists.first().startsWith(before.playlists.first()));
        for (int i = 0; i < clips.size(); ++i) {
            const ipodfolder::Track &added = after.tracks.at(before.tracks.size() + i);
            QCOMPARE(added.title, QFileInfo(clips.at(i).first).completeBaseName());
            QCOMPARE(added.mediatype, mediatype);
            // A tenth of a second is allowed, since the length of a clip ends on a whole picture
            // or audio frame and not exactly on the second.
            QVERIFY2(qAbs(added.lengthMs - clips.at(i).second) <= 100, qPrintable(QString::number(added.lengthMs)));
            QCOMPARE(qint64(added.size), QFileInfo(clip(clips.at(i).first)).size());
            // The size in the list must agree with that of the file on the iPod as well as that of
            // the clip, so a shortened copy would show.
            QCOMPARE(added.fileSize, qint64(added.size));
            QVERIFY(added.thumbnails);
            QVERIFY(after.playlists.first().contains(added.title));
            // The video is copied, not moved: the converted file stays where it was.
            QVERIFY(QFile::exists(clip(clips.at(i).first)));
        }
        QFile backup(ipodDatabasePath(folder) + u".qeromux-backup"_s);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QCOMPARE(backup.readAll(), original);
    }

    // A run's files go onto the iPod beside the window's thread: each job's end returns
    // while its file is still on its way, and the run is over for the iPod only once
    // its last file is listed. Each video is titled by its source's title tag, else by
    // the source's name. A run started while files of the last one are still on their
    // way tells of those too.
    void transferAddsBesideTheRun()
    {
        QTemporaryDir root, scratch;
        const QString folder = musicIpod(root, u"MA002"_s, false);
        QVERIFY(!folder.isEmpty());
        const qsizetype before = ipodfolder::read(folder).tracks.size();
        JobListModel jobs;
        // The first title has a dash outside ASCII and a percent sign, which must arrive
        // unchanged. The second clip has no tag, so its title comes from the source's name.
        const QList<std::pair<QString, QString>> clips{{u"Holiday.mp4"_s, u"Sommer am Meer \u2013 100%"_s},
                                                       {u"Birthday party.mp4"_s, QString()}};
        for (const auto &[name, tag] : clips) {
            JobRow row;
            row.status = JobStatus::done();
            // Only the name in this path is of use to the test; the file that is copied is the
            // clip in destPath.
            row.record.sourcePath = u"/videos/"_s + name;
            row.record.destPath = clip(name);
            row.tracks.title = tag;
            jobs.append(row);
        }
        // Never started: the test emits its signals by hand, so that it decides when a job and the
        // run end.
        ConversionRun run(ConversionRunServices{.jobs = &jobs, .appDir = m_appDir, .encoderLimit = [] { return 1; }});
        // Every add stops at its look at the free space until the test opens the gate; one
        // made on the window's thread is noted instead, as waiting there would hang the test.
        QSemaphore entered;
        // `entered` counts the adds that have reached the look at the free space; each of them
        // then needs one permit of `gate` to go on. The flag is atomic because the callback may
        // run on another thread than the test.
        QSemaphore gate;
        std::atomic_bool onWindowThread = false;
        IpodTransfer transfer(
            run,
            IpodTransferServices{.jobs = &jobs, .appDir = m_appDir, .scratchDir = [&scratch] { return scratch.path(); },
                                 .chosenIpod = [&folder] { return folder; }, .kind = {}},
            [&entered, &gate, &onWindowThread](const QString &at) {
                if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                    onWindowThread = true;
                } else {
                    entered.release();
                    gate.acquire();
                }
                return freeBytesAt(at);
            });
        // Set up before the first signal, so that a finish that comes too early is counted too.
        QSignalSpy finished(&transfer, &IpodTransfer::finished);
        emit run.started();
        emit run.jobEnded(0, false);
        emit run.jobEnded(1, false);
        emit run.finished(true);
        // An add made directly in the slots would have passed through the callback by now, as the
        // signals were emitted on this thread.
        QVERIFY(!onWindowThread);
        // From here on the first file is known to be held at the gate, so the two checks below do
        // not depend on timing.
        QVERIFY(entered.tryAcquire(1, 60000));
        QCOMPARE(finished.count(), 0);
        QCOMPARE(transfer.added(), 0);
        // One permit lets one file through; the second is still held when added() reaches 1.
        gate.release();
        // Waits with the event loop running, which news from another thread needs to be delivered
        // to this one.
        QTRY_COMPARE_WITH_TIMEOUT(transfer.added(), 1, 60000);
        // A run without any job begins and ends while the second file is held. It must neither
        // report the end at once nor forget that file.
        emit run.started();
        emit run.finished(true);
        QCOMPARE(finished.count(), 0);
        gate.release();
        QVERIFY(finished.wait(60000));
        // One finish for both runs, and the count of 2 below takes in the file that was added
        // before the second run began.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QCOMPARE(transfer.added(), 2);
        QCOMPARE(transfer.usedIpodName(), u"Ann's iPod"_s);

        const ipodfolder::Library after = ipodfolder::read(folder);
        QCOMPARE(after.tracks.size(), before + 2);
        QCOMPARE(after.tracks.at(before).title, clips.at(0).second);
        QCOMPARE(after.tracks.at(before + 1).title, u"Birthday party"_s);
        QCOMPARE(qint64(after.tracks.at(before + 1).size), QFileInfo(clip(clips.at(1).first)).size());
    }

    void faultLeavesDatabase_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("reason");
        // The middle column is the name the error must give: the iPod's own while its database can
        // be read, else the name of its folder, as in the rows with "IPOD".
        QTest::newRow("full") << u"full"_s << u"Ann's iPod"_s << u"is full"_s;
        QTest::newRow("unreadable database") << u"unreadable"_s << u"IPOD"_s << u"cannot be read"_s;
        QTest::newRow("FireWire ID unknown") << u"firewire"_s << u"Ann's iPod"_s << u"FireWire ID"_s;
        QTest::newRow("folder removed") << u"removed"_s << u"IPOD"_s << u"no longer connected"_s;
        // On a small disk of its own: the free space really read, and a copy that runs
        // out of room half way (the look at the free space fooled).
        QTest::newRow("small disk full") << u"small disk"_s << u"Ann's iPod"_s << u"is full"_s;
        QTest::newRow("copy runs out of room") << u"small disk, copy"_s << u"Ann's iPod"_s << u"copy failed"_s;
    }

    void faultLeavesDatabase()
    {
        QFETCH(QString, fault);
        QFETCH(QString, named);
        QFETCH(QString, reason);
        QTemporaryDir root, scratch;
        const IpodVideo holiday = video(u"Holiday.mp4"_s, scratch);
        const qint64 fileSize = QFileInfo(holiday.path).size();
        // Declared after root, so it is destroyed first: the disk must be unmounted before the
        // temporary folder around it is removed.
        std::optional<SmallDisk> disk;
        if (fault.startsWith(u"small disk"_s)) {
            // 8 MiB, built in place: a copy of a SmallDisk would unmount the folder when it is
            // destroyed. The disk must be there before the iPod is built on it.
            disk.emplace(root.filePath(u"disk"_s), 8 << 20);
            if (!disk->mounted)
                QSKIP("mounting a small disk needs root");
        }
        const QString folder = disk ? musicIpodIn(disk->folder, u"MB029"_s, true) : musicIpod(root, u"MB029"_s, true);
        QVERIFY(!folder.isEmpty());
        // Done only after the iPod is built, which needs room itself. Half the file's size is too
        // little for the copy to finish but enough for it to begin.
        if (disk)
            QVERIFY(disk->fillUntilFree(fileSize / 2));
        // What the library is told about free space. Rows whose fault lies elsewhere hand on the
        // -1 as it stands.
        qint64 freeBytes = -1;
        if (fault == u"small disk"_s)
            freeBytes = -2; // read it
        else if (fault == u"small disk, copy"_s)
            freeBytes = qint64(1) << 40;
        if (fault == u"unreadable"_s) {
            QFile db(ipodDatabasePath(folder));
            // Opening for writing empties the file, so the real database is gone and only the text
            // below is left.
            QVERIFY(db.open(QIODevice::WriteOnly));
            db.write("mhbd but not really a database");
        } else if (fault == u"firewire"_s) {
            QFile sysInfo(folder + u"/iPod_Control/Device/SysInfo"_s);
            QVERIFY(sysInfo.open(QIODevice::WriteOnly));
            // Written anew with the model number alone, so the iPod is still known as a classic
            // but its FireWire ID is gone.
            sysInfo.write("ModelNumStr: MB029\n");
        } else if (fault == u"removed"_s) {
            QVERIFY(QDir(folder).removeRecursively());
        } else if (fault == u"full"_s) {
            // One byte short of the file and the spare room together: the most free space that
            // must still be refused.
            freeBytes = fileSize + IpodLibrary::kSpareBytes - 1;
        }
        // Read after the fault is in place, so the comparison at the end shows what addVideo() did
        // and not what the test did.
        const QByteArray database = ipodfolder::databaseBytes(folder);
        const QStringList files = ipodfolder::musicFiles(folder);

        IpodLibrary library([freeBytes](const QString &at) { return freeBytes == -2 ? freeBytesAt(at) : freeBytes; });
        library.startRun();
        const IpodAddResult result = library.addVideo(folder, holiday);

        QVERIFY(!result.added);
        QVERIFY2(result.error.contains(u"Holiday.mp4"_s) && result.error.contains(named) && result.error.contains(reason),
                 qPrintable(result.error));
        QCOMPARE(ipodfolder::databaseBytes(folder), database);
        // No part of a broken copy may stay behind; this matters most in the row where the copy
        // runs out of room.
        QCOMPARE(ipodfolder::musicFiles(folder), files);
    }

    // A job's record read as what it asks of the iPod, then checked against a classic.
    void jobDemand_data()
    {
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("videoRate");
        QTest::addColumn<QString>("audioRate");
        QTest::addColumn<QString>("sizeRule");
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("videoKbits");
        QTest::addColumn<bool>("plays");
        // Sizes come with "*" or "x" and rates as "1500 kbps", "2500k" or a bare "160"; the rows
        // take in each of these forms.
        QTest::newRow("iPod MPEG-4") << u"mpeg4"_s << u"640*480"_s << u"1500 kbps"_s << u"128 kbps"_s << QString() << QSize(640, 480) << 1500 << true;
        QTest::newRow("iPod H.264") << u"libx264"_s << u"320*240"_s << u"768 kbps"_s << u"128 kbps"_s << QString() << QSize(320, 240) << 768 << true;
        QTest::newRow("H.264 720p") << u"libx264"_s << u"1280x720"_s << u"2500k"_s << u"160"_s << QString() << QSize(1280, 720) << 2500 << false;
        // A fitted job is written in High, which the iPod refuses even when small.
        QTest::newRow("H.264 fitted, small") << u"libx264"_s << u"640*360"_s << u"1000 kbps"_s << u"128 kbps"_s << u"Fit"_s << QSize(640, 360) << 1000 << false;
        // "Keep" asks for the source's size, which the test sets to 1920x1080; that is too large,
        // though the rate would do.
        QTest::newRow("source's size") << u"mpeg4"_s << u"Keep"_s << u"768 kbps"_s << u"128 kbps"_s << QString() << QSize(1920, 1080) << 768 << false;
    }

    void jobDemand()
    {
        QFETCH(QString, codec);
        QFETCH(QString, size);
        QFETCH(QString, videoRate);
        QFETCH(QString, audioRate);
        QFETCH(QString, sizeRule);
        QFETCH(QSize, frame);
        QFETCH(int, videoKbits);
        QFETCH(bool, plays);
        TStartRecord record;
        record.videoCodec = codec;
        record.videoSize = size;
        record.videoBitRate = videoRate;
        record.audioBitRate = audioRate;
        record.sizeRule = sizeRule;
        record.srcWidth = 1920;
        record.srcHeight = 1080;
        const VideoDemand demand = videoDemandOf(record);
        QCOMPARE(QSize(demand.width, demand.height), frame);
        QCOMPARE(demand.videoKbits, videoKbits);
        // exceedsIpod() gives the reason against a video, so an empty result means that it plays.
        // The audio rate is tested only through this.
        QCOMPARE(exceedsIpod(ipodVideoLimits(IpodFamily::Classic), demand).isEmpty(), plays);
    }

    void modelCheck_data()
    {
        QTest::addColumn<IpodFamily>("family");
        QTest::addColumn<QString>("codec");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("level");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("videoKbits");
        QTest::addColumn<int>("audioKbits");
        QTest::addColumn<bool>("plays");
        // The level is ten times its usual number, 30 for 3.0. The refused rows below go past what
        // passes here in size, level or rate, or in the codec or model.
        QTest::newRow("baseline 3.0 VGA") << IpodFamily::Classic << u"h264"_s << u"baseline"_s << 30 << QSize(640, 480) << 1500 << 160 << true;
        QTest::newRow("high 720p") << IpodFamily::Classic << u"h264"_s << u"high"_s << 31 << QSize(1280, 720) << 2500 << 128 << false;
        QTest::newRow("level 3.1") << IpodFamily::Video << u"h264"_s << u"baseline"_s << 31 << QSize(320, 240) << 768 << 128 << false;
        // 1600 kbps is too much for H.264, while the next row passes MPEG-4 at 2500 kbps: the
        // limit on the rate depends on the codec.
        QTest::newRow("h264 too fast") << IpodFamily::Nano3 << u"h264"_s << u"baseline"_s << 30 << QSize(320, 240) << 1600 << 128 << false;
        QTest::newRow("mpeg4 2.5M") << IpodFamily::Video << u"mpeg4"_s << QString() << 0 << QSize(640, 480) << 2500 << 128 << true;
        QTest::newRow("audio too fast") << IpodFamily::Classic << u"mpeg4"_s << QString() << 0 << QSize(320, 240) << 768 << 192 << false;
        // An empty codec means that the file names none by itself; this is not held against the
        // video.
        QTest::newRow("container's codec") << IpodFamily::Video << QString() << QString() << 0 << QSize(320, 240) << 768 << 128 << true;
        QTest::newRow("other codec") << IpodFamily::Classic << u"wmv2"_s << QString() << 0 << QSize(320, 240) << 768 << 128 << false;
        // Smaller and slower than the first row in every value, so only the model can be the
        // reason for the refusal.
        QTest::newRow("no video") << IpodFamily::WithoutVideo << u"h264"_s << u"baseline"_s << 13 << QSize(176, 144) << 200 << 64 << false;
    }

    void modelCheck()
    {
        QFETCH(IpodFamily, family);
        QFETCH(QString, codec);
        QFETCH(QString, profile);
        QFETCH(int, level);
        QFETCH(QSize, size);
        QFETCH(int, videoKbits);
        QFETCH(int, audioKbits);
        QFETCH(bool, plays);
        // Filled by position. The two rates are both int, so swapping them would compile and only
        // show in the results.
        const VideoDemand demand{codec, profile, level, size.width(), size.height(), videoKbits, audioKbits};
        QCOMPARE(exceedsIpod(ipodVideoLimits(family), demand).isEmpty(), plays);
    }
};

// No window system is needed, but a QCoreApplication is: the transfer test asks it for its thread
// and waits in its event loop.
QTEST_GUILESS_MAIN(TestIpodLibrary)
#include "tst_ipodlibrary.moc"
