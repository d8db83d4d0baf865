// The action after a run and the guards against session end and sleep, all
// through a recording power service: nothing here reaches the real system.

#include "app/lifetime.h"
#include "convertfixture.h"
#include "platform/processes.h"
#include "scriptedencoder.h"
#include "tests/common/programfolder.h"
#include "tests/common/jobstatuses.h"

#include <QMessageBox>
#include <QtTest>

using namespace qeromux;

namespace {
const QString turningOff = QStringLiteral("Qeromux  2.58.12 is running!\r\n\r\nNO Turning off!");
const QString noSleep = QStringLiteral("Qeromux  2.58.12 is running!\r\n\r\nNO Hiberate or Standby!");

QStringList powerActions(const QStringList &calls)
{
    QStringList actions;
    for (const QString &call : calls) {
        if (call != u"inhibit" && call != u"release")
            actions << call;
    }
    return actions;
}
} // namespace

class TestPowerGuard : public QObject
{
    Q_OBJECT
private slots:
    // The tools run from a copy of the program folder that no other test reaches.
    void initTestCase() { QVERIFY(programfolder::useOwn()); }
    // A run over rows that are all finished converts nothing and goes straight
    // to the action chosen in "After  Done :".
    void completionAction_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("folderExists");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("notices");
        QTest::addColumn<bool>("opensFolder");
        QTest::addColumn<bool>("windowCloses");
        QTest::newRow("No Action") << 0 << true << true << QStringList{} << QStringList{} << false << false;
        // Every row is at "100%": START says so before the action.
        QTest::newRow("Browse Output") << 1 << true << true << QStringList{} << QStringList{} << true << false;
        QTest::newRow("Browse Output, folder gone") << 1 << true << false << QStringList{} << QStringList{} << false << false;
        QTest::newRow("Turn Off") << 2 << true << true << QStringList{QStringLiteral("powerOff")} << QStringList{} << false << true;
        QTest::newRow("Turn Off refused") << 2 << false << true << QStringList{QStringLiteral("powerOff")} << QStringList{} << false << true;
        QTest::newRow("Hibernate") << 3 << true << true << QStringList{QStringLiteral("hibernate")} << QStringList{} << false << true;
        QTest::newRow("Hibernate refused") << 3 << false << true << QStringList{QStringLiteral("hibernate")}
                                           << QStringList{QStringLiteral("Can't  Hiberate !")} << false << true;
        QTest::newRow("Stand By") << 4 << true << true << QStringList{QStringLiteral("suspend")} << QStringList{} << false << true;
        QTest::newRow("Stand By refused") << 4 << false << true << QStringList{QStringLiteral("suspend")}
                                          << QStringList{QStringLiteral("Can't  StandBy !")} << false << true;
        QTest::newRow("nothing selected") << -1 << true << true << QStringList{} << QStringList{} << false << false;
    }
    void completionAction()
    {
        QFETCH(int, index);
        QFETCH(bool, granted);
        QFETCH(bool, folderExists);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, notices);
        QFETCH(bool, opensFolder);
        QFETCH(bool, windowCloses);
        ConvertFixture f;
        f.power->grant = granted;
        const QString out = f.root.filePath(QStringLiteral("out folder"));
        if (folderExists)
            QVERIFY(QDir().mkpath(out));
        ui(*f.form).pathdir->setText(out);
        f.addJob(QStringLiteral("/in/a.flv"), out + QStringLiteral("/a.mp4"), QStringLiteral("00:00:08"), JobStatus::done());
        f.addJob(QStringLiteral("/in/b.flv"), out + QStringLiteral("/b.mp4"), QStringLiteral("00:00:08"), JobStatus::done());
        ui(*f.form).afterDoneBox->setCurrentIndex(index);
        f.form->show();

        f.form->startButtonClick();

        QCOMPARE(f.status(0), JobStatus::done());
        QCOMPARE(powerActions(f.power->calls), actions);
        QCOMPARE(f.prompts.notices, QStringList{QStringLiteral("All jobs are converted. Remove them or add new files.")} + notices);
        QCOMPARE(f.opened, opensFolder ? QList<QUrl>{QUrl::fromLocalFile(out)} : QList<QUrl>{});
        QCOMPARE(f.form->isHidden(), windowCloses);
        QVERIFY(ui(*f.form).delBtn->isEnabled());
        QVERIFY(!ui(*f.form).progressEdit->isHidden());
        QVERIFY(!f.run().converting());
    }

    // A failed hibernate or stand-by shows its notice until the user answers it,
    // with the program's own quit wiring, and the program ends after it.
    void failedPowerNoticeWaitsForTheUser_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("notice");
        QTest::newRow("Hibernate") << 3 << QStringLiteral("Can't  Hiberate !");
        QTest::newRow("Stand By") << 4 << QStringLiteral("Can't  StandBy !");
    }
    void failedPowerNoticeWaitsForTheUser()
    {
        QFETCH(int, index);
        QFETCH(QString, notice);
        ConvertFixture f;
        f.power->grant = false;
        const QString out = f.root.filePath(QStringLiteral("out"));
        f.addJob(QStringLiteral("/in/a.flv"), out + QStringLiteral("/a.mp4"), QStringLiteral("00:00:08"), JobStatus::done());
        ui(*f.form).afterDoneBox->setCurrentIndex(index);
        f.form->show();
        endWithWindow(*f.form);
        MessageBoxPrompts boxes;
        f.prompts.showNotice = [&boxes](QWidget *owner, const QString &text) { boxes.notice(owner, text, QStringLiteral("Qeromux")); };
        // The user reads the box once it is up and presses OK.
        QStringList answered;
        QTimer user;
        user.setInterval(20);
        QObject::connect(&user, &QTimer::timeout, &user, [&answered] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                answered << box->text();
                box->accept();
            }
        });
        user.start();
        QTimer::singleShot(0, f.form.get(), [&f] { f.form->startButtonClick(); });
        QTimer::singleShot(60000, &user, [] { QCoreApplication::exit(2); }); // a program that never ends

        QCOMPARE(QCoreApplication::exec(), 0);
        QCOMPARE(answered, (QStringList{QStringLiteral("All jobs are converted. Remove them or add new files."), notice}));
        QVERIFY(f.form->isHidden());
    }

    // Converting, for the guards, is what the run says: a run goes on. The start
    // button's state and the rows in the list do not count.
    void guards_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("startEnabled");
        QTest::addColumn<bool>("running");
        QTest::newRow("empty list") << 0 << false << false;
        QTest::newRow("rows, idle") << 2 << true << false;
        QTest::newRow("rows, start disabled outside a run") << 1 << false << false;
        QTest::newRow("a run goes on") << 2 << true << true;
    }
    void guards()
    {
        QFETCH(int, rows);
        QFETCH(bool, startEnabled);
        QFETCH(bool, running);
        ScriptedEncoder encoder(QStringLiteral("printf 'time=1.00 bitrate=\\n'\nexec sleep 30"));
        ConvertFixture f(encoder.path());
        for (int i = 0; i < rows; ++i)
            f.addJob(QStringLiteral("/in/%1.flv").arg(i), f.root.filePath(QStringLiteral("%1.mp4").arg(i)), QStringLiteral("00:00:08"));
        ui(*f.form).startButton->setEnabled(startEnabled);
        if (running) {
            f.form->startButtonClick();
            QTRY_COMPARE(f.status(0), JobStatus::converting(12));
        }
        const bool converting = running;
        f.form->show();
        f.form->showMinimized();
        QSignalSpy stopped(ui(*f.form).stopBtn, &QAbstractButton::clicked);
        QCOMPARE(f.guard().converting(), converting);

        QCOMPARE(f.guard().queryEndSessionGuard(), !converting);
        QCOMPARE(f.warnings, converting ? QStringList{turningOff} : QStringList{});
        QCOMPARE(stopped.count(), converting ? 0 : 1);

        f.warnings.clear();
        QCOMPARE(f.guard().powerBroadcastGuard(), !converting);
        QCOMPARE(f.warnings, converting ? QStringList{noSleep} : QStringList{});
        QCOMPARE(stopped.count(), converting ? 0 : 2);
        // Refusing brings the window back from the task bar.
        QCOMPARE(f.form->isMinimized(), !converting);

        // The system announcing sleep or shutdown is a power broadcast.
        f.warnings.clear();
        f.power->announce();
        QCOMPARE(f.warnings, converting ? QStringList{noSleep} : QStringList{});
        const QList<qint64> pids = f.run().encoderPids();
        f.run().stop();
        for (const qint64 pid : pids)
            QTRY_VERIFY(!platform::processRuns(pid));
    }

    // The shutdown and sleep lock is held exactly while a run goes on, from its
    // first job to the end of its last; rows and the start button do not move it.
    void lockFollowsConverting()
    {
        ScriptedEncoder encoder(QStringLiteral("sleep 0.4\nprintf 'global\\n'"));
        ConvertFixture f(encoder.path());
        f.encoders = 1;
        f.addJob(QStringLiteral("/in/a.flv"), f.root.filePath(QStringLiteral("a.mp4")), QStringLiteral("00:00:08"));
        ui(*f.form).startButton->setEnabled(false);
        QTest::qWait(5);
        QCOMPARE(f.power->calls, QStringList{});
        f.addJob(QStringLiteral("/in/b.flv"), f.root.filePath(QStringLiteral("b.mp4")), QStringLiteral("00:00:08"));
        bool heldBetweenJobs = true;
        QObject::connect(&f.run(), &BatchRun::jobEnded, f.form.get(), [&] { heldBetweenJobs = heldBetweenJobs && f.power->isInhibited(); });
        QVERIFY(convertAll(*f.form));
        QVERIFY(heldBetweenJobs);
        QCOMPARE(f.power->calls, (QStringList{QStringLiteral("inhibit"), QStringLiteral("release")}));
        QVERIFY(!f.power->reasons.constFirst().isEmpty());
        f.jobs().clear();
        QTest::qWait(5);
        QCOMPARE(f.power->calls.size(), 2);
    }

    // A power action after the last job lets go of the lock first, or the
    // program's own lock would stand in the way of its own request.
    void lockReleasedBeforePowerAction()
    {
        ScriptedEncoder encoder(QStringLiteral("printf 'global\\n'"));
        ConvertFixture f(encoder.path());
        f.addJob(QStringLiteral("/in/a.flv"), f.root.filePath(QStringLiteral("a.mp4")), QStringLiteral("00:00:08"));
        ui(*f.form).afterDoneBox->setCurrentIndex(2);
        QVERIFY(convertAll(*f.form));
        QCOMPARE(f.power->calls, (QStringList{QStringLiteral("inhibit"), QStringLiteral("release"), QStringLiteral("powerOff")}));
    }
};

QTEST_MAIN(TestPowerGuard)
#include "tst_powerguard.moc"
