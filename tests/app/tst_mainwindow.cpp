#include "app/errorreport.h"
#include "app/mainwindow.h"
#include "destination/aboutbox.h"
#include "destination/logwindow.h"
#include "formfixture.h"

#include <QtTest>

using namespace qeromux;

using Fixture = FormFixture;

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void controlsAtStart_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("visible");
        const auto row = [](const char *name, QRect geometry, bool enabled, bool visible) {
            QTest::newRow(name) << QString::fromLatin1(name) << geometry << enabled << visible;
        };
        row("addButton", {20, 31, 63, 61}, true, true);
        row("trimBtn", {93, 31, 63, 61}, false, true);
        row("CropBtn", {155, 31, 63, 61}, false, true);
        row("effectBtn", {211, 31, 63, 61}, false, true);
        row("helpBtn", {401, 31, 60, 61}, true, true);
        row("listview", {14, 97, 481, 318}, true, false);
        row("listPanel", {15, 99, 481, 338}, true, true);
        row("listEdit", {488, 64, 305, 25}, true, false);
        row("delBtn", {264, 415, 76, 21}, true, true);
        row("profileBox", {58, 464, 208, 21}, true, true);
        row("pathdir", {88, 498, 241, 22}, true, true);
        row("startButton", {612, 456, 172, 98}, false, true);
        row("ProgressBar1", {11, 534, 578, 22}, true, true);
        row("TrackBar1", {536, 360, 233, 20}, false, true);
        row("moveEdit", {684, 348, -1, -1}, true, false);
        row("previewBtn", {559, 383, 29, 28}, false, true);
        row("pauseBtn", {559, 383, 29, 28}, false, false);
        row("stopBtn", {599, 383, 29, 28}, false, true);
        row("snapshotBtn", {676, 383, 29, 28}, true, true);
        row("playpanel", {516, 125, 263, 196}, true, true);
    }
    void controlsAtStart()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(bool, enabled);
        QFETCH(bool, visible);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.form->show();
        auto *control = f.form->findChild<QWidget *>(name);
        QVERIFY(control);
        QCOMPARE(control->mapTo(f.form.get(), QPoint(0, 0)), geometry.topLeft());
        if (geometry.width() > 0)
            QCOMPARE(control->size(), geometry.size());
        QCOMPARE(control->isEnabled(), enabled);
        QCOMPARE(control->isVisible(), visible);
    }

    void textsAtStart()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        TForm1 &w = *f.form;
        QCOMPARE(w.size(), QSize(795, 562));
        QVERIFY(w.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(w.progressEdit->text(), QStringLiteral("Please   add   file(s)"));
        QCOMPARE(w.VQualityBtn->currentText(), QStringLiteral("Normal"));
        QCOMPARE(w.afterDoneBox->currentText(), QStringLiteral("No Action"));
        QCOMPARE(w.mDownBtn->text(), QStringLiteral("    MoveDown"));
        QCOMPARE(w.shotDirButton->toolTip(), QStringLiteral(" Open Snapshot Folder"));
        QCOMPARE(w.addLabel->parentWidget(), w.addButton);
        QCOMPARE(w.addLabel->pos(), QPoint(20, 42));
        QCOMPARE(w.pathdir->text(), f.home() + QStringLiteral("/QERO"));
        QVERIFY(w.destinationHistory().contains(w.pathdir->text()));
        QCOMPARE(w.paths().profileDir, f.home() + QStringLiteral("/Documents/QERO/Qeromux/profile"));
        // The rounded outline cuts the corners and keeps the middle.
        QVERIFY(!w.mask().contains(QPoint(0, 0)));
        QVERIFY(!w.mask().contains(QPoint(794, 561)));
        QVERIFY(w.mask().contains(QPoint(397, 0)));
    }

    void closeWithoutConversionAsksNothing()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.form->show();
        QSignalSpy closed(f.form.get(), &TForm1::formClosed);
        f.form->closeBtnClick();
        QVERIFY(f.prompts.questions.isEmpty());
        QCOMPARE(closed.count(), 1);
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.killed, (QStringList{QStringLiteral("vidmill.exe"), QStringLiteral("preview.exe"),
                                        QStringLiteral("preview.exe"), QStringLiteral("vidmill.exe")}));
        QVERIFY(QFileInfo::exists(f.form->paths().destinationIniPath));
    }

    void closeDuringConversion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("No keeps the window") << false;
        QTest::newRow("Yes ends it") << true;
    }
    void closeDuringConversion()
    {
        QFETCH(bool, yes);
        Fixture f;
        QVERIFY(f.form->FormCreate());
        f.form->show();
        f.form->runState().jobDone = false;
        f.prompts.answers = {yes};
        f.form->closeBtnClick();
        QCOMPARE(f.prompts.questions,
                 QStringList{QStringLiteral("The current conversion will fail if you exit Qeromux now.\r\n\r\nDo you want to continue?")});
        QCOMPARE(f.form->isVisible(), !yes);
        QCOMPARE(f.form->runState().jobDone, yes);
        QCOMPARE(f.form->runState().closing, yes);
        if (yes)
            QCOMPARE(f.killed.first(), QStringLiteral("vidmill.exe"));
        else
            QVERIFY(f.killed.isEmpty());
    }

    void historyWrittenAgainAtExit()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        const QString ini = f.form->paths().destinationIniPath;
        QVERIFY(QFile::remove(ini));
        f.form->destinationHistory().add(QStringLiteral("/media/Films"));
        f.form->close(); // any way of closing runs the exit steps
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), (QStringLiteral("/media/Films\r\n") + f.home() + QStringLiteral("/QERO\r\n")).toUtf8());
    }

    void logButtonShowsAndHides()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        TlogFrm *log = f.form->logFrm();
        QCOMPARE(log->windowTitle(), QStringLiteral("LOG"));
        QCOMPARE(log->text().section(QLatin1Char('\n'), 0, 0), QStringLiteral("You are welcome!"));
        log->append(QStringLiteral("while hidden\n"));
        f.form->logBtnClick();
        QVERIFY(log->isVisible());
        QVERIFY(log->text().contains(QStringLiteral("while hidden")));
        f.form->logBtnClick();
        QVERIFY(!log->isVisible());
        log->append(QStringLiteral("more"));
        f.form->logBtnClick();
        QCOMPARE(log->text(), QStringLiteral("You are welcome!\nwhile hidden\nmore"));
        QCOMPARE(log->memo()->textCursor().position(), log->text().size());
    }

    void help_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("openSucceeds");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<QString>("notice");
        QTest::newRow("no help") << QStringList{} << true << QString() << QStringLiteral(" Help file is constructing !");
        QTest::newRow("first of two chm") << QStringList{QStringLiteral("b.chm"), QStringLiteral("a.chm")} << true
                                          << QStringLiteral("a.chm") << QString();
        QTest::newRow("shipped html help") << QStringList{QStringLiteral("help/index.html")} << true
                                           << QStringLiteral("help/index.html") << QString();
        QTest::newRow("opening fails") << QStringList{QStringLiteral("Qeromux.chm")} << false
                                       << QStringLiteral("Qeromux.chm") << QStringLiteral("Qeromux.chm");
    }
    void help()
    {
        QFETCH(QStringList, files);
        QFETCH(bool, openSucceeds);
        QFETCH(QString, opened);
        QFETCH(QString, notice);
        QTemporaryDir appDir;
        for (const QString &file : files) {
            QDir().mkpath(QFileInfo(appDir.filePath(file)).absolutePath());
            QFile(appDir.filePath(file)).open(QIODevice::WriteOnly);
        }
        Fixture f(appDir.path());
        f.openSucceeds = openSucceeds;
        QVERIFY(f.form->FormCreate());
        f.form->helpBtnClick();
        QCOMPARE(f.opened.isEmpty() ? QString() : f.opened.first().toLocalFile(), opened.isEmpty() ? QString() : appDir.filePath(opened));
        QCOMPARE(f.prompts.notices, notice.isEmpty() ? QStringList{} : QStringList{notice});
    }

    void aboutBox()
    {
        QCOMPARE(TaboutFrm::placeOver(QRect(100, 50, 795, 562), 435), QPoint(100 + 180, 50 + 94));
        QCOMPARE(TaboutFrm::placeOver(QRect(-300, 10, 795, 562), 500), QPoint(-300 + 147, 104));

        QList<QUrl> opened;
        TaboutFrm about(QString(), [&](const QUrl &url) { opened << url; });
        QCOMPARE(about.windowTitle(), QStringLiteral("Qeromux"));
        QCOMPARE(about.Label1->text(), QStringLiteral("Qeromux Version 2.58.16"));
        QVERIFY(about.supportLabel->styleSheet().contains(QStringLiteral("blue")));
        about.supportLabelMouseEnter();
        QVERIFY(about.supportLabel->styleSheet().contains(QStringLiteral("red")));
        about.supportLabelMouseLeave();
        QVERIFY(about.supportLabel->styleSheet().contains(QStringLiteral("blue")));
        about.supportLabelClick();
        about.HomepageLabelClick();
        QCOMPARE(opened, (QList<QUrl>{QUrl(about.supportLabel->text()), QUrl(QStringLiteral(QEROMUX_PRODUCT_URL))}));
        QVERIFY(about.HomepageLabel->text() != QStringLiteral(QEROMUX_PRODUCT_URL));
    }

    void handlerErrorsAreReported()
    {
        Fixture f;
        QVERIFY(f.form->FormCreate());
        // A handler that throws ends there; the report shows the message.
        f.form->minBtn->setEnabled(true);
        bool after = false;
        runGuarded(f.prompts, f.form.get(), [&] {
            throw ConvertError::notAnInteger(QStringLiteral("--"));
            after = true;
        });
        QVERIFY(!after);
        QCOMPARE(f.prompts.errors, QStringList{QStringLiteral("'--' is not a valid integer value")});
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
