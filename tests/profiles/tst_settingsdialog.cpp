// The advanced settings dialog and Save as, driven through the main window's gear
// with the built-in profiles of the generated program folder.
#include "convert/runsettings.h"
#include "destination/destinationfolder.h"
#include "jobs/jobedits.h"
#include "modalscript.h"
#include "profiles/profileaccess.h"
#include "profiles/profilechooser.h"
#include "profiles/profilelibrary.h"
#include "profiles/saveasfrm.h"
#include "profiles/settingfrm.h"
#include "profiles/settingscontroller.h"
#include "tests/common/dialogkeys.h"
#include "profiles/userprofilesave.h"
#include "tests/app/formfixture.h"

#include <QtTest>

using namespace qeromux;

namespace {

// The rates noted beside the names are the Normal presets. A job that addJob makes with
// firstProfile starts at 1000 and 96 kbps, and the quality level tests count on these numbers.
const QString firstProfile = QStringLiteral("iPod MPEG-4 320x240 (*.mp4)");         // VBRN 1000, ABRN 96
const QString largeProfile = QStringLiteral("iPod MPEG-4 640x480 (*.mp4)");         // VBRN 1500, ABRN 128
const QString customProfile = QStringLiteral("Custom iPod Video (*.mp4)");          // ResolutionMuti T
const QString aviProfile = QStringLiteral("Clip AVI (*.avi)");                       // a user profile of the tests

// The helpers fall into two groups with a fixed order around FormCreate. addUserProfile writes
// files and has to run before it, so that the start lists the profile; addJob and select work on
// the job list afterwards. Each test makes its own Fixture, so no files or jobs pass from one test
// to the next.
struct Fixture : FormFixture
{
    QString profileDir() const { return userDir() + QStringLiteral("/profile"); }
    QString userIni() const { return profileDir() + QStringLiteral("/userprofile.ini"); }
    QString outDir() const { return home() + QStringLiteral("/QERO"); }
    TForm1 &w() { return *form; }
    TSettingFrm *dialog() { return form->settingsController().dialog(); }

    // A user profile written before the start, so the start lists it.
    void addUserProfile(const QString &name, const QString &libraryPath, const LibraryBoxes &boxes,
                        const QList<std::pair<QString, QString>> &keys = {})
    {
        QDir().mkpath(profileDir());
        // An empty path, or one that ends in "missing", writes no library file. The section below
        // still records the path, which gives a listed profile whose library cannot be found.
        if (!libraryPath.isEmpty() && !libraryPath.endsWith(QLatin1String("missing")))
            QVERIFY(writeProfileLibrary(libraryPath, boxes).ok());
        // The extra keys go in before "filename", so they stand above it in the section.
        // replaceExisting checks the lines of the file in exactly this order.
        for (const auto &[key, value] : keys)
            QVERIFY(writeIniString(userIni(), name, key, value).ok());
        QVERIFY(writeIniString(userIni(), name, QStringLiteral("filename"), libraryPath).ok());
    }

