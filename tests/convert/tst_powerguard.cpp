// The action after a run and the guards against session end and sleep, all
// through a recording power service: nothing here reaches the real system.

#include "app/lifetime.h"
#include "convertfixture.h"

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
        f.form->pathdir->setText(out);
        f.addJob(QStringLiteral("/in/a.flv"), out + QStringLiteral("/a.mp4"), QStringLiteral("00:00:08"), QStringLiteral("100%"));
        f.addJob(QStringLiteral("/in/b.flv"), out + QStringLiteral("/b.mp4"), QStringLiteral("00:00:08"), QStringLiteral("100%"));
        f.form->afterDoneBox->setCurrentIndex(index);
        f.form->show();

        f.form->startButtonClick();

        QCOMPARE(f.status(0), QStringLiteral("100%"));
        QCOMPARE(powerActions(f.power->calls), actions);
        QCOMPARE(f.prompts.notices, notices);
        QCOMPARE(f.opened, opensFolder ? QList<QUrl>{QUrl::fromLocalFile(out)} : QList<QUrl>{});
        QCOMPARE(f.form->isHidden(), windowCloses);
        QVERIFY(f.form->delBtn->isEnabled());
        QVERIFY(!f.form->progressEdit->isHidden());
        QVERIFY(f.form->runState().jobDone);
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
        f.addJob(QStringLiteral("/in/a.flv"), out + QStringLiteral("/a.mp4"), QStringLiteral("00:00:08"), QStringLiteral("100%"));
        f.form->afterDoneBox->setCurrentIndex(index);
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
        QCOMPARE(answered, QStringList{notice});
        QVERIFY(f.form->isHidden());
    }

    // Converting, for the guards, is a disabled start button with rows in the list.
    void guards_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("startEnabled");
        QTest::addColumn<bool>("converting");
        QTest::newRow("empty list, start disabled") << 0 << false << false;
        QTest::newRow("rows, start enabled (between two jobs)") << 2 << true << false;
        QTest::newRow("rows, start disabled") << 1 << false << true;
    }
    void guards()
    {
        QFETCH(int, rows);
        QFETCH(bool, startEnabled);
        QFETCH(bool, converting);
        ConvertFixture f;
        for (int i = 0; i < rows; ++i)
            f.addJob(QStringLiteral("/in/%1.flv").arg(i), f.root.filePath(QStringLiteral("%1.mp4").arg(i)), QStringLiteral("00:00:08"));
        f.form->startButton->setEnabled(startEnabled);
        f.form->show();
        f.form->showMinimized();
        QSignalSpy stopped(f.form->stopBtn, &QAbstractButton::clicked);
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
    }

    // The shutdown and sleep lock follows the converting state once the event
    // loop has run; a row added to an empty list does not take it on the way.
    void lockFollowsConverting()
    {
        ConvertFixture f;
        const auto settle = [] { QTest::qWait(5); };
        f.addJob(QStringLiteral("/in/a.flv"), f.root.filePath(QStringLiteral("a.mp4")), QStringLiteral("00:00:08"));
        settle();
        QCOMPARE(f.power->calls, QStringList{});
        f.form->startButton->setEnabled(false);
        settle();
        QCOMPARE(f.power->calls, QStringList{QStringLiteral("inhibit")});
        QVERIFY(!f.power->reasons.constFirst().isEmpty());
        f.form->startButton->setEnabled(true);
        settle();
        QCOMPARE(f.power->calls, (QStringList{QStringLiteral("inhibit"), QStringLiteral("release")}));
        f.form->startButton->setEnabled(false);
        settle();
        QVERIFY(f.power->isInhibited());
        f.jobs().clear();
        settle();
        QVERIFY(!f.power->isInhibited());
        f.addJob(QStringLiteral("/in/b.flv"), f.root.filePath(QStringLiteral("b.mp4")), QStringLiteral("00:00:08"));
        f.form->startButton->setEnabled(false);
        settle();
        QVERIFY(f.power->isInhibited());
        f.jobs().removeJob(0);
        settle();
        QVERIFY(!f.power->isInhibited());
    }

    // A power action right after the last job lets go of the lock first, or the
    // program's own lock would stand in the way of its own request.
    void lockReleasedBeforePowerAction()
    {
        ConvertFixture f;
        f.addJob(QStringLiteral("/in/a.flv"), f.root.filePath(QStringLiteral("a.mp4")), QStringLiteral("00:00:08"));
        f.form->startButton->setEnabled(false);
        QTest::qWait(5);
        QVERIFY(f.power->isInhibited());
        f.form->startButton->setEnabled(true); // the last job ended in this very pass
        f.form->afterDoneBox->setCurrentIndex(2);
        f.run().runCompletionAction();
        QCOMPARE(f.power->calls, (QStringList{QStringLiteral("inhibit"), QStringLiteral("release"), QStringLiteral("powerOff")}));
    }
};

QTEST_MAIN(TestPowerGuard)
#include "tst_powerguard.moc"
