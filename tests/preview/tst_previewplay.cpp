// The main window's preview with the real player over libmpv, on a private Xvfb with
// a window manager: play, pause, resume, stop, the end of the length, seeking, a
// player that ends by itself, clicks while the window is looked for, snapshots.

#include "nonblack.h"
#include "app/mainwindow.h"
#include "jobs/joblistcontroller.h"
#include "platform/x11windows.h"
#include "preview/mainpreview.h"
#include "tests/app/formfixture.h"
#include "tests/common/testclips.h"
#include "tests/preview/ourplayers.h"
#include "tests/preview/displaytestmain.h"
#include "tools/timecode.h"
#include "tests/common/programfolder.h"

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QtTest>

#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace qeromux;
using State = EmbeddedPlayer::State;

// The clips are made once and shared; the form is new for each test. A test calls openWith, then
// play, then the form's handlers, and cleanup destroys the form and waits until no player of ours
// is left. Process ids tell a resumed player from a new one.
class TestPreviewPlay : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_clip12; // 12 s, 352 x 288
    QString m_clip10; // 10 s
    // Made by openWith and dropped by cleanup. form() and the helpers built on it dereference
    // this, so they may be used only between the two.
    std::unique_ptr<FormFixture> m_f;

    TForm1 &form() { return *m_f->form; }
    MainPreview &preview() { return form().preview(); }
    // Gives 0 while there is no process object, so a comparison with an old id can also succeed
    // before a new player exists; check the state along with it.
    qint64 playerPid() { return preview().player().process() ? preview().player().process()->processId() : 0; }
    // Cuts the panel's rectangle out of a grab of the form's window, which is why mapTo first
    // turns the panel's corner into form coordinates. The fixed format makes two grabs comparable
    // pixel by pixel.
    QImage grabPanel()
    {
        const QRect panel(ui(form()).playpanel->mapTo(&form(), QPoint(0, 0)), ui(form()).playpanel->size());
        return form().screen()->grabWindow(form().winId(), panel.x(), panel.y(), panel.width(), panel.height())
            .toImage().convertToFormat(QImage::Format_RGB32);
    }

    // A shown main window with the clip as its only (unselected) job.
    void openWith(const QString &clip)
    {
        m_f = std::make_unique<FormFixture>();
        QVERIFY(form().FormCreate());
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(&form()));
        // The answer to the file question has to be in place before the click that asks it.
        m_f->prompts.fileChoices = {{clip}};
        form().guard([this] { form().addButtonClick(); });
        // Adding goes on after the click returns, so the job count is checked only once it is
        // done.
        QTRY_VERIFY_WITH_TIMEOUT(!form().jobListController().isAdding(), 20000);
        QCOMPARE(form().jobs().count(), 1);
        QVERIFY(ui(form()).previewBtn->isEnabled());
    }

    // Whether the player plays; a test goes no further when it does not.
    [[nodiscard]] bool play()
    {
        // The click only starts the player; qWaitFor runs the event loop in which its window is
        // found. The result is returned rather than verified here, because a failed QVERIFY would
        // leave only this helper and the test would run on.
        form().guard([this] { form().previewBtnClick(); });
        return QTest::qWaitFor([this] { return preview().player().state() == State::Playing; }, 5000);
    }

    // Shown and enabled go together for Play and Pause. The states in use are playing (false,
    // true, true), paused (true, false, true) and stopped (true, false, false).
    void verifyButtons(bool playShown, bool pauseShown, bool stopEnabled)
    {
        QCOMPARE(ui(form()).previewBtn->isVisible(), playShown);
        QCOMPARE(ui(form()).previewBtn->isEnabled(), playShown);
        QCOMPARE(ui(form()).pauseBtn->isVisible(), pauseShown);
        QCOMPARE(ui(form()).pauseBtn->isEnabled(), pauseShown);
        QCOMPARE(ui(form()).stopBtn->isEnabled(), stopEnabled);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
        QVERIFY(m_dir.isValid());
        // The blank in the name takes the quoting of the command lines through a real launch and a
        // real snapshot.
        m_clip12 = m_dir.filePath(QStringLiteral("clip twelve.mp4"));
        m_clip10 = m_dir.filePath(QStringLiteral("ten.flv"));
        // The size is given because the snapshot test expects a picture of exactly 352 x 288.
        QVERIFY(testclips::make(m_clip12, testclips::Kind::Mp4, 12, QStringLiteral("352x288")));
        QVERIFY(testclips::make(m_clip10, testclips::Kind::FlashVideo, 10));
        QVERIFY(platform::x11Available());
    }
    // Qt Test calls this after each test, also a failed one. Destroying the form has to end its
    // player; the wait keeps a dying one out of the next test's ourPlayers list.
    void cleanup()
    {
        m_f.reset();
        QTRY_VERIFY_WITH_TIMEOUT(ourPlayers().isEmpty(), 5000);
    }

    void playPauseResumeStop()
    {
        openWith(m_clip12);
        QVERIFY(play());
        // Play on the only row selects it; the player's window lives in the panel.
        QCOMPARE(selectedRows(form().jobSelection()), QList<int>{0});
        QCOMPARE(preview().player().host()->parentWidget(), ui(form()).playpanel);
        // There are two levels: the host widget sits in the panel, and the player's X window sits
        // in the host's native window.
        QCOMPARE(platform::parentWindow(preview().player().window()), platform::NativeWindow(preview().player().host()->winId()));
        verifyButtons(false, true, true);
        QTRY_VERIFY_WITH_TIMEOUT(nonBlackShare(grabPanel()) > 0.6, 5000);
        const QImage first = grabPanel();
        QTest::qWait(600);
        QVERIFY2(grabPanel() != first, "the adopted picture does not move");
        // Kept to show after the resume that the same process plays on.
        const qint64 pid = playerPid();
        QTRY_VERIFY_WITH_TIMEOUT(preview().previewSeconds() >= 1, 3000);
        QCOMPARE(ui(form()).pretimeLabel->text(), QStringLiteral("%1 / 00:00:12").arg(secondsToTimeText(preview().previewSeconds())));

        form().pauseBtnClick();
        QCOMPARE(preview().player().state(), State::Paused);
        verifyButtons(true, false, true);
        const int held = preview().previewSeconds();
        // Longer than one second of play, so a counter that ran on during the pause would have
        // moved.
        QTest::qWait(1500);
        QCOMPARE(preview().previewSeconds(), held);

        // Resuming needs no wait: the player already has its window, so the state changes within
        // the click.
        form().previewBtnClick();
        QCOMPARE(preview().player().state(), State::Playing);
        verifyButtons(false, true, true);
        QCOMPARE(playerPid(), pid);
        QCOMPARE(ourPlayers(), QList<qint64>{pid});
        QTRY_VERIFY_WITH_TIMEOUT(preview().previewSeconds() > held, 3000);

        form().stopBtnClick();
        verifyButtons(true, false, false);
        QCOMPARE(ui(form()).TrackBar1->value(), 0);
        // The buttons and the slider change at once on Stop, but the process needs a moment to
        // end.
        QTRY_VERIFY_WITH_TIMEOUT(ourPlayers().isEmpty(), 3000);

        // After Stop, Play starts at second 0 again.
        QVERIFY(play());
        // Argument 0 is the marker, so mid(1, 2) takes -ss and its second.
        QCOMPARE(preview().player().process()->arguments().mid(1, 2), (QStringList{QStringLiteral("-ss"), QStringLiteral("0")}));
        QCOMPARE(ourPlayers().size(), 1);
        QVERIFY(m_f->killed.contains(QStringLiteral("preview.exe")));
    }

    void runsToTheEnd()
    {
        openWith(m_clip10);
        QVERIFY(play());
        // The counter is driven by hand here, with the clock held.
        form().pauseBtnClick();
        // Ten ticks bring the counter to 10, the full length, and the player is still there. Only
        // the eleventh tick, below, goes past the end and stops it.
        for (int i = 0; i < 10; ++i)
            preview().previewTick();
        QCOMPARE(ui(form()).pretimeLabel->text(), QStringLiteral("00:00:10 / 00:00:10"));
        QCOMPARE(ui(form()).TrackBar1->value(), 10);
        const qint64 pid = playerPid();
        preview().previewTick();
        QCOMPARE(ui(form()).pretimeLabel->text(), QStringLiteral("00:00:00 / 00:00:10"));
        QCOMPARE(ui(form()).TrackBar1->value(), 0);
        QCOMPARE(preview().player().state(), State::Idle);
        verifyButtons(true, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(!ourPlayers().contains(pid), 3000);
        // The next Play starts from the beginning.
        QVERIFY(play());
        QCOMPARE(preview().player().process()->arguments().mid(1, 2), (QStringList{QStringLiteral("-ss"), QStringLiteral("0")}));
    }

    void seekWhilePaused()
    {
        openWith(m_clip12);
        QVERIFY(play());
        form().pauseBtnClick();
        const qint64 old = playerPid();
        // The position is set first and the button released after it, as at the end of a drag, so
        // the seek finds second 5 on the slider.
        ui(form()).TrackBar1->setValue(5);
        QTest::mouseRelease(ui(form()).TrackBar1, Qt::LeftButton);
        // A seek starts a new player at the wanted second instead of steering the old one, and it
        // plays even though the old one was paused. The state is checked too, as the id alone also
        // differs while no process exists.
        QTRY_VERIFY_WITH_TIMEOUT(playerPid() != old && preview().player().state() == State::Playing, 5000);
        QCOMPARE(preview().player().process()->arguments().mid(1, 2), (QStringList{QStringLiteral("-ss"), QStringLiteral("5")}));
        QCOMPARE(preview().previewSeconds(), 5);
        QVERIFY(!ui(form()).moveEdit->isVisible());
        // Old and new player may overlap for a moment, so the list is given time to shrink to the
        // new one.
        QTRY_COMPARE_WITH_TIMEOUT(ourPlayers(), QList<qint64>{playerPid()}, 3000);
        // Reaching 6 shows that the counter goes on from the sought second and not from 0.
        QTRY_VERIFY_WITH_TIMEOUT(preview().previewSeconds() >= 6, 3000);
        QCOMPARE(ui(form()).TrackBar1->value(), preview().previewSeconds());
    }

    void playerEndsByItself()
    {
        openWith(m_clip12);
        QVERIFY(play());
        // SIGKILL leaves the player no chance to say goodbye. play() must have succeeded before
        // this, because playerPid would otherwise give 0, and kill with 0 signals the test's own
        // process group.
        QVERIFY(::kill(static_cast<pid_t>(playerPid()), SIGKILL) == 0);
        QTRY_COMPARE_WITH_TIMEOUT(preview().player().state(), State::Idle, 3000);
        verifyButtons(true, false, false);
        QCOMPARE(ui(form()).TrackBar1->value(), 0);
        const int seconds = preview().previewSeconds();
        QTest::qWait(1300);
        QCOMPARE(preview().previewSeconds(), seconds); // the counter does not run on
        QVERIFY(!preview().hasPlayer());
    }

    void clicksWhileLooking()
    {
        openWith(m_clip12);
        // The click returns at once; the window is looked for from the event loop.
        form().guard([this] { form().previewBtnClick(); });
        QCOMPARE(preview().player().state(), State::Starting);
        const qint64 pid = playerPid();
        // A second Play while looking is the same request: no second player.
        form().guard([this] { form().previewBtnClick(); });
        QTRY_COMPARE_WITH_TIMEOUT(preview().player().state(), State::Playing, 5000);
        QCOMPARE(playerPid(), pid);
        QCOMPARE(ourPlayers(), QList<qint64>{pid});
        form().stopBtnClick();

        // Stop while looking ends the starting player.
        form().guard([this] { form().previewBtnClick(); });
        QCOMPARE(preview().player().state(), State::Starting);
        // No event loop runs between the click and this Stop, so the window cannot have been found
        // yet.
        form().stopBtnClick();
        QCOMPARE(preview().player().state(), State::Idle);
        verifyButtons(true, false, false);
        QTRY_VERIFY_WITH_TIMEOUT(ourPlayers().isEmpty(), 3000);
        // Time for a look still pending from the ended start to come up; it must not change the
        // state again.
        QTest::qWait(300);
        QCOMPARE(preview().player().state(), State::Idle);
    }

    void snapshotOfPausedSecond()
    {
        openWith(m_clip12);
        const QString folder = m_dir.filePath(QStringLiteral("shots here"));
        QVERIFY(QDir().mkpath(folder));
        form().previewControl().setSnapshotDir(folder);
        QVERIFY(play());
        // Pausing holds the clock, so the three ticks by hand go from second 0 to exactly 3, the
        // number in the file name below.
        form().pauseBtnClick();
        for (int i = 0; i < 3; ++i)
            preview().previewTick();
        form().snapshotBtnClick();
        const QString file = folder + QStringLiteral("/clip twelve.mp4-3.bmp");
        // The process object outlives the encoder's run, so the pointer can be used again at the
        // end to see whether another one was started.
        const QProcess *encoder = preview().snapshotProcess().process();
        QVERIFY(encoder);
        QTRY_COMPARE_WITH_TIMEOUT(encoder->state(), QProcess::NotRunning, 15000);
        QImage shot(file);
        QVERIFY2(!shot.isNull(), qPrintable(file));
        // The picture has the clip's own size, not that of the panel.
        QCOMPARE(shot.size(), QSize(352, 288));

        // A folder that does not exist: nothing is started.
        form().previewControl().setSnapshotDir(m_dir.filePath(QStringLiteral("gone")));
        form().snapshotBtnClick();
        QCOMPARE(preview().snapshotProcess().process(), encoder);
    }
};

// The true asks for a window manager on the private display.
int main(int argc, char **argv)
{
    return execOnPrivateDisplay<TestPreviewPlay>(true, argc, argv);
}

#include "tst_previewplay.moc"