    // A job as adding a source makes it, with the given profile's values.
    int addJob(const QString &caption, const QString &profile)
    {
        const ProfileFiles files{w().paths().appDir, w().paths().configIniPath, w().paths().userProfileIniPath};
        // The names come from the form's own list, so the position looked up below fits the user
        // profiles read at the start too.
        const QStringList names = ui(w()).profileBox->profileNames();
        JobRow row;
        row.caption = caption;
        row.status = JobStatus::ready();
        row.record.sourcePath = root.filePath(caption);
        row.record.profileName = profile;
        row.record.outExt = profileExtension(profile);
        // The two ones ask for the Normal level of video and audio, so the job starts with the
        // VBRN and ABRN rates of the profile.
        storeProfileSettings(row.record,
                             readProfileSettings(profile, 1, 1, profilePosition(names, profile), files));
        // The record holds the full path and the row holds only its file name. The two must agree,
        // so the name is taken from the path.
        row.record.destPath = outDir() + QLatin1Char('/') + outputNameFor(caption, row.record.outExt);
        row.destination = QFileInfo(row.record.destPath).fileName();
        const int at = w().jobs().append(row);
        ui(w()).listview->setVisible(true);
        return at;
    }
    void select(const QList<int> &rows)
    {
        // The old selection goes first, and each row is then added with Select and without Clear,
        // so the rows given earlier stay selected. Rows widens the single index of column 0 to the
        // whole line.
        w().jobSelection().clearSelection();
        for (const int row : rows)
            w().jobSelection().select(w().jobs().index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    TStartRecord job(int row) { return w().jobs().record(row); }
    QStringList profileItems() { return ui(w()).profileBox->profileNames(); }
};

// Picks an entry by its exact text, case included. setCurrentIndex does not emit activated, so
// this alone does not count as a choice made by the user. When the text is not found, QVERIFY
// marks the test as failed but leaves only this helper; the caller runs on.
void choose(QComboBox *box, const QString &text)
{
    const int at = box->findText(text);
    QVERIFY2(at >= 0, qPrintable(text));
    box->setCurrentIndex(at);
}

// The user's choice of a profile in the dialog.
void chooseProfile(TSettingFrm &d, const QString &name)
{
    choose(d.profileComBox, name);
    // QComboBox emits activated only for the user's own actions, so the signal is sent by hand
    // after the index is set. The dialog then reacts as it would to a click in the list.
    emit d.profileComBox->activated(d.profileComBox->currentIndex());
}

void typeName(TsaveasFrm &s, const QString &name)
{
    // setText replaces what the field held, so the name arrives exactly as given, with its outer
    // blanks.
    s.profileEdit1->setText(name);
    s.okBtn->click();
}

// Returns the bytes of the whole file, not of one section. It is opened without the Text flag, so
// the line ends stay as written and the caller can split at them. A file that cannot be opened
// gives an empty array.
QByteArray sectionText(const QString &iniPath)
{
    QFile file(iniPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Every test goes through the same steps: write user profiles, create the form, add jobs, queue
// handlers in a ModalScript and click the gear. The handlers work the dialogs while the click is
// still running, so the lines after the click see the finished outcome. Jobs, prompts and files
// are checked there, and what exists only while a dialog is open is checked inside the handlers.
class TestSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    // "situation" selects the setup. "notice" and "error" are the one message expected on each
    // list, and an empty text means that list must stay empty.
    void doesNotOpen_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QString>("error");
        QTest::newRow("two jobs, none selected") << "unselected" << "First select a file(s)!" << "";
        QTest::newRow("library file missing") << "missing" << "Can't found  library file for selected profile!" << "";
        QTest::newRow("library file unreadable") << "garbage" << "" << "Stream read error";
    }
    void doesNotOpen()
    {
        QFETCH(QString, situation);
        QFETCH(QString, notice);
        QFETCH(QString, error);
        Fixture f;
        const QString broken = f.root.filePath(QStringLiteral("broken"));
        // For "garbage" this first writes a complete library, which the block below overwrites.
        // For "missing" the path differs from broken, so the bytes written below belong to no
        // profile.
        f.addUserProfile(aviProfile, situation == u"missing" ? f.root.filePath(QStringLiteral("missing")) : broken,
                         settingsDesignBoxes());
        {
            // An image cut off after the name of its first property.
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The length is given by hand: 4 for the signature, then 1 + 9, 1 + 17 and 1 + 4 for
            // three names, each behind its length byte, 37 in all. The file is closed at the end
            // of the block, before the dialog tries to read it.
            file.write(QByteArray("TPF0\x09TComboBox\x11VresolutionCombox\x04Left", 37));
        }
        QVERIFY(f.form->FormCreate());
        // Only the "unselected" case needs a second job. A single job is selected without the
        // user's help, as openingShowsTheJob checks, and the notice would not come up.
        f.addJob(QStringLiteral("a.flv"), situation == u"unselected" ? firstProfile : aviProfile);
        if (situation == u"unselected")
            f.addJob(QStringLiteral("b.flv"), firstProfile);

        bool shown = false;
        ModalScript script;
        // This handler must not run. It is there so that a dialog opened by mistake is noted and
        // closed again instead of keeping the test waiting, which is also why script.done() is not
        // checked here.
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            shown = true;
            d.reject();
        });
        ui(f.w()).settingBtn->click();

        QVERIFY(!shown);
        QCOMPARE(f.prompts.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
        QCOMPARE(f.prompts.errors, error.isEmpty() ? QStringList() : QStringList{error});
        QVERIFY(f.dialog()); // made on first use, kept
    }

    // The job's own rates are selected (case ignored) or left empty; frame size and
    // encoders are the library file's. Cancel changes nothing.
    void openingShowsTheJob()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        // The window is shown because the dialog's position is compared with one worked out from
        // the window's frame.
        f.w().show();
        const int row = f.addJob(QStringLiteral("clip.flv"), largeProfile);
        // Each value aims at one rule. "1000 KBPS" must find "1000 kbps"; "100 kbps" is not
        // offered and must give index -1. "176*144" and "h263" must give way to the library's
        // "640*480" and "mpeg4".
        f.w().jobs().updateRecord(row, [](TStartRecord &job) {
            job.videoBitRate = QStringLiteral("1000 KBPS");
            job.audioBitRate = QStringLiteral("100 kbps");
            job.frameRate = QStringLiteral("25");
            job.channels = QStringLiteral("1 channel mono");
            job.videoSize = QStringLiteral("176*144");
            job.videoCodec = QStringLiteral("h263");
        });
        // The copy is taken after the update, so Cancel is measured against the values set above
        // and not against the profile's.
        const TStartRecord before = f.job(row);

        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Advanced Profile Settings"));
            QCOMPARE(d.pos(), dialogPositionOver(f.w().frameGeometry(), d.frameGeometry().width()));
            QCOMPARE(d.profileComBox->count(), ui(f.w()).profileBox->profileNames().size());
            QCOMPARE(d.profileComBox->currentText(), largeProfile);
            QCOMPARE(d.VBitRateCombox->currentText(), QStringLiteral("1000 kbps"));
            QCOMPARE(d.ABitRateCombox->currentIndex(), -1);
            QCOMPARE(d.ABitRateCombox->currentText(), QString());
            QCOMPARE(d.VframeRateCombox->currentText(), QStringLiteral("25"));
            QCOMPARE(d.AChannelCombox->currentText(), QStringLiteral("1 Channel Mono"));
            QCOMPARE(d.AsampleRateCombox->currentText(), QStringLiteral("44100 Hz"));
            QCOMPARE(d.VresolutionCombox->currentText(), QStringLiteral("640*480"));
            QVERIFY(!d.VresolutionCombox->isEnabled()); // the library file locks it
            QCOMPARE(d.VencoderCombox->currentText(), QStringLiteral("mpeg4"));
            QCOMPARE(d.AencoderCombox->currentText(), QStringLiteral("libfaac"));
            // BitBtn3 is the dialog's Cancel button.
            d.BitBtn3->click();
        });
        ui(f.w()).settingBtn->click();
        // Without this check a dialog that never opened would pass, since all the comparisons in
        // the handler would simply be skipped.
        QVERIFY(script.done());
        QCOMPARE(f.job(row).videoSize.text(), before.videoSize.text());
        QCOMPARE(f.job(row).videoBitRate.text(), before.videoBitRate.text());
        QCOMPARE(f.w().jobSelection().selectedRows().size(), 1); // the only row was selected
        QVERIFY(f.prompts.errors.isEmpty());
    }

    // Enter in a box presses OK, not Save as; Escape cancels.
    void enterAndEscape_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        // Two boxes and two keys make four rows. Both boxes must leave Enter and Escape to the
        // dialog.
        for (const char *field : {"VBitRateCombox", "jobsAtOnceBox"}) {
            QTest::addRow("%s Enter", field) << QString::fromLatin1(field) << int(Qt::Key_Return) << int(QDialog::Accepted);
            QTest::addRow("%s Escape", field) << QString::fromLatin1(field) << int(Qt::Key_Escape) << int(QDialog::Rejected);
        }
    }
    void enterAndEscape()
    {
        QFETCH(QString, field);
        QFETCH(int, key);
        QFETCH(int, result);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.w().show();
        f.addJob(QStringLiteral("clip.flv"), largeProfile);
        // -1 is neither Rejected (0) nor Accepted (1), so the comparison fails if the handler
        // never ran.
        int closedWith = -1;
        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            closedWith = dialogkeys::closedByKey(d, field, Qt::Key(key));
        });
        ui(f.w()).settingBtn->click();
        QVERIFY(script.done());
        QCOMPARE(closedWith, result);
        // If Enter had reached the Save as button, the name dialog would have come up.
        QVERIFY(!f.w().saveasFrm()->isVisible());
    }

    // "Jobs at once:" shows the run's setting; OK keeps a new choice in run.ini,
    // which the next run reads; Cancel keeps nothing.
    void jobsAtOnce_data()
    {
        QTest::addColumn<QByteArray>("file"); // run.ini before; empty: none
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("pick");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("kept"); // chosenEncoders afterwards
        // "pick" is an index in the box, where entry 0 is Auto. Picking 1 therefore keeps 1 and
        // picking 0 keeps 0. In the last row 3 is picked and then cancelled, so the 2 of the file
        // remains.
        QTest::newRow("none yet: Auto, OK with 1") << QByteArray() << QStringLiteral("Auto (one per core)") << 1 << true << 1;
        QTest::newRow("two, OK with Auto") << QByteArray("[Run]\r\nEncoders=2\r\n") << QStringLiteral("2") << 0 << true << 0;
        QTest::newRow("two, Cancel") << QByteArray("[Run]\r\nEncoders=2\r\n") << QStringLiteral("2") << 3 << false << 2;
    }
    void jobsAtOnce()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, shown);
        QFETCH(int, pick);
        QFETCH(bool, ok);
        QFETCH(int, kept);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        // run.ini is written after the form was created, so the dialog must read the setting when
        // it is opened and not take one remembered from the start.
        const QString runIni = runSettingsPath(f.w().paths().profileDir);
        if (!file.isEmpty()) {
            QFile settings(runIni);
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write(file);
        }
        f.addJob(QStringLiteral("clip.flv"), firstProfile);
        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            // The text of entry 0 is checked in all rows, because picking 0 stands for Auto.
            QCOMPARE(d.jobsAtOnceBox->itemText(0), QStringLiteral("Auto (one per core)"));
            QCOMPARE(d.jobsAtOnceBox->currentText(), shown);
            d.jobsAtOnceBox->setCurrentIndex(pick);
            (ok ? d.okBtn : d.BitBtn3)->click();
        });
        ui(f.w()).settingBtn->click();
        QVERIFY(script.done());
        // The file is read again here, the way a later run would do it, so the check does not rest
        // on anything the dialog remembers.
        QCOMPARE(chosenEncoders(runIni), kept);
    }

    // A bit rate the library file does not offer: the box stays empty, OK stores the
    // empty text in every job and the level comparison fails with the number error.
    void bitRateNotOffered()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        const int a = f.addJob(QStringLiteral("a.flv"), firstProfile);
        const int b = f.addJob(QStringLiteral("b.flv"), firstProfile);
        // Only the first job gets the odd rate. The dialog shows the first job, so its empty box
        // is what OK later stores in b as well, although b had a valid rate.
        f.w().jobs().updateRecord(a, [](TStartRecord &job) { job.videoBitRate = QStringLiteral("700 kbps"); });
        f.select({a, b});
        // The audio level is set to Low on purpose. The jobs' 96 kbps equals the Normal preset, so
        // a comparison that did run would turn it to Normal; Low at the end shows that it did not.
        ui(f.w()).AQualityBtn->setCurrentIndex(2);

        ModalScript script;
        script.on<TSettingFrm>([](TSettingFrm &d) {
            QCOMPARE(d.VBitRateCombox->currentText(), QString());
            d.okBtn->click();
        });
        ui(f.w()).settingBtn->click();

        QCOMPARE(f.prompts.errors, QStringList{QStringLiteral("'' is not a valid integer value")});
        // The jobs are stored before the levels are compared, so the number error does not undo
        // them. Both rows have the empty video rate and the dialog's other values.
        for (const int row : {a, b}) {
            QCOMPARE(f.job(row).videoBitRate.text(), QString());
            QCOMPARE(f.job(row).audioBitRate.text(), QStringLiteral("96 kbps"));
            QCOMPARE(f.job(row).videoSize.text(), QStringLiteral("320*240"));
        }
        QCOMPARE(ui(f.w()).VQualityBtn->currentText(), QStringLiteral("Normal"));
        QCOMPARE(ui(f.w()).AQualityBtn->currentText(), QStringLiteral("Low")); // the audio level was skipped
    }

    void qualityLevelsAfterOk_data()
    {
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::addColumn<QString>("videoLevel");
        QTest::addColumn<QString>("audioLevel");
        // The rates are compared with the Normal presets of firstProfile, 1000 and 96 kbps. 1200
        // and 128 are above, so High; 512 and 64 are below, so Low. Video and audio are judged
        // apart, which the mixed row shows.
        QTest::newRow("above Normal") << "1200 kbps" << "128 kbps" << "High" << "High";
        QTest::newRow("Normal") << "1000 kbps" << "96 kbps" << "Normal" << "Normal";
        QTest::newRow("below Normal") << "512 kbps" << "64 kbps" << "Low" << "Low";
        QTest::newRow("mixed") << "2500 kbps" << "32 kbps" << "High" << "Low";
    }
    void qualityLevelsAfterOk()
    {
        QFETCH(QString, video);
        QFETCH(QString, audio);
        QFETCH(QString, videoLevel);
        QFETCH(QString, audioLevel);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        const int row = f.addJob(QStringLiteral("clip.flv"), largeProfile);
        // The main window is moved to another profile first, so that finding firstProfile there
        // afterwards is the work of OK.
        ui(f.w()).profileBox->showPosition(5);

        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            // The job came with largeProfile, whose Normal video rate is 1500 kbps. Against that
            // 1200 would be Low, so the expected High shows that the levels are judged by the
            // profile chosen here.
            chooseProfile(d, firstProfile);
            choose(d.VBitRateCombox, video);
            choose(d.ABitRateCombox, audio);
            d.okBtn->click();
        });
        ui(f.w()).settingBtn->click();

        QVERIFY(f.prompts.errors.isEmpty());
        QCOMPARE(ui(f.w()).profileBox->currentText(), firstProfile);
        QCOMPARE(ui(f.w()).VQualityBtn->currentText(), videoLevel);
        QCOMPARE(ui(f.w()).AQualityBtn->currentText(), audioLevel);
        // The jobs keep the dialog's rates, not the presets of the levels.
        QCOMPARE(f.job(row).videoBitRate.text(), video);
        QCOMPARE(f.job(row).audioBitRate.text(), audio);
        QCOMPARE(f.job(row).profileName.text(), firstProfile);
        // No box for the frame rate was touched, so this value came with the chosen profile.
        QCOMPARE(f.job(row).frameRate.text(), QStringLiteral("29.97"));
    }

    // Two jobs of different profiles: the dialog shows the first one's, OK gives both
    // the dialog's profile and settings, in list order.
    void twoJobsOfDifferentProfiles()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        const int a = f.addJob(QStringLiteral("a.flv"), firstProfile);
        const int b = f.addJob(QStringLiteral("b.flv"), largeProfile);
        // The third job is never selected and serves as the control: it must keep its stereo
        // setting.
        f.addJob(QStringLiteral("c.flv"), firstProfile);
        // The rows are selected in reverse, so a dialog that followed the order of selection would
        // show b's profile and fail.
        f.select({b, a});

        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            QCOMPARE(d.profileComBox->currentText(), firstProfile); // first in list order
            choose(d.AChannelCombox, QStringLiteral("1 Channel Mono"));
            choose(d.AsampleRateCombox, QStringLiteral("22050 Hz"));
            d.okBtn->click();
        });
        ui(f.w()).settingBtn->click();

        // b started from largeProfile, so its 320*240 can only come from the dialog. The changed
        // channels and sample rate must reach both rows as well.
        for (const int row : {a, b}) {
            QCOMPARE(f.job(row).profileName.text(), firstProfile);
            QCOMPARE(f.job(row).videoSize.text(), QStringLiteral("320*240"));
            QCOMPARE(f.job(row).frameRate.text(), QStringLiteral("29.97"));
            QCOMPARE(f.job(row).channels.text(), QStringLiteral("1 Channel Mono"));
            QCOMPARE(f.job(row).sampleRate.text(), QStringLiteral("22050 Hz"));
            QCOMPARE(f.job(row).videoCodec.text(), QStringLiteral("mpeg4"));
            QCOMPARE(f.job(row).audioCodec.text(), QStringLiteral("libfaac"));
        }
        QCOMPARE(f.job(b).videoBitRate.text(), QStringLiteral("1000 kbps")); // the first job's rate, as shown
        QCOMPARE(f.job(2).channels.text(), QStringLiteral("2 Channels Stereo")); // not selected
    }

    // The same extension keeps the output path (a typed one too); another extension
    // rebuilds it from the source name, with "(new)" for a taken name.
    void extensionDecidesOutputPath_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("destination");
        // firstProfile and largeProfile both end in mp4, so the typed name survives the change.
        // With the avi profile the name is built again from clip.flv, which gives "clip.avi", or
        // "clip(new).avi" when that file exists.
        QTest::newRow("same extension") << largeProfile << false << "typed name.mp4";
        QTest::newRow("other extension") << aviProfile << false << "clip.avi";
        QTest::newRow("other extension, name taken") << aviProfile << true << "clip(new).avi";
    }
    void extensionDecidesOutputPath()
    {
        QFETCH(QString, profile);
        QFETCH(bool, taken);
        QFETCH(QString, destination);
        Fixture f;
        // The profile needs a library file that can be read, or choosing it in the dialog would
        // only bring up a notice. It is written in every row, although the first one does not use
        // it.
        f.addUserProfile(aviProfile, f.root.filePath(QStringLiteral("avi-library")), settingsDesignBoxes());
        QVERIFY(f.form->FormCreate());
        const int row = f.addJob(QStringLiteral("clip.flv"), firstProfile);
        const QString typed = f.outDir() + QStringLiteral("/typed name.mp4");
        // The typed name is set in both places that hold it, the path in the record and the file
        // name in the row. Both are compared at the end, because OK has to keep them in step.
        f.w().jobs().updateRecord(row, [&typed](TStartRecord &job) { job.destPath = typed; });
        f.w().jobs().setDestination(row, QStringLiteral("typed name.mp4"));
        QVERIFY(QDir().mkpath(f.outDir()));
        if (taken) {
            QFile file(f.outDir() + QStringLiteral("/clip.avi"));
            // Opening for writing creates an empty file, and its existence is all that makes the
            // name taken.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            chooseProfile(d, profile);
            d.okBtn->click();
        });
        ui(f.w()).settingBtn->click();

        QVERIFY(script.done());
        QCOMPARE(f.job(row).profileName.text(), profile);
        QCOMPARE(f.job(row).outExt.text(), profileExtension(profile));
        QCOMPARE(f.job(row).destPath, f.outDir() + QLatin1Char('/') + destination);
        QCOMPARE(f.w().jobs().row(row).destination, destination);
    }

    // Choosing profiles and Default inside the dialog. "Open" stores its frame-size box
    // disabled and has ResolutionMuti T.
    void choosingInTheDialog()
    {
        Fixture f;
        const QString open = QStringLiteral("Open (*.mp4)");
        f.addUserProfile(aviProfile, f.root.filePath(QStringLiteral("missing")), settingsDesignBoxes());
        // "stored" is both what goes into the library file and what Default must bring back. It
        // differs from the design boxes in the locked frame size and the video rate.
        LibraryBoxes stored = settingsDesignBoxes();
        stored[VresolutionBox].enabled = false;
        // Index and text are set together. The boxes are compared with "stored" as a whole later,
        // so a pair that did not match could not come back from the dialog.
        stored[VBitRateBox].itemIndex = int(stored[VBitRateBox].items.indexOf(QStringLiteral("1500 kbps")));
        stored[VBitRateBox].text = QStringLiteral("1500 kbps");
        f.addUserProfile(open, f.root.filePath(QStringLiteral("open-library")), stored,
                         {{QStringLiteral("ResolutionMuti"), QStringLiteral("T")}});
        QVERIFY(f.form->FormCreate());
        const int row = f.addJob(QStringLiteral("clip.flv"), firstProfile);
        const TStartRecord before = f.job(row);

        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            // The library of firstProfile locks the frame size, so the box being open after the
            // next choice is a real change.
            QVERIFY(!d.VresolutionCombox->isEnabled());
            chooseProfile(d, open); // ResolutionMuti T opens the frame size
            QVERIFY(d.VresolutionCombox->isEnabled());
            QVERIFY(d.VresolutionCombox->isEditable());
            QCOMPARE(d.VBitRateCombox->currentText(), QStringLiteral("1500 kbps"));
            // "200*150" is typed and not picked, which an editable box allows. With the changed
            // rate it makes a state that differs from both profiles, so an unwanted reload would
            // show.
            d.VresolutionCombox->setEditText(QStringLiteral("200*150"));
            choose(d.VBitRateCombox, QStringLiteral("256 kbps"));
            // The snapshot holds the user's changes. Choosing the profile without a library must
            // leave every box equal to it.
            const LibraryBoxes changed = d.boxes();
            QCOMPARE(changed[VresolutionBox].text, QStringLiteral("200*150"));

            chooseProfile(d, aviProfile); // its library file is missing: nothing changes
            QCOMPARE(f.prompts.notices, QStringList{QStringLiteral("Cannot found  library file for selected profile!")});
            QVERIFY(d.boxes() == changed);

            // choose() emits no activated signal, so this only moves the profile box on to "Open".
            // Reloading the library is left to the Default button below.
            choose(d.profileComBox, open);
            d.defaultBtn->click(); // back to what the library file stores, ResolutionMuti aside
            QVERIFY(d.boxes() == stored);
            QVERIFY(!d.VresolutionCombox->isEnabled());
            d.reject();
        });
        ui(f.w()).settingBtn->click();

        QVERIFY(script.done());
        QCOMPARE(f.job(row).profileName.text(), before.profileName.text());
        QCOMPARE(f.job(row).videoBitRate.text(), before.videoBitRate.text());
        // The main window still shows the position it started with, since the profiles tried out
        // in the dialog were rejected.
        QCOMPARE(ui(f.w()).profileBox->positionShown(), 0);
    }

    // Names typed into Save as: saved with the source's tail, or refused with the name
    // dialog back, showing the text as typed. Cancel of the settings afterwards still
    // lists a saved profile in the main window and changes no job.
    void saveAsNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");  // the section written, empty when refused
        QTest::addColumn<QString>("notice"); // the refusal
        // The outer blanks are dropped and the tail of firstProfile is added, so "  My clips  "
        // becomes the section "My clips (*.mp4)".
        QTest::newRow("blanks around") << "  My clips  " << "My clips (*.mp4)" << "";
        // The name is typed without its tail and in small letters, and still counts as the
        // built-in one.
        QTest::newRow("built-in, other case") << "iphone mpeg-4 480p" << "" << builtInNameRefused;
        // "../clips" breaks two rules, as it also begins with a dot. The slash is the one
        // reported, so it is tested first.
        QTest::newRow("slash") << "../clips" << "" << "A profile name cannot hold \"/\", please use another name.";
        QTest::newRow("leading dot") << ".clips" << "" << "A profile name cannot begin with \".\", please use another name.";
        // Files the program keeps in the profile folder are refused because a library file of that
        // name would take their place. Case is ignored in the comparison, as here and in
        // "JOBLIST", while the notice repeats the name as typed.
        QTest::newRow("the profile index") << "UserProfile.ini" << ""
                                           << "\"UserProfile.ini\" is a file Qeromux keeps in the profile folder, please use another name.";
        QTest::newRow("the destination history") << "destination.ini" << ""
                                                 << "\"destination.ini\" is a file Qeromux keeps in the profile folder, please use another name.";
        QTest::newRow("the job list journal") << "joblist.journal" << ""
                                              << "\"joblist.journal\" is a file Qeromux keeps in the profile folder, please use another name.";
        QTest::newRow("the job list not restored") << "joblist.journal.old" << ""
                                                   << "\"joblist.journal.old\" is a file Qeromux keeps in the profile folder, please use another name.";
        QTest::newRow("the damaged job list") << "JOBLIST.journal.damaged" << ""
                                              << "\"JOBLIST.journal.damaged\" is a file Qeromux keeps in the profile folder, please use another name.";
        QTest::newRow("too long") << QString(300, QLatin1Char('x')) << "" << "This profile name is too long, please use a shorter name.";
    }
    void saveAsNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, notice);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        const int row = f.addJob(QStringLiteral("clip.flv"), firstProfile);
        const TStartRecord before = f.job(row);
        // Position 3 is not the job's profile, so it can be told at the end that Cancel left the
        // main window's choice alone.
        ui(f.w()).profileBox->showPosition(3);
        // The name field starts with a single blank, not empty.
        QCOMPARE(f.w().saveasFrm()->profileEdit1->text(), QStringLiteral(" "));

        QString textShownAgain;
        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            choose(d.VBitRateCombox, QStringLiteral("512 kbps"));
            // The click returns only when the name dialog is done with, including its second
            // showing after a refusal. The result of the save can therefore be checked on the next
            // lines.
            d.saveasBtn->click();
            if (!saved.isEmpty()) {
                QCOMPARE(d.profileComBox->currentText(), saved); // appended and selected
                QCOMPARE(d.profileComBox->count(), builtInProfileCount + 1);
                QVERIFY(d.profilesChanged);
            } else {
                QVERIFY(!d.profilesChanged);
            }
            d.reject();
        });
        script.on<TsaveasFrm>([&](TsaveasFrm &s) { typeName(s, typed); });
        // Only a refused name brings the dialog back, so only then is a second handler queued.
        // script.done() below confirms that it was used.
        if (saved.isEmpty()) {
            script.on<TsaveasFrm>([&](TsaveasFrm &s) {
                textShownAgain = s.profileEdit1->text();
                s.cancelBtn->click();
            });
        }
        ui(f.w()).settingBtn->click();

        QVERIFY(script.done());
        QCOMPARE(f.prompts.notices, notice.isEmpty() ? QStringList() : QStringList{notice});
        // No library file of that name exists yet, so no question about replacing one may come up.
        QVERIFY(f.prompts.questions.isEmpty());
        const QStringList sections = readIniSectionNames(f.userIni());
        QCOMPARE(sections, saved.isEmpty() ? QStringList() : QStringList{saved});
        QCOMPARE(ui(f.w()).profileBox->positionShown(), 3); // Cancel: the choice shown stays
        QCOMPARE(ui(f.w()).profileBox->profileNames().size(), builtInProfileCount + (saved.isEmpty() ? 0 : 1));
        QCOMPARE(f.job(row).profileName.text(), before.profileName.text());
        QCOMPARE(f.job(row).videoBitRate.text(), before.videoBitRate.text());
        // The field keeps the raw text, blanks included, although the saved name was trimmed.
        QCOMPARE(f.w().saveasFrm()->profileEdit1->text(), typed); // kept for the next use
        if (saved.isEmpty()) {
            QCOMPARE(textShownAgain, typed);
            // Hidden files are listed too, because a file named ".clips" would otherwise go
            // unnoticed on systems that hide names with a leading dot. destination.ini does not
            // come from Save as and is taken out; whatever else remains would be a trace of the
            // refused save.
            QStringList files = QDir(f.profileDir()).entryList(QDir::Files | QDir::Hidden);
            files.removeAll(QStringLiteral("destination.ini"));
            QCOMPARE(files, QStringList());
            return;
        }
        // The built-in profiles fill positions 0 to builtInProfileCount - 1, so the new one must
        // stand right at builtInProfileCount. value() gives an empty text if it is absent, which
        // fails the comparison instead of ending the program.
        QCOMPARE(ui(f.w()).profileBox->profileNames().value(builtInProfileCount), saved);
        // The library file is named without the tail: the section is "My clips (*.mp4)", the file
        // just "My clips".
        const QString library = f.profileDir() + QStringLiteral("/My clips");
        QCOMPARE(readIniString(f.userIni(), saved, QStringLiteral("filename"), QString(), iniRoomLong), library);
        QCOMPARE(readIniString(f.userIni(), saved, QStringLiteral("VBR"), QString()), QStringLiteral("512 kbps"));
        // Normal quality converts at the chosen rates; High and Low stay the source's.
        QCOMPARE(readIniString(f.userIni(), saved, QStringLiteral("VBRN"), QString()), QStringLiteral("512 kbps"));
        // The two fallbacks differ on purpose. If both keys were absent, an empty text would be
        // compared with "?" and the test would fail instead of passing on two blanks.
        QCOMPARE(readIniString(f.userIni(), saved, QStringLiteral("ABRN"), QString()),
                 readIniString(f.userIni(), saved, QStringLiteral("ABR"), QStringLiteral("?")));
        QCOMPARE(readIniString(f.userIni(), saved, QStringLiteral("VBRH"), QString()), QStringLiteral("1200 kbps"));
        // 512 kbps is the Low preset and also the rate chosen above, so it is the VBRH line that
        // shows the levels are not overwritten by the choice.
        QCOMPARE(readIniString(f.userIni(), saved, QStringLiteral("VBRL"), QString()), QStringLiteral("512 kbps"));
        LibraryBoxes boxes = settingsDesignBoxes();
        // A false result means that the library was read without an error. The boxes start from
        // the design values, and the checks below look for what differs from them.
        QVERIFY(!loadProfileLibrary(library, boxes));
        QCOMPARE(boxes[VBitRateBox].text, QStringLiteral("512 kbps"));
        // The lock on the frame size belongs to firstProfile's library and must be carried into
        // the saved one.
        QVERIFY(!boxes[VresolutionBox].enabled);
    }

    // An existing library file asks, with the name as typed. Yes rewrites the section
    // in place and keeps one list entry; No brings the name dialog back and writes nothing.
    void replaceExisting_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }
    void replaceExisting()
    {
        QFETCH(bool, yes);
        Fixture f;
        const QString mine = QStringLiteral("Mine (*.mp4)");
        // The library stands in the profile folder as "Mine", which is exactly the file that
        // saving under this name would write. That is what brings up the question.
        f.addUserProfile(mine, f.profileDir() + QStringLiteral("/Mine"), settingsDesignBoxes(),
                         {{QStringLiteral("VBRN"), QStringLiteral("1000 kbps")}, {QStringLiteral("VBR"), QStringLiteral("256 kbps")}});
        // A second section after Mine makes the order visible: if Mine were removed and appended
        // again, it would come last.
        f.addUserProfile(aviProfile, f.root.filePath(QStringLiteral("avi-library")), settingsDesignBoxes());
        QVERIFY(f.form->FormCreate());
        f.addJob(QStringLiteral("clip.flv"), firstProfile);
        // The single prepared answer is used up by the one question this test expects.
        f.prompts.answers = {yes};

        ModalScript script;
        script.on<TSettingFrm>([&](TSettingFrm &d) {
            choose(d.VBitRateCombox, QStringLiteral("2500 kbps"));
            d.saveasBtn->click();
            // The name is already in the list, so the save neither appends nor selects it. A new
            // name, as in saveAsNames, becomes the selected one.
            QCOMPARE(d.profileComBox->currentText(), firstProfile); // the source stays selected
            QCOMPARE(d.profilesChanged, yes);
            d.okBtn->click();
        });
        script.on<TsaveasFrm>([](TsaveasFrm &s) { typeName(s, QStringLiteral(" Mine ")); });
        // After No the name dialog opens once more and has to be closed. After Yes it does not
        // come back, and a handler queued for it would be left over when script.done() is checked.
        if (!yes)
            script.on<TsaveasFrm>([](TsaveasFrm &s) { s.reject(); });
        ui(f.w()).settingBtn->click();

        QVERIFY(script.done());
        // The name is quoted as typed, with one blank on each side. The message itself adds two
        // before it and one after, which makes three blanks before "Mine" and two behind it.
        QCOMPARE(f.prompts.questions, QStringList{QStringLiteral("Would you like to replace the existing profile   Mine  ?")});
        QCOMPARE(f.profileItems().count(mine), 1);
        QCOMPARE(readIniSectionNames(f.userIni()), (QStringList{mine, aviProfile}));
        QCOMPARE(readIniString(f.userIni(), mine, QStringLiteral("VBR"), QString()), yes ? QStringLiteral("2500 kbps") : QStringLiteral("256 kbps"));
        if (yes) {
            // Keys already there keep their place; the new ones follow.
            const QStringList lines = QString::fromUtf8(sectionText(f.userIni())).split(QStringLiteral("\r\n"));
            QCOMPARE(lines.at(0), QStringLiteral("[Mine (*.mp4)]"));
            QCOMPARE(lines.at(1), QStringLiteral("VBRN=2500 kbps"));
            QCOMPARE(lines.at(2), QStringLiteral("VBR=2500 kbps"));
            QVERIFY(lines.at(3).startsWith(QLatin1String("filename=")));
            QCOMPARE(lines.at(4), QStringLiteral("VBRH=1200 kbps"));
        }
    }

    // A library file whose section was never written asks before it is replaced; the
    // profile it then gets is listed at once.
    void librarySansSection()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        // The library is written after the start and without a section, so the list does not know
        // the profile. Only the file itself can cause the question.
        QVERIFY(writeProfileLibrary(f.profileDir() + QStringLiteral("/Orphan"), settingsDesignBoxes()).ok());
        f.addJob(QStringLiteral("clip.flv"), firstProfile);
        f.prompts.answers = {true};

        ModalScript script;
        script.on<TSettingFrm>([](TSettingFrm &d) {
            d.saveasBtn->click();
            d.reject();
        });
        script.on<TsaveasFrm>([](TsaveasFrm &s) { typeName(s, QStringLiteral("Orphan")); });
        ui(f.w()).settingBtn->click();

        QCOMPARE(f.prompts.questions.size(), 1);
        QCOMPARE(readIniSectionNames(f.userIni()), QStringList{QStringLiteral("Orphan (*.mp4)")});
        QCOMPARE(f.profileItems().last(), QStringLiteral("Orphan (*.mp4)"));
        // The settings were rejected after the save, so the new profile is listed but not chosen.
        QCOMPARE(ui(f.w()).profileBox->positionShown(), 0);
    }

    // A user profile as the source: its presets come from userprofile.ini.
    void sourceIsUserProfile()
    {
        Fixture f;
        const QString mine = QStringLiteral("Mine (*.mp4)");
        LibraryBoxes boxes = settingsDesignBoxes();
        // Index 1 and the text name the same entry, 512 kbps. The library thus holds a rate other
        // than the 1200 kbps the job gets, and the dialog must show the job's.
        boxes[VBitRateBox].itemIndex = 1;
        boxes[VBitRateBox].text = QStringLiteral("512 kbps");
        // There is no VBRN among the keys, so the job's rate falls back to the default. The odd
        // values 900 and 24 kbps are easy to recognise when they turn up in the copy.
        f.addUserProfile(mine, f.profileDir() + QStringLiteral("/Mine"), boxes,
                         {{QStringLiteral("VBRH"), QStringLiteral("900 kbps")},
                          {QStringLiteral("ABRL"), QStringLiteral("24 kbps")},
                          {QStringLiteral("ResolutionMuti"), QStringLiteral("T")}});
        QVERIFY(f.form->FormCreate());
        f.addJob(QStringLiteral("clip.flv"), mine);

        ModalScript script;
        script.on<TSettingFrm>([](TSettingFrm &d) {
            QCOMPARE(d.VBitRateCombox->currentText(), QStringLiteral("1200 kbps")); // the job's, from the default preset
            d.saveasBtn->click();
            // The copy became the selected profile when it was saved, so OK gives the job the copy
            // and not Mine.
            d.okBtn->click();
        });
        script.on<TsaveasFrm>([](TsaveasFrm &s) { typeName(s, QStringLiteral("Copy")); });
        ui(f.w()).settingBtn->click();

        const QString copy = QStringLiteral("Copy (*.mp4)");
        // VBRH, ABRL and ResolutionMuti are carried over from Mine. VBRN is the rate shown in the
        // dialog, and VideoSize comes from its frame size box. A key that was not written reads as
        // "?" and fails.
        const QList<std::pair<const char *, QString>> expected = {
            {"VBRH", QStringLiteral("900 kbps")}, {"VBRN", QStringLiteral("1200 kbps")}, {"ABRL", QStringLiteral("24 kbps")},
            {"ResolutionMuti", QStringLiteral("T")}, {"VideoSize", QStringLiteral("320*240")},
        };
        for (const auto &[key, value] : expected)
            QCOMPARE(readIniString(f.userIni(), copy, QString::fromLatin1(key), QStringLiteral("?")), value);
        QCOMPARE(f.job(0).profileName.text(), copy);
        QCOMPARE(ui(f.w()).profileBox->currentText(), copy);
        // The copy's Normal rate is the chosen one, so the OK that follows reads a number
        // where the source profile had none.
        QCOMPARE(f.prompts.errors, QStringList{});
    }

    // Files that cannot be written: the save ends with a message naming the file and
    // the reason; the list stays as it was.
    void saveFails_data()
    {
        QTest::addColumn<QString>("broken");
        QTest::addColumn<QString>("written"); // what stays written
        // The library file is written before the section in userprofile.ini. Without the folder
        // nothing can be written; with only the index unusable, the library is already there and
        // stays.
        QTest::newRow("profile folder gone") << "folder" << "";
        QTest::newRow("userprofile.ini unusable") << "index" << "library";
    }
    void saveFails()
    {
        QFETCH(QString, broken);
        QFETCH(QString, written);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.addJob(QStringLiteral("clip.flv"), firstProfile);
        // The damage is done after FormCreate, so the start runs normally and only the save meets
        // it. Putting a folder in the place of userprofile.ini makes writing fail without relying
        // on file permissions.
        if (broken == u"folder")
            QVERIFY(QDir(f.profileDir()).removeRecursively());
        else
            QVERIFY(QDir().mkpath(f.userIni())); // a folder where the file belongs

        ModalScript script;
        // After the failure the settings dialog is still open and works on: no change is reported
        // and its list has gained no entry.
        script.on<TSettingFrm>([](TSettingFrm &d) {
            d.saveasBtn->click();
            QVERIFY(!d.profilesChanged);
            QCOMPARE(d.profileComBox->count(), builtInProfileCount);
            d.reject();
        });
        script.on<TsaveasFrm>([](TsaveasFrm &s) { typeName(s, QStringLiteral("Mine")); });
        ui(f.w()).settingBtn->click();

        QVERIFY(script.done());
        QCOMPARE(f.prompts.notices.size(), 1);
        // The message must name the file at which the save stopped, the library in the first case
        // and the index in the second.
        const QString failed = broken == u"folder" ? f.profileDir() + QStringLiteral("/Mine") : f.userIni();
        QVERIFY2(f.prompts.notices.first().contains(failed), qPrintable(f.prompts.notices.first()));
        QCOMPARE(QFileInfo(f.profileDir() + QStringLiteral("/Mine")).isFile(), written == u"library");
        QCOMPARE(ui(f.w()).profileBox->profileNames().size(), builtInProfileCount);
    }
};

// Q_OBJECT is used in a source file here, so the generated .moc has to be included below, after
// the class it belongs to.
QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
