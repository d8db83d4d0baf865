/*
 * Checks what a start restores, in three ways. Plain functions such as the argument reader and the
 * log width rule are compared with tables of values. The form tests build a window through
 * FormFixture, call FormCreate, and read settings.ini under the fixture's user folder; destroying
 * the form and making another in the same fixture stands for a restart, so that folder is the
 * state carried across. The dialog and log tests drive real widgets, where a handler has to be
 * armed before the modal call that blocks.
 */
#include "app/choicekeeper.h"
#include "app/openfiles.h"
#include "ui/prompts.h"
#include "app/rememberedchoices.h"
#include "dialogs/logwindow.h"
#include "jobs/joblistcontroller.h"
#include "formfixture.h"

#include <QFileDialog>
#include <QScrollBar>
#include <QtTest>

using namespace qeromux;

// What a start brings besides the window: files named on the command line, the
// choices of the last session, and a log window the user can size and read by keys.
class TestStartChoices : public QObject
{
    Q_OBJECT

    static QString settingsOf(const FormFixture &f) { return choicesPath(f.userDir() + QStringLiteral("/profile")); }

    // Makes missing parent folders first. The file is opened without text translation, so the \r\n
    // in the test data reaches the disk unchanged, and it is closed on return, before the caller
    // goes on to read it.
    static void writeFile(const QString &path, const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    // Once the open dialog is up: notes where it opened and its filter, then
    // finish ends it.
    void whenOpenDialogShown(QString &openedAt, QString &filterAt, std::function<void(QFileDialog &)> finish)
    {
        // The timer fires in the event loop that the modal dialog runs, so this must be armed
        // before the blocking call. Both strings are captured by reference and have to outlive
        // that call; finish is copied.
        QTimer::singleShot(0, this, [&openedAt, &filterAt, finish] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // Noted before finish runs, because finish may move the dialog to another folder.
            openedAt = dialog->directory().absolutePath();
            filterAt = dialog->selectedNameFilter();
            finish(*dialog);
        });
    }

private slots:
    void commandLineFiles_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("none") << QStringList{} << QStringList{};
        // Names in reverse alphabetical order show that the list is not sorted.
        QTest::newRow("absolute, in order") << QStringList{QStringLiteral("/v/b.flv"), QStringLiteral("/v/a.flv")}
                                            << QStringList{QStringLiteral("/v/b.flv"), QStringLiteral("/v/a.flv")};
        // Each name is resolved against /home/ann/films and tidied: ../up/x.mp4 becomes
        // /home/ann/up/x.mp4, and ./y.mkv loses its dot.
        QTest::newRow("relative to the start folder")
            << QStringList{QStringLiteral("clip one.flv"), QStringLiteral("../up/x.mp4"), QStringLiteral("./y.mkv")}
            << QStringList{QStringLiteral("/home/ann/films/clip one.flv"), QStringLiteral("/home/ann/up/x.mp4"),
                           QStringLiteral("/home/ann/films/y.mkv")};
        // Percent codes are decoded: %20 to a blank and %23 to #, which unencoded would start a
        // URL fragment.
        QTest::newRow("file URL") << QStringList{QStringLiteral("file:///v/with%20blank%23.flv")}
                                  << QStringList{QStringLiteral("/v/with blank#.flv")};
        // The host name server makes the URL non-local, so of three arguments just /v/c.flv is
        // left.
        QTest::newRow("remote URL and empty left out")
            << QStringList{QString(), QStringLiteral("file://server/share/a.flv"), QStringLiteral("/v/c.flv")}
            << QStringList{QStringLiteral("/v/c.flv")};
    }
    void commandLineFiles()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, files);
        QCOMPARE(sourceFilesFromArguments(arguments, QStringLiteral("/home/ann/films")), files);
    }

    // settings.ini as a former session left it, and what the window shows then.
    void choicesComeBack_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<bool>("userProfile");
        QTest::addColumn<int>("profile");
        QTest::addColumn<QString>("video");
        QTest::addColumn<QString>("audio");
        QTest::newRow("no file") << QByteArray() << false << 0 << QStringLiteral("Normal") << QStringLiteral("Normal");
        // The stored name is in capitals, yet has to select position 13: profile names match
        // regardless of case.
        QTest::newRow("built-in, other case")
            << QByteArray("[Choices]\r\nProfile=IPHONE MPEG-4 480P (*.MP4)\r\nVideoQuality=High\r\nAudioQuality=Low\r\n")
            << false << 13 << QStringLiteral("High") << QStringLiteral("Low");
        // Built-in profiles take positions 0 to builtInProfileCount - 1, so the first user profile
        // sits at builtInProfileCount.
        QTest::newRow("user profile") << QByteArray("[Choices]\r\nProfile=Pocket (*.mp4)\r\n") << true << builtInProfileCount
                                      << QStringLiteral("Normal") << QStringLiteral("Normal");
        // Each choice falls back by itself: the missing profile gives position 0 while the stored
        // Low still applies.
        QTest::newRow("profile no longer there")
            << QByteArray("[Choices]\r\nProfile=Pocket (*.mp4)\r\nVideoQuality=Low\r\n") << false << 0
            << QStringLiteral("Low") << QStringLiteral("Normal");
        QTest::newRow("unknown quality") << QByteArray("[Choices]\r\nVideoQuality=Best\r\nAudioQuality=\r\n") << false << 0
                                         << QStringLiteral("Normal") << QStringLiteral("Normal");
    }
    void choicesComeBack()
    {
        QFETCH(QByteArray, settings);
        QFETCH(bool, userProfile);
        QFETCH(int, profile);
        QFETCH(QString, video);
        QFETCH(QString, audio);
        FormFixture f;
        // An empty value stands for no settings.ini at all, not for an empty file.
        if (!settings.isEmpty())
            writeFile(settingsOf(f), settings);
        if (userProfile)
            writeFile(f.userDir() + QStringLiteral("/profile/userprofile.ini"),
                      "[Pocket (*.mp4)]\r\nVideoSize=320*240\r\n");
        // Both files must be in place by now, since the boxes are compared straight after this
        // call.
        QVERIFY(f.form->FormCreate());
        QCOMPARE(ui(*f.form).profileBox->positionShown(), profile);
        QCOMPARE(ui(*f.form).VQualityBtn->currentText(), video);
        QCOMPARE(ui(*f.form).AQualityBtn->currentText(), audio);
    }

    // The user's choices are kept at once; a selection made by code is not.
    void onlyTheUsersChoicesAreKept()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        ui(*f.form).profileBox->showPosition(3); // as when a job's own profile is shown
        QCOMPARE(loadChoices(settingsOf(f)).profileName, QString());
        ui(*f.form).profileBox->showPosition(8);
        // Qt emits activated for a user's pick but not for a change made by code, so the test
        // emits it itself to turn the selection above into a user's choice.
        emit ui(*f.form).profileBox->activated(ui(*f.form).profileBox->currentIndex());
        ui(*f.form).AQualityBtn->setCurrentIndex(0);
        emit ui(*f.form).AQualityBtn->activated(0);
        // These two selections come without activated, so they must neither replace the kept
        // profile at position 8 nor store a video quality.
        ui(*f.form).profileBox->showPosition(2);
        ui(*f.form).VQualityBtn->setCurrentIndex(2);
        const RememberedChoices kept = loadChoices(settingsOf(f));
        QCOMPARE(kept.profileName, ui(*f.form).profileBox->profileNames().value(8));
        QCOMPARE(kept.audioQuality, QStringLiteral("High"));
        QCOMPARE(kept.videoQuality, QString());

        // The old form is destroyed before the next is built; a plain assignment would build the
        // new one while the old still lived.
        f.form.reset();
        f.form = f.makeForm();
        QVERIFY(f.form->FormCreate());
        QCOMPARE(ui(*f.form).profileBox->positionShown(), 8);
        QCOMPARE(ui(*f.form).VQualityBtn->currentText(), QStringLiteral("Normal"));
        QCOMPARE(ui(*f.form).AQualityBtn->currentText(), QStringLiteral("High"));
    }

    // The Add dialog opens where an accepted one was left, also after a restart;
    // a cancelled one changes nothing.
    void addDialogPlaceComesBack()
    {
        FormFixture f;
        QVERIFY(f.form->FormCreate());
        const SourceDialogPlace films{f.root.filePath(QStringLiteral("films")), QStringLiteral("All Files(*)")};
        f.prompts.placeLeft = films;
        f.prompts.fileChoices = {{f.root.filePath(QStringLiteral("films/missing.flv"))}};
        f.form->addButtonClick();
        // Adding goes on after the click returns, so the test runs the event loop until it has
        // ended.
        QTRY_VERIFY(!f.form->jobListController().isAdding());
        QCOMPARE(f.prompts.placesShown.size(), 1);
        QCOMPARE(f.prompts.placesShown[0].folder, QString());

        // No file choice is left for this click, so the place set here belongs to a cancelled
        // dialog and must not be kept.
        f.prompts.placeLeft = SourceDialogPlace{QStringLiteral("/elsewhere"), QString()};
        f.form->addButtonClick(); // cancelled
        f.form.reset();
        f.form = f.makeForm();
        QVERIFY(f.form->FormCreate());
        f.form->addButtonClick();
        // The prompts outlive the form, so the count covers the accepted, the cancelled and the
        // restarted dialog; index 2 is the last of these.
        QCOMPARE(f.prompts.placesShown.size(), 3);
        QCOMPARE(f.prompts.placesShown[2].folder, films.folder);
        QCOMPARE(f.prompts.placesShown[2].filter, films.filter);
    }

    // With no place kept the real dialog opens on the video files, in the
    // videos folder when there is one; a kept filter that is no longer offered
    // gives way to the first.
    void openDialogFirstPlace_data()
    {
        QTest::addColumn<QString>("keptFilter");
        QTest::addColumn<bool>("videosFolder");
        QTest::addColumn<QString>("filter");
        const QString videos = sourceFileFilters().first();
        QTest::newRow("nothing kept, videos folder") << QString() << true << videos;
        QTest::newRow("nothing kept, no videos folder") << QString() << false << videos;
        QTest::newRow("a filter no longer offered") << QStringLiteral("Old(*.x)") << true << videos;
        QTest::newRow("Flash Video kept") << QStringLiteral("Flash Video Format(*.flv)") << true
                                          << QStringLiteral("Flash Video Format(*.flv)");
    }
    void openDialogFirstPlace()
    {
        QFETCH(QString, keptFilter);
        QFETCH(bool, videosFolder);
        QFETCH(QString, filter);
        QCOMPARE(sourceFileFilters().size(), 3);
        QVERIFY(sourceFileFilters().first().startsWith(QStringLiteral("Video files (*.flv *.mp4 *.m4v *.mov *.mkv")));
        QStandardPaths::setTestModeEnabled(true); // the videos folder is the test's own
        const QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
        QVERIFY(videosFolder ? QDir().mkpath(videos) : QDir(videos).removeRecursively());
        // The folder is empty in every row, so the dialog's starting folder comes from the
        // fallback alone.
        SourceDialogPlace place{QString(), keptFilter};
        QString openedAt, filterAt;
        whenOpenDialogShown(openedAt, filterAt, [](QFileDialog &dialog) { dialog.reject(); });
        MessageBoxPrompts prompts;
        QVERIFY(prompts.chooseSourceFiles(nullptr, place).isEmpty());
        QStandardPaths::setTestModeEnabled(false);
        QCOMPARE(openedAt, videosFolder ? QDir(videos).absolutePath() : QDir::homePath());
        QCOMPARE(filterAt, filter);
    }

    // The real dialog opens at the place given and reports where it was left.
    void openDialogUsesThePlace()
    {
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("films")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("other")));
        const QString clip = root.filePath(QStringLiteral("other/clip.mp4"));
        writeFile(clip, "x");
        SourceDialogPlace place{root.filePath(QStringLiteral("films")), QStringLiteral("All Files(*)")};
        QString openedAt, filterAt;
        // The dialog starts in films and is moved to other before it is accepted, so the folder it
        // opened in and the folder it reports back differ.
        whenOpenDialogShown(openedAt, filterAt, [&](QFileDialog &dialog) {
            dialog.setDirectory(root.filePath(QStringLiteral("other")));
            dialog.selectFile(clip);
            // QFileDialog declares accept protected; through QDialog it is public, and the virtual
            // call still reaches the file dialog's own version.
            static_cast<QDialog &>(dialog).accept(); // QFileDialog::accept, as the Open button
        });
        MessageBoxPrompts prompts;
        const QStringList chosen = prompts.chooseSourceFiles(nullptr, place);
        QCOMPARE(openedAt, root.filePath(QStringLiteral("films")));
        QCOMPARE(filterAt, QStringLiteral("All Files(*)"));
        QCOMPARE(chosen, QStringList{clip});
        QCOMPARE(place.folder, root.filePath(QStringLiteral("other")));
        QCOMPARE(place.filter, QStringLiteral("All Files(*)"));
    }

    // The log grows past its first size and scrolls by keys.
    void logWindowSizesAndScrollsByKeys()
    {
        TlogFrm log;
        // 400 lines are far more than a 600 pixel high window shows, so the scroll bar has a range
        // to test. The last, for i = 399, reads size=1197kB and time=00:00:39.
        for (int i = 0; i < 400; ++i)
            log.append(QStringLiteral("frame=%1 fps=25 q=2.0 size=%2kB time=00:00:%3\n").arg(i).arg(i * 3).arg(i % 60));
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        log.resize(800, 600);
        // The window system may apply the new size later, hence the retrying compare.
        QTRY_COMPARE(log.size(), QSize(800, 600));
        QScrollBar *bar = log.memo()->verticalScrollBar();
        QTRY_COMPARE(bar->value(), bar->maximum()); // the newest text is in view
        log.memo()->setFocus();
        QTest::keyClick(log.memo(), Qt::Key_PageUp);
        QVERIFY(bar->value() < bar->maximum());
        QTest::keyClick(log.memo(), Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(log.memo(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(bar->value(), bar->maximum());
        log.hide(); // the log button hides it; shown again it keeps the user's size
        log.show();
        QVERIFY(QTest::qWaitForWindowExposed(&log));
        QCOMPARE(log.size(), QSize(800, 600));
    }

    // The log opens wide enough for a command line, within the screen.
    void logWindowWidth_data()
    {
        QTest::addColumn<int>("charWidth");
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<int>("width");
        // 200 characters of 7 pixels plus 40 make 1440, which is under nine tenths of 1920 (1728).
        QTest::newRow("wide screen") << 7 << 1920 << 200 * 7 + 40;
        // Nine tenths of 1024 is 921.6, cut to 921, and that limits the wanted 1440.
        QTest::newRow("narrow screen: nine tenths") << 7 << 1024 << 921;
        // 200 * 1 + 40 is only 240, so the minimum of 397 applies.
        QTest::newRow("never narrower than before") << 1 << 1024 << 397;
        // The minimum also wins over the screen limit: nine tenths of 300 is 270, yet the width
        // stays 397.
        QTest::newRow("tiny screen") << 7 << 300 << 397;
    }
    void logWindowWidth()
    {
        QFETCH(int, charWidth);
        QFETCH(int, screenWidth);
        QFETCH(int, width);
        // The screen height is fixed at 768, and the expected height of 366 is the same for every
        // width.
        QCOMPARE(logWindowSize(charWidth, QSize(screenWidth, 768)), QSize(width, 366));
    }
};

// Widgets need a QApplication, which this main creates before running the slots. The moc include
// below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestStartChoices)
#include "tst_startchoices.moc"
