// The trim dialog with the real player and the real encoder, on a private Xvfb with a
// window manager: the player adopted into the dialog, restarted where the bar was
// moved, back to the selection start at the end, ended when the dialog closes; a
// trimmed job converts to a file of the selected length.

#include "app/mainwindow.h"
#include "jobs/joblistcontroller.h"
#include "dialogs/trimwindow.h"
#include "platform/x11windows.h"
#include "preview/mainpreview.h"
#include "tests/common/convertall.h"
#include "tests/common/testclips.h"
#include "tests/convert/convertfixture.h"
#include "tests/preview/ourplayers.h"
#include "tests/preview/displaytestmain.h"
#include "tests/common/programfolder.h"
#include "tests/common/jobstatuses.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <cstdio>

#include <unistd.h>

using namespace qeromux;
using State = EmbeddedPlayer::State;

namespace {

QStringList startArguments(TtrimFrm &d)
{
    return d.player().process() ? d.player().process()->arguments().mid(1, 2) : QStringList();
}

QStringList startAt(int second)
{
    return {QStringLiteral("-ss"), QString::number(second)};
}

double lengthOf(const QString &file)
{
    QProcess probe;
    probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
                                            QStringLiteral("format=duration"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), file});
    probe.waitForFinished(30000);
    return probe.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

