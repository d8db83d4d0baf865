#include "../app/formfixture.h"
#include "../common/sequentialadd.h"
#include "../common/testclips.h"
#include "convert/batchrun.h"
#include "dialogs/logwindow.h"
#include "jobs/joblistcontroller.h"
#include "jobs/sourceadder.h"
#include "jobs/sourcequeue.h"
#include "profiles/profilechooser.h"
#include "tools/converterror.h"
#include "tests/common/programfolder.h"
#include "tests/common/jobstatuses.h"
#include "tests/common/countingprober.h"
#include "tools/vidmill/sourcecache.h"

#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace qeromux;

// Sources are probed by the real vidmill over ffmpeg.
class TestAddSource : public QObject
{
    Q_OBJECT
    QTemporaryDir m_clips;
    // Only builds the path and does not look for the file, so a name that is never made, such as
    // missing.flv, serves as a source that cannot be read.
    QString clip(const QString &name) const { return m_clips.filePath(name); }

    // The reason carried by an AddFailure. It is compared as a whole, so the closing full stop
    // counts.
    static inline const QString notValid = QStringLiteral("is not valid and fails to load.");

    // The complete message for a single rejected file. Both the two spaces after the closing quote
    // and the space at the end are part of the expected text.
    static QString rejection(const QString &path)
    {
        return QStringLiteral("Video or audio file: \"") + path + QStringLiteral("\"  is not valid and fails to load. ");
    }

    // Gives the fixture's user folder one profile beyond the built-in ones. Both callers write it
    // before FormCreate(), and then find it in the profile box behind the built-in profiles. The
    // section has neither a sample rate nor a low audio rate (ABRL), and tests below check the
    // values used in their place.
    static void writeUserProfile(const FormFixture &f)
    {
        const QString dir = f.userDir() + QStringLiteral("/profile");
        QDir().mkpath(dir);
        QFile ini(dir + QStringLiteral("/userprofile.ini"));
        // A failing QVERIFY returns from this helper only; the calling test is marked as failed
        // but runs on.
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[My phone (*.mp4)]\r\nVideoSize=Auto\r\nVideoCodec=mpeg4\r\nVBRH=900 kbps\r\nVBRN=600 kbps\r\n"
                  "VBRL=300 kbps\r\nABRN=96 kbps\r\n");
    }

    // A stand-in prober in a program folder of its own.
    static void writeProber(const QTemporaryDir &appDir, const QByteArray &script)
    {
        QFile file(appDir.filePath(QStringLiteral("vidmill")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        // The owner's execute bit is added to the permissions the file already has. Without it the
        // script could not be started as a program.
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

    // Adds go on while the window runs; a test waits for the last file to be taken.
    static void waitForAdds(TForm1 &w)
    {
        // The QTRY macro runs the event loop between its checks, which is what lets the probes
        // report back while the test waits. After a minute it fails.
        QTRY_VERIFY_WITH_TIMEOUT(!w.jobListController().isAdding(), 60000);
    }

    // The settings for tests that add without a form. A probe is given up after 1.5 seconds, so a
    // source that never answers costs a test little time. The folder callback captures this, so a
    // context must not outlive the test object.
    AddContext queueContext() const
    {
        AddContext context;
        context.appDir = qEnvironmentVariable("QEROMUX_APP_DIR");
        context.scratchPath = m_clips.filePath(QStringLiteral("inadd.wmv"));
        context.profileName = QStringLiteral("iPod MPEG-4 320x240 (*.mp4)");
        context.destinationFolder = [this] { return m_clips.path(); };
        context.probeTimeoutMs = 1500;
        return context;
    }

    // Takes plain file names and turns them into file URLs. A name whose bytes are not UTF-8
    // cannot pass through QString unchanged, so such a drop uses the overload for URLs.
    static void dropOn(QWidget *target, const QStringList &files)
    {
        QList<QUrl> urls;
        for (const QString &file : files)
            urls << QUrl::fromLocalFile(file);
        dropOn(target, urls);
    }
    // Plays a drag and its drop on a widget. Qt passes a drop on only to a widget that accepted
    // the drag enter, so the enter must be sent first, and a target that refuses it gets no drop.
    // sendEvent returns after the event is handled, which is why the mime data can live on the
    // stack.
    static void dropOn(QWidget *target, const QList<QUrl> &urls)
    {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

private slots:
    // Qt Test runs this once before the other tests and skips them if it fails. The names with
    // quotes, a space and accented letters check that a path reaches the prober and comes back
    // unharmed.
    void initTestCase()
    {
        QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
        QVERIFY(testclips::make(clip(QStringLiteral("my clip.flv")), testclips::Kind::FlashVideo));
        QVERIFY(testclips::make(clip(QStringLiteral("say \"hi\".mp3")), testclips::Kind::AudioOnly));
        QVERIFY(testclips::make(clip(QStringLiteral("Vidéo ünï.mp4")), testclips::Kind::Mp4, 3, QStringLiteral("640x360")));
        // Plain text under a video extension: the name looks right, so the rejection has to come
        // from reading the contents.
        QFile text(clip(QStringLiteral("notes.flv")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("this is no video at all\n");
    }

    void addThroughTheDialog()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        // The bad file stands between two good ones, so the test also shows that a rejection
        // neither ends the add nor leaves a gap in the rows.
        f.prompts.fileChoices = {{clip(QStringLiteral("my clip.flv")), clip(QStringLiteral("notes.flv")),
                                  clip(QStringLiteral("Vidéo ünï.mp4"))}};
        w.addButtonClick();
        // The window goes on while the files are probed.
        QVERIFY(w.jobListController().isAdding());
        // A zero timer fires only when the event loop runs, so the flag shows that the window
        // still handled events between the button press and the end of the adds.
        bool answered = false;
        QTimer::singleShot(0, &w, [&] { answered = true; });
        waitForAdds(w);
        QVERIFY(answered);

        QCOMPARE(f.prompts.informs, QStringList{rejection(clip(QStringLiteral("notes.flv")))});
        // Three files were picked and one was rejected, so the last file lands in row 1.
        QCOMPARE(w.jobs().count(), 2);
        const JobRow &first = w.jobs().row(0);
        QCOMPARE(first.caption, QStringLiteral("my clip.flv"));
        QCOMPARE(first.duration, QStringLiteral("00:00:02"));
        QCOMPARE(first.status, JobStatus::ready());
        // The source extension gives way to that of the profile: my clip.flv becomes my clip.mp4.
        QCOMPARE(first.destination, QStringLiteral("my clip.mp4"));
        QCOMPARE(first.record.sourcePath, clip(QStringLiteral("my clip.flv")));
        QCOMPARE(first.record.srcWidth, 320);
        QCOMPARE(first.record.srcHeight, 240);
        QCOMPARE(first.record.startTime, QStringLiteral("00:00:00"));
        QCOMPARE(first.record.selLength, QStringLiteral("00:00:02"));
        QCOMPARE(first.record.profileName.text(), ui(w).profileBox->profileNames().first());
        QCOMPARE(first.record.outExt.text(), QStringLiteral(".mp4"));
        QCOMPARE(first.record.zoomMode, 1);
        QCOMPARE(first.record.volume, 100);
        QCOMPARE(first.record.destPath, ui(w).pathdir->text() + QStringLiteral("/my clip.mp4"));
        QVERIFY(QFileInfo(ui(w).pathdir->text()).isDir()); // the default destination is made on the first add
        QVERIFY(!first.record.videoBitRate.isEmpty());
        const JobRow &second = w.jobs().row(1);
        QCOMPARE(second.caption, QStringLiteral("Vidéo ünï.mp4"));
        QCOMPARE(second.record.srcWidth, 640);
        QCOMPARE(second.destination, QStringLiteral("Vidéo ünï.mp4"));
        QVERIFY(ui(w).listview->isVisibleTo(&w));
        QVERIFY(ui(w).trimBtn->isEnabled() && ui(w).CropBtn->isEnabled() && ui(w).effectBtn->isEnabled());
        QVERIFY(ui(w).startButton->isEnabled() && ui(w).previewBtn->isEnabled());
        QVERIFY(w.logFrm()->text().contains(QStringLiteral("Duration:")));
        // The scratch file used while adding must be gone once the adds are over.
        QVERIFY(!QFileInfo::exists(w.paths().scratchPath));
    }

    void userProfileAndAudioOnly()
    {
        FormFixture f;
        writeUserProfile(f);
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        // The user's profile comes after the built-in ones, so its position equals
        // builtInProfileCount, while position 0 is still the one shown at the start.
        QCOMPARE(ui(w).profileBox->profileNames().size(), builtInProfileCount + 1);
        QCOMPARE(ui(w).profileBox->positionShown(), 0);
        ui(w).profileBox->showPosition(builtInProfileCount); // the user profile
        f.prompts.fileChoices = {{clip(QStringLiteral("say \"hi\".mp3"))}};
        w.addButtonClick();
        waitForAdds(w);
        QCOMPARE(w.jobs().count(), 1);
        const TStartRecord &record = w.jobs().record(0);
        QCOMPARE(record.srcWidth, 0);
        // A source without a picture is recorded as 0x0, although the profile itself says Auto.
        QCOMPARE(record.videoSize.text(), QStringLiteral("0x0"));
        // No quality was chosen, so the middle one applies: 600 kbps is the section's VBRN and 96
        // kbps its ABRN.
        QCOMPARE(record.videoBitRate.text(), QStringLiteral("600 kbps"));
        QCOMPARE(record.audioBitRate.text(), QStringLiteral("96 kbps"));
        QCOMPARE(record.sampleRate.text(), QStringLiteral("44100 Hz")); // a key the section lacks
        QCOMPARE(w.jobs().row(0).destination, QStringLiteral("say \"hi\".mp4"));
    }

    // No file choices are set, so the dialog brings back nothing. The press must still clear away
    // a leftover scratch file and leave the list hidden and its buttons disabled.
    void cancelledDialogHidesTheList()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        QVERIFY(QDir().mkpath(QFileInfo(f.form->paths().scratchPath).absolutePath()));
        // The unnamed QFile is destroyed at the end of the statement, which closes it and leaves
        // an empty scratch file for the press to remove.
        QFile(f.form->paths().scratchPath).open(QIODevice::WriteOnly);
        f.form->addButtonClick();
        QVERIFY(!ui(*f.form).listview->isVisibleTo(f.form.get()));
        QVERIFY(!QFileInfo::exists(f.form->paths().scratchPath));
        QVERIFY(!ui(*f.form).trimBtn->isEnabled());
    }

    void drops()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        dropOn(ui(w).pathdir, {clip(QStringLiteral("my clip.flv"))});
        dropOn(ui(w).profileBox, {clip(QStringLiteral("my clip.flv"))});
        // The count of 1 after the next drop covers these two drops as well: a file queued by
        // either would have been given a row by the end of that wait.
        QCOMPARE(w.jobs().count(), 0);
        dropOn(ui(w).listPanel, {clip(QStringLiteral("my clip.flv")), m_clips.path()});
        waitForAdds(w);
        QCOMPARE(w.jobs().count(), 1);
        // Comparing the whole list also shows that the two refused drops above brought up no
        // message.
        QCOMPARE(f.prompts.informs, QStringList{rejection(m_clips.path())}); // a folder is no source
        // Once the list is visible it covers the panel, so drops must work on its viewport too.
        dropOn(ui(w).listview->viewport(), {clip(QStringLiteral("Vidéo ünï.mp4"))});
        waitForAdds(w);
        QCOMPARE(w.jobs().count(), 2);
        dropOn(ui(w).listPanel, {clip(QStringLiteral("notes.flv"))});
        waitForAdds(w);
        QCOMPARE(w.jobs().count(), 2);
    }

    // A file manager's URL keeps the bytes of a name that is no UTF-8: the file is
    // added through a stand-in under the name as text shows it, and probed.
    void droppedNameThatIsNoUtf8()
    {
        // The byte 0xE9 followed by a full stop is no valid UTF-8. The full stop also ends the hex
        // escape, which would otherwise go on through any further hex digits.
        const QByteArray raw = QFile::encodeName(m_clips.path()) + "/dropped \xe9.flv";
        // A hard link gives the existing clip a second name with the raw byte in it, without
        // copying the data. The system call takes the bytes as they are.
        QCOMPARE(::link(QFile::encodeName(clip(QStringLiteral("my clip.flv"))).constData(), raw.constData()), 0);
        // Takes the name away again even when a check below returns early.
        const auto unlinked = qScopeGuard([&raw] { ::unlink(raw.constData()); });
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        // Slashes are kept and the odd byte becomes %E9, so the URL carries the exact name that a
        // QString would lose.
        dropOn(ui(w).listPanel, QList<QUrl>{QUrl::fromEncoded("file://" + raw.toPercentEncoding("/"))});
        waitForAdds(w);
        QCOMPARE(f.prompts.informs, QStringList());
        QCOMPARE(w.jobs().count(), 1);
        // U+FFFD is the replacement character that decoding puts in place of the invalid byte.
        QCOMPARE(w.jobs().row(0).caption, QStringLiteral("dropped \uFFFD.flv"));
        QCOMPARE(w.jobs().row(0).duration, QStringLiteral("00:00:02"));
        // The path in the record is spelled differently from the dropped one, so the two are
        // compared by inode. stat follows symbolic links, so the check holds for a hard link and
        // for a symbolic one alike.
        struct stat given {}, dropped {};
        QCOMPARE(::stat(QFile::encodeName(w.jobs().record(0).sourcePath).constData(), &given), 0);
        QCOMPARE(::stat(raw.constData(), &dropped), 0);
        QCOMPARE(given.st_ino, dropped.st_ino); // the very file dropped
    }

    // The files of one drop that cannot be added are told in one box, in their order.
    void dropsThatAllFailLeaveNoList()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        dropOn(ui(*f.form).listPanel, {clip(QStringLiteral("notes.flv")), clip(QStringLiteral("missing.flv"))});
        waitForAdds(*f.form);
        QCOMPARE(f.prompts.informs, QStringList{addFailuresText({{clip(QStringLiteral("notes.flv")), notValid},
                                                                 {clip(QStringLiteral("missing.flv")), notValid}})});
        // With no row added, the list must stay hidden as it was before the drop.
        QVERIFY(!ui(*f.form).listview->isVisibleTo(f.form.get()));
    }

    void silentSourceIsGivenUp()
    {
        const QString fifo = m_clips.filePath(QStringLiteral("never.flv"));
        // Opening a FIFO for reading blocks until somebody opens it for writing. Nobody does so
        // here, so the probe hangs until its time limit. mkfifo fails if the name exists, so each
        // FIFO in the shared clip folder needs a name of its own.
        QCOMPARE(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        JobListModel jobs;
        AddContext context;
        context.appDir = qEnvironmentVariable("QEROMUX_APP_DIR");
        context.scratchPath = m_clips.filePath(QStringLiteral("inadd.wmv"));
        context.profileName = QStringLiteral("iPod MPEG-4 320x240 (*.mp4)");
        context.destinationFolder = [&] { return m_clips.path(); };
        context.probeTimeoutMs = 1500;
        QList<AddFailure> failed;
        const AddReports reports{[&](const AddFailure &failure) { failed << failure; }, [](const QString &) {}};
        // This call returns only when the file is settled: it gives the new row, or -1 after the
        // reason has gone to the failure callback.
        QCOMPARE(addSourceNow(fifo, context, jobs, reports), -1);
        QCOMPARE(failed, (QList<AddFailure>{{fifo, notValid}}));
        QCOMPARE(jobs.count(), 0);
    }

    // The folder, profile and qualities of an add are those shown at the pick: a press
    // on a row of another folder while the files are probed changes none of them.
    void choicesAreTakenAtThePick()
    {
        const QString held = m_clips.filePath(QStringLiteral("held.flv"));
        // The held file comes first in the pick and keeps the add running while the boxes are
        // changed.
        QCOMPARE(mkfifo(QFile::encodeName(held).constData(), 0600), 0);
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        const QString profile = ui(w).profileBox->profileNames().first();
        f.prompts.fileChoices = {{held, clip(QStringLiteral("my clip.flv"))}};
        w.addButtonClick();
        QVERIFY(w.jobListController().isAdding());
        // Read after the press but before the box is changed, so this is the folder that the add
        // must use.
        const QString chosen = ui(w).pathdir->text();
        QTemporaryDir other;
        ui(w).pathdir->setText(other.path()); // as a press on a job of that folder shows it
        ui(w).profileBox->showPosition(3);
        ui(w).VQualityBtn->setCurrentIndex(0);
        {
            // Opening the FIFO for writing waits until the prober has it open for reading. The end
            // of the block closes it with nothing written, so the prober meets the end of the file
            // at once.
            QFile writer(held); // the held source ends empty and is given up
            QVERIFY(writer.open(QIODevice::WriteOnly));
        }
        waitForAdds(w);
        // The held file gave no video, so only my clip.flv has a row.
        QCOMPARE(w.jobs().count(), 1);
        const TStartRecord &job = w.jobs().record(0);
        QCOMPARE(job.destPath, chosen + QStringLiteral("/my clip.mp4"));
        QCOMPARE(job.profileName.text(), profile);
        // The expected rate is read from the profile files for the first profile at its middle
        // quality, not for entry 0, which was set in the box while the files were probed.
        QCOMPARE(job.videoBitRate.text(), readProfileSettings(profile, 1, 1, 0, w.profileChooser().files()).videoBitRate);
    }

    // Probed several at once, the files still come out exactly as one after the other:
    // the same rows, rejections and log in the same order, a slow file holding back
    // the quick ones behind it. A second add waits behind the first.
    void manyFilesComeOutInTheChosenOrder()
    {
        // The FIFO has no writer, so its probe ends only at the 1.5 second limit of the context.
        // The quick files behind it have time to be read first, yet must not overtake it.
        const QString slow = m_clips.filePath(QStringLiteral("slow.flv"));
        QCOMPARE(mkfifo(QFile::encodeName(slow).constData(), 0600), 0);
        // Two files of each add can be read and two cannot, which makes the four rows checked at
        // the end. my clip.flv is in both adds and gets a row each time.
        const QStringList first{slow, clip(QStringLiteral("my clip.flv")), clip(QStringLiteral("notes.flv")),
                                clip(QStringLiteral("Vidéo ünï.mp4"))};
        const QStringList second{m_clips.path(), clip(QStringLiteral("say \"hi\".mp3")), clip(QStringLiteral("missing.flv")),
                                 clip(QStringLiteral("my clip.flv"))};
        const AddContext context = queueContext();

        // Writes failures and log lines into one list, so that their order among each other is
        // compared too. The callbacks keep a reference to that list, which must therefore outlive
        // the queue using them.
        auto recorder = [](QStringList &events) {
            return AddReports{[&events](const AddFailure &f) { events << QStringLiteral("failed ") + f.file + u' ' + f.reason; },
                              [&events](const QString &text) { events << QStringLiteral("log ") + text; }};
        };
        auto rows = [](const JobListModel &jobs) {
            QStringList out;
            for (int i = 0; i < jobs.count(); ++i)
                out << jobs.row(i).caption + u' ' + jobs.row(i).duration + u' ' + jobs.row(i).record.sourcePath;
            return out;
        };

        // The expected events are not written out but taken from a plain run, one file at a time.
        // The same lines are added by hand here as the queue's callbacks add below.
        QStringList oneByOne;
        JobListModel sequential;
        for (const auto &[files, name] : {std::pair{first, QStringLiteral("1")}, std::pair{second, QStringLiteral("2")}}) {
            for (const QString &file : files) {
                const int row = addSourceNow(file, context, sequential, recorder(oneByOne));
                if (row >= 0)
                    oneByOne << QStringLiteral("row ") + sequential.row(row).caption;
            }
            oneByOne << QStringLiteral("done ") + name;
        }

        QStringList together;
        JobListModel jobs;
        // The second argument runs every step of the queue, here without any handling of errors;
        // the third tells how many probes may run at once. Being declared after the list and the
        // events, the queue is destroyed before the things its callbacks refer to.
        SourceQueue queue(jobs, [](const std::function<void()> &step) { step(); }, [] { return 3; });
        for (const auto &[files, name] : {std::pair{first, QStringLiteral("1")}, std::pair{second, QStringLiteral("2")}}) {
            SourceQueue::Add add;
            add.files = files;
            add.context = context;
            add.reports = recorder(together);
            add.added = [&](int row) { together << QStringLiteral("row ") + jobs.row(row).caption; };
            // name is captured by value because it belongs to the loop and is gone by the time the
            // add is done.
            add.done = [&together, name](bool completed) { together << QStringLiteral("done ") + name + (completed ? QString() : QStringLiteral(" stopped")); };
            queue.add(std::move(add));
        }
        // Both adds have been handed over by now and the first is still held by its slow file, so
        // the second really had to wait.
        QVERIFY(queue.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!queue.isBusy(), 60000);
        QCOMPARE(together, oneByOne);
        QCOMPARE(rows(jobs), rows(sequential));
        QCOMPARE(jobs.count(), 4);
    }

    // Files read several at once, but never more than the slots allow, come out in the
    // order given although a held probe ends last; a file given twice is probed once;
    // the files that could not be read are told once, when the last file is read; the
    // readings reach the cache together at the end.
    void readsAtOnceAddsInOrder_data()
    {
        // The words at the start of a name steer the test: the test body writes plain text for a
        // bad file, and the counting prober holds a slow one until it is released.
        QTest::addColumn<QStringList>("sources"); // "bad" ones hold no video, "slow" ones are held
        QTest::addColumn<int>("atOnce");
        // The distinct files whose probe has begun by the time only the held one is still running.
        QTest::addColumn<int>("probedWhileHeld");
        // The probes in the whole run, with a file that is given twice counted once.
        QTest::addColumn<int>("probes");
        const QStringList five{QStringLiteral("slow a.flv"), QStringLiteral("b.flv"), QStringLiteral("c.flv"),
                               QStringLiteral("d.flv"), QStringLiteral("e.flv")};
        // The held file takes one of the two slots and the other four pass through the second
        // slot, so all 5 are probed before the release.
        QTest::newRow("first held, two at once") << five << 2 << 5 << 5;
        QTest::newRow("middle held, three at once")
            << QStringList{QStringLiteral("a.flv"), QStringLiteral("b.flv"), QStringLiteral("slow c.flv"), QStringLiteral("d.flv"),
                           QStringLiteral("bad e.flv"), QStringLiteral("f.flv"), QStringLiteral("g.flv")}
            << 3 << 7 << 7;
        // Six entries name three files, so 3 probes are enough, while the list still gets four
        // rows: slow a, b, slow a, b.
        QTest::newRow("twice in one add")
            << QStringList{QStringLiteral("slow a.flv"), QStringLiteral("b.flv"), QStringLiteral("slow a.flv"),
                           QStringLiteral("bad c.flv"), QStringLiteral("b.flv"), QStringLiteral("bad c.flv")}
            << 2 << 3 << 3;
        // The only slot is taken by the held file, so just b.flv and slow a.flv have been probed
        // (2); the other two follow after the release, which makes 4.
        QTest::newRow("one at a time")
            << QStringList{QStringLiteral("b.flv"), QStringLiteral("slow a.flv"), QStringLiteral("bad c.flv"), QStringLiteral("d.flv")}
            << 1 << 2 << 4;
    }
    void readsAtOnceAddsInOrder()
    {
        QFETCH(QStringList, sources);
        QFETCH(int, atOnce);
        QFETCH(int, probedWhileHeld);
        QFETCH(int, probes);

        QTemporaryDir dir;
        const QString prober = dir.filePath(QStringLiteral("programs"));
        const QString notes = dir.filePath(QStringLiteral("notes"));
        const QString readings = dir.filePath(QStringLiteral("readings"));
        QVERIFY(countingprober::write(prober, notes, qEnvironmentVariable("QEROMUX_APP_DIR") + QStringLiteral("/vidmill")));
        // files holds every entry as given, repeats included; rows the captions expected in the
        // list, repeats included; failures and good hold each path once, for the messages and for
        // the kept readings.
        QStringList files, rows, failures, good;
        for (const QString &name : std::as_const(sources)) {
            const QString path = dir.filePath(name);
            files << path;
            const bool bad = name.startsWith(QStringLiteral("bad"));
            // A name given twice is made only once; QFile::copy would fail on a file that exists.
            if (!QFileInfo::exists(path)) {
                if (bad) {
                    QFile text(path);
                    QVERIFY(text.open(QIODevice::WriteOnly));
                    text.write("no video here\n");
                } else {
                    QVERIFY(QFile::copy(clip(QStringLiteral("my clip.flv")), path));
                    good << path;
                }
            }
            // A bad file that comes again falls through both branches: it is told once and never
            // has a row.
            if (bad && !failures.contains(path))
                failures << path;
            else if (!bad)
                rows << name;
        }

        JobListModel jobs;
        SourceQueue queue(jobs, [](const std::function<void()> &step) { step(); }, [atOnce] { return atOnce; });
        // Readings are first gathered in a pending folder, and this callback moves them into the
        // cache.
        queue.keepReadings(readings, [readings](const QString &pending) { vidmill::SourceCache(readings).keepPending(pending); });
        QList<QList<AddFailure>> told;
        // The failures of the whole run are taken from this signal, which is why the reports of
        // the add below do nothing.
        connect(&queue, &SourceQueue::idle, this, [&](const QList<AddFailure> &f) { told << f; });
        SourceQueue::Add add;
        add.files = files;
        add.context = queueContext();
        add.context.appDir = prober;
        // The held probe must last until the test releases it, so the short limit of
        // queueContext() is raised to two minutes.
        add.context.probeTimeoutMs = 120000;
        add.reports = {[](const AddFailure &) {}, [](const QString &) {}};
        queue.add(std::move(add));

        // Held: everything that can be read meanwhile is read, only what comes before the
        // held file stands in the list, and nothing is told or kept yet.
        QTRY_VERIFY_WITH_TIMEOUT(countingprober::probed(notes).size() == probedWhileHeld && queue.running() == 1
                                     && countingprober::running(notes) == 1,
                                 60000);
        const auto firstHeld = std::find_if(sources.cbegin(), sources.cend(),
                                            [](const QString &name) { return name.startsWith(QStringLiteral("slow")); });
        // The place of the first held file among the good ones is the number of rows that may
        // exist now. For a, b, slow c, d and so on it is 2: d has been read but waits behind c.
        QTRY_COMPARE_WITH_TIMEOUT(jobs.count(), int(rows.indexOf(*firstHeld)), 20000);
        QVERIFY(queue.isBusy());
        QVERIFY(told.isEmpty());
        QVERIFY(QDir(readings).entryList(QDir::Files).isEmpty());

        QVERIFY(countingprober::release(notes));
        QTRY_VERIFY_WITH_TIMEOUT(!queue.isBusy(), 60000);
        QStringList captions;
        for (int i = 0; i < jobs.count(); ++i)
            captions << jobs.row(i).caption;
        QCOMPARE(captions, rows);
        // The signal comes once even when nothing failed; the list it carries is then empty.
        QCOMPARE(told.size(), 1);
        QStringList toldFiles;
        for (const AddFailure &f : told.constFirst())
            toldFiles << f.file;
        QCOMPARE(toldFiles, failures);
        QCOMPARE(countingprober::probed(notes).size(), probes);
        QVERIFY2(countingprober::mostAtOnce(notes) <= atOnce, qPrintable(QString::number(countingprober::mostAtOnce(notes))));
        // One reading is kept for each distinct good file; rejected files leave none.
        QCOMPARE(QDir(readings).entryList(QDir::Files).size(), good.size());
        // No folder may remain beside the readings, so the pending one has to be gone as well.
        QCOMPARE(QDir(readings).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
    }

    // START pressed while a file is still read asks first: Yes converts the rows already
    // in the list, No converts the whole list once the last file is read.
    void startWhileReading_data()
    {
        QTest::addColumn<bool>("startNow");
        QTest::addColumn<QStringList>("statuses");
        // With Yes only a.flv, the one row listed at the press, is converted. The other two join
        // the list later and stay ready.
        QTest::newRow("with the rows listed") << true
                                              << QStringList{QStringLiteral("100%"), QStringLiteral("ready"), QStringLiteral("ready")};
        QTest::newRow("once all are read") << false << QStringList(3, QStringLiteral("100%"));
    }
    void startWhileReading()
    {
        QFETCH(bool, startNow);
        QFETCH(QStringList, statuses);
        // The program folder with the counting stand-in in front of its vidmill.
        QTemporaryDir programs;
        const QString notes = programs.filePath(QStringLiteral("notes"));
        QVERIFY(programfolder::mirror(qEnvironmentVariable("QEROMUX_APP_DIR"), programs.path()));
        QVERIFY(QFile::rename(programs.filePath(QStringLiteral("vidmill")), programs.filePath(QStringLiteral("vidmill-real"))));
        QVERIFY(countingprober::write(programs.path(), notes, programs.filePath(QStringLiteral("vidmill-real"))));
        QStringList files;
        for (const QString &name : {QStringLiteral("a.flv"), QStringLiteral("slow b.flv"), QStringLiteral("c.flv")}) {
            files << programs.filePath(name);
            QVERIFY(QFile::copy(clip(QStringLiteral("my clip.flv")), files.constLast()));
        }

        FormFixture f(programs.path());
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        // The answer is laid ready before the press, since the question is asked during
        // startButtonClick().
        f.prompts.answers = {startNow};
        w.jobListController().dropFiles(files);
        // All three probes have begun and one still runs, so a.flv and c.flv are read and only
        // slow b.flv is held.
        QTRY_VERIFY_WITH_TIMEOUT(countingprober::probed(notes).size() == 3 && countingprober::running(notes) == 1, 60000);
        // c.flv is read but has no row yet because it waits behind b. The question below counts
        // the same way and says 1 of 3, not 2.
        QTRY_COMPARE_WITH_TIMEOUT(w.jobs().count(), 1, 20000);
        QSignalSpy ended(&w.batchRun(), &BatchRun::finished);
        w.startButtonClick();
        QCOMPARE(f.prompts.questions,
                 QStringList{QStringLiteral("Files are still being read (1 of 3). Start with the 1 job already in the list?")});
        // Yes begins converting within the press itself; No leaves the conversion until the
        // reading has ended.
        QCOMPARE(w.batchRun().converting(), startNow);

        QVERIFY(countingprober::release(notes));
        waitForAdds(w);
        QVERIFY(ended.wait(120000));
        QStringList shown;
        for (int i = 0; i < w.jobs().count(); ++i)
            shown << w.jobs().row(i).status.text();
        QCOMPARE(shown, statuses);
    }

    // The status line counts the files read while more than a few wait.
    void readingStatus_data()
    {
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("begun") << 0 << 300 << QStringLiteral("Reading 0 of 300 \u2026");
        QTest::newRow("under way") << 45 << 300 << QStringLiteral("Reading 45 of 300 \u2026");
        // The limit lies between this row and the next: 300 - 296 = 4 files waiting still show the
        // text, 300 - 297 = 3 show nothing. By the same count an add of 3 files never shows it.
        QTest::newRow("four wait") << 296 << 300 << QStringLiteral("Reading 296 of 300 \u2026");
        QTest::newRow("three wait") << 297 << 300 << QString();
        QTest::newRow("a small add") << 0 << 3 << QString();
        QTest::newRow("done") << 0 << 0 << QString();
    }
    void readingStatus()
    {
        QFETCH(int, taken);
        QFETCH(int, total);
        QFETCH(QString, text);
        QCOMPARE(readingStatusText(taken, total), text);
    }

    // An error in one file's report ends its add there: the message goes to the general
    // error report, the add's later files are left out, a later add still runs.
    void anErrorStopsItsAddOnly()
    {
        // A stand-in prober whose report for "bad" has a width that is no number.
        QTemporaryDir appDir;
        // The script looks for "bad" in its fourth argument, where it is given the source path,
        // and never opens the file. The names used below therefore need not exist in the clip
        // folder.
        writeProber(appDir, "#!/bin/sh\necho '  Duration: 00:00:05.00, start: 0.000000'\n"
                            "case \"$4\" in *bad*) echo 'Resolution: abcdx 240';; *) echo 'Resolution:  320x 240';; esac\n");

        JobListModel jobs;
        QStringList events;
        // Every step runs inside this wrapper, so an error thrown while a file is taken ends up
        // here as it would in a general error handler, and the queue can go on.
        SourceQueue queue(jobs, [&](const std::function<void()> &step) {
            try {
                step();
            } catch (const ConvertError &e) {
                events << QStringLiteral("error ") + e.message();
            }
        }, [] { return 2; });
        AddContext context = queueContext();
        context.appDir = appDir.path();
        for (const QStringList &files : {QStringList{QStringLiteral("a.flv"), QStringLiteral("bad.flv"), QStringLiteral("c.flv")},
                                         QStringList{QStringLiteral("d.flv")}}) {
            SourceQueue::Add add;
            for (const QString &file : files)
                add.files << m_clips.filePath(file);
            add.context = context;
            add.reports = {[](const AddFailure &) {}, [](const QString &) {}};
            add.added = [&](int row) { events << jobs.row(row).caption; };
            // completed is false when an error cut the add short.
            add.done = [&](bool completed) { events << (completed ? QStringLiteral("completed") : QStringLiteral("stopped")); };
            queue.add(std::move(add));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!queue.isBusy(), 60000);
        // The width is the text before the x, so abcdx 240 yields the bad number abcd. The error
        // is recorded before its add is told as stopped, c.flv never appears, and d.flv of the
        // second add still gets its row.
        QCOMPARE(events, (QStringList{QStringLiteral("a.flv"), QStringLiteral("error 'abcd' is not a valid integer value"),
                                      QStringLiteral("stopped"), QStringLiteral("d.flv"), QStringLiteral("completed")}));
        QCOMPARE(jobs.count(), 2);
    }

    // A prober that cannot be run fails each file, and nothing is added.
    void proberThatCannotStart()
    {
        QTemporaryDir appDir;
        // The file exists and is executable, but the interpreter it names does not, so the system
        // refuses to start it.
        writeProber(appDir, "#!/nonexistent/interpreter\n");

        JobListModel jobs;
        SourceQueue queue(jobs, [](const std::function<void()> &step) { step(); }, [] { return 2; });
        QStringList events;
        SourceQueue::Add add;
        add.files = {clip(QStringLiteral("my clip.flv")), clip(QStringLiteral("notes.flv"))};
        add.context = queueContext();
        add.context.appDir = appDir.path();
        // Log lines go into the same list as the failures, so an unexpected one would break the
        // comparison below.
        add.reports = {[&](const AddFailure &f) { events << addFailuresText({f}); }, [&](const QString &text) { events << text; }};
        add.done = [&](bool completed) { events << (completed ? QStringLiteral("completed") : QStringLiteral("stopped")); };
        queue.add(std::move(add));
        QTRY_VERIFY_WITH_TIMEOUT(!queue.isBusy(), 60000);
        // Files that cannot be read are ordinary failures and not errors, so the add still counts
        // as completed.
        QCOMPARE(events, (QStringList{rejection(clip(QStringLiteral("my clip.flv"))), rejection(clip(QStringLiteral("notes.flv"))),
                                      QStringLiteral("completed")}));
        QCOMPARE(jobs.count(), 0);
    }

    // The one box of an add's failures: a file alone keeps the usual sentence, several
    // are counted and listed in their order, each with its reason.
    void failuresText_data()
    {
        QTest::addColumn<QList<AddFailure>>("failures");
        QTest::addColumn<QString>("text");
        QTest::newRow("one file") << QList<AddFailure>{{QStringLiteral("/v/my clip.flv"), notValid}}
                                  << rejection(QStringLiteral("/v/my clip.flv"));
        // Quotes within a name are printed as they are, and the last line has no line break after
        // it.
        QTest::newRow("three files")
            << QList<AddFailure>{{QStringLiteral("/v/b.flv"), notValid}, {QStringLiteral("/v/a \"quoted\".flv"), notValid},
                                 {QStringLiteral("/v"), notValid}}
            << QStringLiteral("3 video or audio files were not added:\n\n\"/v/b.flv\" is not valid and fails to load.\n"
                              "\"/v/a \"quoted\".flv\" is not valid and fails to load.\n\"/v\" is not valid and fails to load.");
    }
    void failuresText()
    {
        QFETCH(QList<AddFailure>, failures);
        QFETCH(QString, text);
        QCOMPARE(addFailuresText(failures), text);
    }

    // A profile or a quality chosen acts on the jobs to change; with several rows and
    // none selected it is meant for the whole list, and the user is asked first.
    void profileAndQualityChoice_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("converted"); // a row already converted; -1: none
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("asked"); // the jobs named by each question; 0: no question
        QTest::addColumn<QList<int>>("changed");
        QTest::newRow("several rows, none selected, Yes") << 2 << QList<int>{} << -1 << true << 2 << QList<int>{0, 1};
        QTest::newRow("several rows, none selected, No") << 2 << QList<int>{} << -1 << false << 2 << QList<int>{};
        // Row 0 is already converted, so the question speaks of 2 jobs, not 3, and only rows 1 and
        // 2 change.
        QTest::newRow("a converted job is not given it") << 3 << QList<int>{} << 0 << true << 2 << QList<int>{1, 2};
        // A list with a single row leaves no doubt about what is meant: nothing is asked, and the
        // answer No that lies ready is never used.
        QTest::newRow("one row, none selected") << 1 << QList<int>{} << -1 << false << 0 << QList<int>{0};
        QTest::newRow("one of two selected") << 2 << QList<int>{1} << -1 << false << 0 << QList<int>{1};
    }
    void profileAndQualityChoice()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(int, converted);
        QFETCH(bool, answer);
        QFETCH(int, asked);
        QFETCH(QList<int>, changed);
        FormFixture f;
        writeUserProfile(f);
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        // The same clip is added each time; a source already in the list gets another row.
        for (int i = 0; i < rows; ++i) {
            f.prompts.fileChoices = {{clip(QStringLiteral("my clip.flv"))}};
            w.addButtonClick();
            waitForAdds(w);
        }
        QCOMPARE(w.jobs().count(), rows);
        if (converted >= 0)
            w.jobs().setStatus(converted, JobStatus::done());
        // A copy, not a reference, because the record may change before the value is compared.
        const QString oldProfile = w.jobs().record(0).profileName;
        for (const int row : selected)
            w.jobSelection().select(w.jobs().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // An existing output makes the rebuilt name unique.
        QFile(ui(w).pathdir->text() + QStringLiteral("/my clip.mp4")).open(QIODevice::WriteOnly);

        // One answer for each of the three choices that follow; they go unused where no question
        // is expected.
        f.prompts.answers = {answer, answer, answer};
        ui(w).profileBox->showPosition(builtInProfileCount); // the user profile
        w.profileBoxSelect();
        // Entry 0 is High and entry 2 of the audio box is Low, as the questions below spell out.
        ui(w).VQualityBtn->setCurrentIndex(0);
        w.VQualityBtnSelect();
        ui(w).AQualityBtn->setCurrentIndex(2);
        w.AQualityBtnSelect();
        const QStringList questions{QStringLiteral("Give the %1 jobs in the list My phone (*.mp4)?").arg(asked),
                                    QStringLiteral("Give the %1 jobs in the list the video quality High?").arg(asked),
                                    QStringLiteral("Give the %1 jobs in the list the audio quality Low?").arg(asked)};
        QCOMPARE(f.prompts.questions, asked ? questions : QStringList{});
        QCOMPARE(ui(w).profileBox->currentText(), QStringLiteral("My phone (*.mp4)")); // kept for the files added next
        for (int row = 0; row < rows; ++row) {
            const TStartRecord &record = w.jobs().record(row);
            if (changed.contains(row)) {
                QCOMPARE(record.profileName.text(), QStringLiteral("My phone (*.mp4)"));
                QCOMPARE(record.videoSize.text(), QStringLiteral("Auto"));
                // The VBRH value of the user profile, which shows that the quality chosen after
                // the profile was looked up in that profile.
                QCOMPARE(record.videoBitRate.text(), QStringLiteral("900 kbps"));
                QCOMPARE(record.audioBitRate.text(), QStringLiteral("128 kbps")); // the section has no ABRL
                // Only the start of the name is compared here; the next check ties the whole name
                // to the full output path.
                QVERIFY(w.jobs().row(row).destination.startsWith(QStringLiteral("my clip(new)")));
                QCOMPARE(record.destPath, ui(w).pathdir->text() + QLatin1Char('/') + w.jobs().row(row).destination);
                // Where nothing was asked, the changed rows are selected rows. This includes the
                // single row, which the test itself never selects.
                QCOMPARE(w.jobSelection().isRowSelected(row), asked == 0); // the whole list is given it unselected
            } else {
                // After No, or for a row outside the selection, the profile stays as it was, and
                // the 900 kbps of the user profile must not appear.
                QCOMPARE(record.profileName.text(), oldProfile);
                QVERIFY(record.videoBitRate.text() != QStringLiteral("900 kbps"));
            }
        }
    }
};

// The macro supplies main() with an application object, which the widgets need. The class is
// declared in a source file, so its moc output has to be included after it.
QTEST_MAIN(TestAddSource)
#include "tst_addsource.moc"