class TestTrimPlay : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_clip;
    std::unique_ptr<ConvertFixture> m_f;

    TForm1 &form() { return *m_f->form; }

    void openWithClip()
    {
        m_f = std::make_unique<ConvertFixture>();
        QVERIFY(form().FormCreate());
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        m_f->prompts.fileChoices = {{m_clip}};
        form().guard([this] { form().addButtonClick(); });
        QTRY_VERIFY_WITH_TIMEOUT(!form().jobListController().isAdding(), 20000);
        QCOMPARE(form().jobs().count(), 1);
    }

    // Runs the Trim button; `inside` runs while the dialog is open.
    void withTrimDialog(const std::function<void(TtrimFrm &)> &inside)
    {
        bool ran = false;
        QTimer::singleShot(0, &form(), [&] {
            auto *dialog = form().findChild<TtrimFrm *>();
            QVERIFY(dialog && dialog->isVisible());
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            ran = true;
            inside(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
        form().guard([this] { form().trimBtnClick(); });
        QVERIFY(ran);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath(QStringLiteral("trim me.mp4"));
        QVERIFY(testclips::make(m_clip, testclips::Kind::Mp4, 12));
        QVERIFY(platform::x11Available());
    }
    void cleanup()
    {
        m_f.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ourPlayers().isEmpty(), 20000);
    }

    void playerInTheDialog()
    {
        openWithClip();
        withTrimDialog([&](TtrimFrm &d) {
            d.playBtnClick();
            QTRY_COMPARE_WITH_TIMEOUT(d.player().state(), State::Playing, 20000);
            QCOMPARE(d.player().host()->parentWidget(), d.playpanel);
            QCOMPARE(platform::parentWindow(d.player().window()), platform::NativeWindow(d.player().host()->winId()));
            QVERIFY(!d.playBtn->isVisible() && d.pauseBtn->isVisible());
            QCOMPARE(startArguments(d), startAt(0));
            // The trim dialog's command line ends with a blank, which gives no argument.
            QCOMPARE(d.player().process()->arguments().size(), 8);
            QTRY_VERIFY_WITH_TIMEOUT(d.TrackBar1->value() >= 1, 3000);

            // Moved while playing: the next tick starts a player at the bar's second.
            const qint64 first = d.player().process()->processId();
            d.TrackBar1->setValue(6);
            QTRY_VERIFY_WITH_TIMEOUT(d.player().process() && d.player().process()->processId() != first
                                         && d.player().state() == State::Playing, 20000);
            QCOMPARE(startArguments(d), startAt(6));
            QTRY_COMPARE_WITH_TIMEOUT(ourPlayers().size(), 1, 3000);

            // Moved while paused, then Play: a new player there, playing.
            d.pauseBtnClick();
            QCOMPARE(d.player().state(), State::Paused);
            QVERIFY(d.playBtn->isVisible());
            const qint64 paused = d.player().process()->processId();
            d.TrackBar1->setValue(3);
            d.playBtnClick();
            QTRY_VERIFY_WITH_TIMEOUT(d.player().process() && d.player().process()->processId() != paused
                                         && d.player().state() == State::Playing, 20000);
            QCOMPARE(startArguments(d), startAt(3));

            // Past the bar's end the player quits and the bar goes back to the selection start.
            d.pauseBtnClick();
            d.TrackBar1->setSelectionStart(2);
            for (int i = 0; i < 12 && d.player().state() != State::Idle; ++i)
                d.trimTick();
            QCOMPARE(d.player().state(), State::Idle);
            QCOMPARE(d.TrackBar1->value(), 2);
            QCOMPARE(d.StaticText1->text(), QStringLiteral("00:00:02"));
            QTRY_VERIFY_WITH_TIMEOUT(ourPlayers().isEmpty(), 3000);

            d.playBtnClick();
            QTRY_COMPARE_WITH_TIMEOUT(d.player().state(), State::Playing, 20000);
            d.BitBtn5->click(); // Cancel
        });
        // Closing the dialog ended its player, and by name every other.
        QTRY_VERIFY_WITH_TIMEOUT(ourPlayers().isEmpty(), 3000);
        QVERIFY(m_f->killed.contains(QStringLiteral("preview.exe")));
        QCOMPARE(form().jobs().record(0).startTime, QStringLiteral("00:00:00"));
    }

    // Moved while paused: the picture at the bar's second is shown in the panel, taken
    // by the real encoder, the last of quick moves winning; back at the paused second
    // the player's own picture returns; Play goes on from the still's second.
    void pausedBarShowsStill()
    {
        openWithClip();
        withTrimDialog([&](TtrimFrm &d) {
            d.playBtnClick();
            QTRY_COMPARE_WITH_TIMEOUT(d.player().state(), State::Playing, 20000);
            d.pauseBtnClick();
            QCOMPARE(d.player().state(), State::Paused);
            const int pausedAt = d.trimSeconds();
            QSignalSpy settled(&d.still(), &PanelStill::settled);
            d.TrackBar1->setValue(8);
            d.TrackBar1->setValue(9); // while 8 is being taken: 9 waits, and is shown last
            QTRY_COMPARE_WITH_TIMEOUT(d.still().shownSecond(), 9, 20000);
            QVERIFY(d.still().isShown());
            QVERIFY(!d.player().host()->isVisible());
            QCOMPARE(d.player().state(), State::Paused);
            const QImage atNine = d.still().label()->pixmap().toImage();
            QVERIFY(!atNine.isNull());
            QVERIFY(atNine.width() <= d.playpanel->width() && atNine.height() <= d.playpanel->height());
            QCOMPARE(settled.last(), (QList<QVariant>{9, true}));

            d.TrackBar1->setValue(3);
            QTRY_COMPARE_WITH_TIMEOUT(d.still().shownSecond(), 3, 20000);
            QVERIFY(d.still().label()->pixmap().toImage() != atNine); // the clip's picture moves

            d.TrackBar1->setValue(pausedAt);
            QVERIFY(!d.still().isShown());
            QVERIFY(d.player().host()->isVisible());

            d.TrackBar1->setValue(5);
            QTRY_COMPARE_WITH_TIMEOUT(d.still().shownSecond(), 5, 20000);
            const qint64 paused = d.player().process()->processId();
            d.playBtnClick();
            QVERIFY(!d.still().isShown());
            QTRY_VERIFY_WITH_TIMEOUT(d.player().process() && d.player().process()->processId() != paused
                                         && d.player().state() == State::Playing, 20000);
            QCOMPARE(startArguments(d), startAt(5));
            QVERIFY(d.player().host()->isVisible());
            // Moving the bar while playing takes no still.
            const int taken = int(settled.size());
            d.TrackBar1->setValue(1);
            QTest::qWait(500);
            QCOMPARE(int(settled.size()), taken);
            d.BitBtn5->click();
        });
        QTRY_VERIFY_WITH_TIMEOUT(ourPlayers().isEmpty(), 3000);
    }

    void openingStopsTheMainPreview()
    {
        openWithClip();
        form().previewBtnClick();
        QTRY_COMPARE_WITH_TIMEOUT(form().preview().player().state(), State::Playing, 20000);
        withTrimDialog([&](TtrimFrm &d) {
            QCOMPARE(form().preview().player().state(), State::Idle);
            QVERIFY(ui(form()).previewBtn->isVisible() && !ui(form()).stopBtn->isEnabled());
            d.BitBtn5->click();
        });
    }

    void trimmedJobConverts()
    {
        openWithClip();
        withTrimDialog([&](TtrimFrm &d) {
            d.edit1->setFocus();
            d.edit1->setSelection(7, 1);
            QTest::keyClick(d.edit1, Qt::Key_2);
            d.edit2->setSelection(4, 1);
            QTest::keyClick(d.edit2, Qt::Key_0);
            d.edit2->setSelection(6, 1);
            QTest::keyClick(d.edit2, Qt::Key_0);
            d.edit2->setSelection(7, 1);
            QTest::keyClick(d.edit2, Qt::Key_5);
            QCOMPARE(d.edit1->text(), QStringLiteral("00:00:02"));
            QCOMPARE(d.edit2->text(), QStringLiteral("00:00:05"));
            QCOMPARE(d.Edit3->text(), QStringLiteral("00:00:03"));
            d.BitBtn3->click(); // OK
        });
        QCOMPARE(form().jobs().record(0).startTime, QStringLiteral("00:00:02"));
        QCOMPARE(form().jobs().record(0).selLength, QStringLiteral("00:00:03"));
        QVERIFY(convertAll(form()));
        QCOMPARE(m_f->status(0), JobStatus::done());
        const double seconds = lengthOf(form().jobs().record(0).destPath);
        QVERIFY2(seconds > 2.5 && seconds < 3.6, qPrintable(QString::number(seconds)));
    }
};

int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestTrimPlay>(true, argc, argv);
}

#include "tst_trimplay.moc"
