// The preview player seen from the converter's side: started from the command line the
// converter writes, found by title, adopted into a panel, driven with P and Q, ended
// by name. Runs on a private Xvfb, with or without a window manager (see CMakeLists).

#include "nonblack.h"
#include "platform/processes.h"
#include "platform/x11windows.h"
#include "tests/preview/displaytestmain.h"
#include "tests/common/programfolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <X11/Xlib.h>

#include <cstdio>
#include <memory>
#include <vector>

#include <unistd.h>

using namespace qeromux::platform;

namespace {

// How often findTopLevelWindow looks before it gives up. The failure text in windowAppears repeats
// the number, so change both together.
constexpr int mainWindowLooks = 41;

// Empty when the variable is not set; the player's path then becomes /preview, and initTestCase
// stops unless a program is there.
QString appDir()
{
    return qEnvironmentVariable("QEROMUX_APP_DIR");
}

// Both values stay 0 when the window could not be asked.
struct WindowGeometry {
    int width = 0;
    int height = 0;
};

// Opens a connection of its own for each question and closes it again, so nothing is shared with
// Qt's connection. It asks the X server itself, which makes it work for another program's window.
WindowGeometry geometryOf(NativeWindow window)
{
    WindowGeometry result;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return result;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes)) {
        result.width = attributes.width;
        result.height = attributes.height;
    }
    XCloseDisplay(display);
    return result;
}

} // namespace

// The clip, the host window and its panel are made once in initTestCase; each test starts players
// of its own and cleanup ends what is left of them. Most tests go the same way: startAndFind gives
// the window, adoptWindow puts it into the panel, and grabPanel shows whether a picture is there
// and moves.
class PreviewWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void windowAppears_data();
    void windowAppears();
    void prefersStartedPlayersWindow();
    void adoptedWindowShowsPicture();
    void pauseKeyFreezesAndResumes();
    void ending_data();
    void ending();
    void endsAtEndOfFile();
    void closingHostEndsPlayer();
    void badInputEndsWithoutWindow_data();
    void badInputEndsWithoutWindow();

private:
    // The command line as the converter writes it, split the way the process runner does.
    QProcess *startPlayer(const QString &program, const QString &marker, int seconds, const QString &path,
                          const QString &tail = QString(), bool emptyLastArgument = false);
    NativeWindow startAndFind(int seconds, const QString &program = QString(), QProcess **started = nullptr);
    QImage grabPanel() const;
    bool waitForPicture(double share, int timeoutMs);

    QTemporaryDir m_dir;
    QString m_clip;
    QString m_player;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host as its child widget.
    QWidget *m_panel = nullptr;
    // Owns the started players. The plain pointers from startPlayer and startAndFind are valid
    // until cleanup clears this list.
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

void PreviewWindowTest::initTestCase()
{
    QVERIFY(programfolder::useOwn()); // tools from a program folder of its own
    QVERIFY(m_dir.isValid());
    m_player = appDir() + QStringLiteral("/preview");
    QVERIFY2(QFileInfo(m_player).isExecutable(), qPrintable(m_player));

    // A colourful moving picture with a tone, long enough for every step here.
    m_clip = m_dir.filePath(QStringLiteral("clip with blanks.mp4"));
    // Twelve seconds at 320 x 240 from ffmpeg's own test sources, so no input file is needed. The
    // blanks in the name send the path through the quoting of the command line.
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=320x240:rate=25:duration=12"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=12"),
                  QStringLiteral("-c:v"), QStringLiteral("mpeg4"), QStringLiteral("-q:v"), QStringLiteral("5"),
                  QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-shortest"), m_clip});
    // Also false when ffmpeg could not be started at all.
    QVERIFY(ffmpeg.waitForFinished(60000));
    QCOMPARE(ffmpeg.exitCode(), 0);

    // The host: a window with a black panel of the main window's size, so that any
    // colour inside it comes from the player.
    m_host = std::make_unique<QWidget>();
    m_host->resize(320, 260);
    m_host->setWindowTitle(QStringLiteral("Preview test host"));
    m_panel = new QWidget(m_host.get());
    // The panel reaches from (20, 20) to (283, 216) and so lies wholly inside the 320 x 260 host.
    m_panel->setGeometry(20, 20, 263, 196);
    // Gives the panel an X window of its own; without one there would be no separate parent for
    // the player's window.
    m_panel->setAttribute(Qt::WA_NativeWindow);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    m_panel->setPalette(palette);
    // A plain child widget does not paint its own background, so the black palette would have no
    // effect without this.
    m_panel->setAutoFillBackground(true);
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    QVERIFY(x11Available());
}

// Runs after failed tests as well, so a player left running by an early return does not stay for
// the next one.
void PreviewWindowTest::cleanup()
{
    for (auto &process : m_processes) {
        if (process->state() != QProcess::NotRunning) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    m_processes.clear();
    // Gives the windows of ended players time to go before the next test looks for the same title.
    QTest::qWait(100);
}

// Builds the whole line first and splits it afterwards, so the arguments are the ones the
// converter's line would give. The path is quoted but not escaped here, so it must hold no quotes
// or backslashes. A failed start is not reported; callers look at the state.
QProcess *PreviewWindowTest::startPlayer(const QString &program, const QString &marker, int seconds,
                                         const QString &path, const QString &tail, bool emptyLastArgument)
{
    const QString commandLine = QStringLiteral("preview ") + marker + QStringLiteral("  -ss  ")
        + QString::number(seconds) + QStringLiteral(" -x 320 -y 240  \"") + path + QLatin1Char('"') + tail;
    QStringList args = splitCommandLine(commandLine);
    // The first word is the program's name, which QProcess takes separately.
    args.removeFirst();
    // Added after the split, since a blank tail leaves no argument behind; this is a real, empty
    // one.
    if (emptyLastArgument)
        args << QString();
    auto process = std::make_unique<QProcess>();
    process->start(program.isEmpty() ? m_player : program, args);
    // The process id that the window search needs is known only once the process has started.
    process->waitForStarted(5000);
    m_processes.push_back(std::move(process));
    return m_processes.back().get();
}

// Gives 0 both when the player did not start and when no window turned up within the looks. The
// process is handed out before either check, so the caller can still examine it.
NativeWindow PreviewWindowTest::startAndFind(int seconds, const QString &program, QProcess **started)
{
    QProcess *process = startPlayer(program, QStringLiteral(QEROMUX_TOOL_MARKER), seconds, m_clip);
    if (started)
        *started = process;
    if (process->state() != QProcess::Running)
        return 0;
    // The title alone is not enough, as other windows may carry it; the process id ties the search
    // to this player.
    return findTopLevelWindow(QStringLiteral("Preview"), process->processId(), mainWindowLooks);
}

// Grabs from the screen, because the adopted window belongs to another process and QWidget::grab
// would paint only the panel itself.
QImage PreviewWindowTest::grabPanel() const
{
    return m_host->screen()->grabWindow(m_panel->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

// Looks about every 100 ms until enough of the panel is not black. qWait keeps the event loop
// going meanwhile, so the host can still repaint.
bool PreviewWindowTest::waitForPicture(double share, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        const QImage image = grabPanel();
        if (nonBlackShare(image) >= share)
            return true;
        QTest::qWait(100);
    }
    return false;
}

// The cases differ only behind the quoted path: nothing, a blank, or an empty argument. The player
// has to accept all of them.
void PreviewWindowTest::windowAppears_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<bool>("emptyLastArgument");
    QTest::newRow("main window, from 0") << 0 << QString() << false;
    QTest::newRow("trim dialog, trailing blank") << 4 << QStringLiteral(" ") << false;
    QTest::newRow("empty last argument") << 2 << QString() << true;
}

void PreviewWindowTest::windowAppears()
{
    QFETCH(int, seconds);
    QFETCH(QString, tail);
    QFETCH(bool, emptyLastArgument);
    QProcess *process = startPlayer(QString(), QStringLiteral(QEROMUX_TOOL_MARKER), seconds, m_clip, tail,
                                    emptyLastArgument);
    QCOMPARE(process->state(), QProcess::Running);
    const NativeWindow window =
        findTopLevelWindow(QStringLiteral("Preview"), process->processId(), mainWindowLooks);
    QVERIFY2(window != 0, "no \"Preview\" window within 41 looks");
    const WindowGeometry geometry = geometryOf(window);
    // The size asked for with -x 320 -y 240; nothing has adopted the window yet.
    QCOMPARE(geometry.width, 320);
    QCOMPARE(geometry.height, 240);
    QCOMPARE(process->state(), QProcess::Running);
}

// The decoy is on the screen first, so a search by title alone could return it instead of the
// player's window.
void PreviewWindowTest::prefersStartedPlayersWindow()
{
    // Another program's window with the same title, already there when the player starts.
    QWidget decoy;
    decoy.setWindowTitle(QStringLiteral("Preview"));
    decoy.resize(120, 90);
    decoy.show();
    QVERIFY(QTest::qWaitForWindowExposed(&decoy));
    // With 0 as the process id the decoy is accepted, which proves that searches can already see
    // it before the player starts.
    QTRY_VERIFY(findTopLevelWindow(QStringLiteral("Preview"), 0, 1) != 0);

    QProcess *process = nullptr;
    const NativeWindow window = startAndFind(0, QString(), &process);
    QVERIFY(window != 0);
    QVERIFY(window != NativeWindow(decoy.winId()));
    // The decoy is ours (Qt marks it with our pid); a process without such a window
    // finds nothing, the decoy included.
    QCOMPARE(findTopLevelWindow(QStringLiteral("Preview"), ::getpid(), 1), NativeWindow(decoy.winId()));
    // Process 1 has no window with this title, so both looks must come back empty although the
    // decoy is still open.
    QCOMPARE(findTopLevelWindow(QStringLiteral("Preview"), 1, 2), NativeWindow(0));
}

void PreviewWindowTest::adoptedWindowShowsPicture()
{
    const NativeWindow window = startAndFind(0);
    QVERIFY(window != 0);
    QVERIFY(adoptWindow(window, m_panel->winId()));
    QCOMPARE(parentWindow(window), NativeWindow(m_panel->winId()));
    QVERIFY(windowIsMapped(window));
    const WindowGeometry geometry = geometryOf(window);
    // The window opened at 320 x 240, so these sizes show that adopting it also fitted it to the
    // panel.
    QCOMPARE(geometry.width, m_panel->width());
    QCOMPARE(geometry.height, m_panel->height());

    // Letterboxed 4:3 in a 263 x 196 panel: nearly all of it is picture.
    QVERIFY2(waitForPicture(0.6, 5000), "the panel stays black");
    const QImage first = grabPanel();
    QTest::qWait(600);
    QVERIFY2(grabPanel() != first, "the picture does not move");
    // The window manager, if any, must not take it back meanwhile.
    QCOMPARE(parentWindow(window), NativeWindow(m_panel->winId()));
}

// P toggles, so the same key is sent twice. Stillness and movement are both judged by two grabs
// one second apart.
void PreviewWindowTest::pauseKeyFreezesAndResumes()
{
    QProcess *process = nullptr;
    const NativeWindow window = startAndFind(0, QString(), &process);
    QVERIFY(window != 0);
    QVERIFY(adoptWindow(window, m_panel->winId()));
    QVERIFY(waitForPicture(0.6, 5000));

    QVERIFY(sendKey(window, 'P'));
    // The key has to travel through the X server, and a frame already on its way may still be
    // drawn; only then is the picture expected to stand still.
    QTest::qWait(400);
    const QImage pausedFirst = grabPanel();
    QTest::qWait(1000);
    QVERIFY2(grabPanel() == pausedFirst, "the picture moves while paused");
    // Two black grabs would be equal as well, so the held picture must also be a visible one.
    QVERIFY(nonBlackShare(pausedFirst) >= 0.6);

    QVERIFY(sendKey(window, 'P'));
    QTest::qWait(300);
    const QImage playing = grabPanel();
    QTest::qWait(1000);
    QVERIFY2(grabPanel() != playing, "the picture stays frozen after the second P");
    QCOMPARE(process->state(), QProcess::Running);
}

void PreviewWindowTest::ending_data()
{
    QTest::addColumn<bool>("byName");
    QTest::newRow("quit key") << false;
    QTest::newRow("killed by name") << true;
}

void PreviewWindowTest::ending()
{
    QFETCH(bool, byName);
    // Ending by name hits every process of that name, so it uses a copy of the player
    // under a name no other program of this user has.
    QString program;
    QString name;
    if (byName) {
        // With a process id of up to seven digits the name has at most 12 characters, within the
        // 15 that Linux keeps of a process name.
        name = QStringLiteral("pvend%1").arg(::getpid());
        program = m_dir.filePath(name);
        // QFile::copy does not overwrite, so a file of that name has to go first.
        QFile::remove(program);
        QVERIFY(QFile::copy(m_player, program));
        QVERIFY(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QProcess *process = nullptr;
    const NativeWindow window = startAndFind(0, program, &process);
    QVERIFY(window != 0);
    QVERIFY(adoptWindow(window, m_panel->winId()));
    QVERIFY(waitForPicture(0.6, 5000));

    if (byName)
        QVERIFY(killProcessByName(name, m_dir.path()));
    else
        QVERIFY(sendKey(window, 'Q'));
    QVERIFY2(process->waitForFinished(3000), "the player goes on");
    if (byName) {
        // Qt reports an end by signal as CrashExit, which tells the kill from the orderly end
        // after Q with exit code 0.
        QCOMPARE(process->exitStatus(), QProcess::CrashExit);
    } else {
        QCOMPARE(process->exitStatus(), QProcess::NormalExit);
        QCOMPARE(process->exitCode(), 0);
    }
    // Its window leaves the panel with it, and the panel is black again.
    QTRY_COMPARE_WITH_TIMEOUT(parentWindow(window), NativeWindow(0), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(nonBlackShare(grabPanel()) < 0.01, 2000);
    // A key for a player that has gone has no effect.
    QVERIFY(!sendKey(window, 'Q'));
}

void PreviewWindowTest::endsAtEndOfFile()
{
    QProcess *process = nullptr;
    // From second 10 of a 12-second clip about two seconds are left, so 8 seconds are ample for
    // start and end together.
    const NativeWindow window = startAndFind(10, QString(), &process);
    QVERIFY(window != 0);
    QVERIFY(adoptWindow(window, m_panel->winId()));
    QVERIFY2(process->waitForFinished(8000), "the player does not end at the end of the file");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
}

void PreviewWindowTest::closingHostEndsPlayer()
{
    // A host window that closes without sending Q takes the player's window with it;
    // the player must not play on unseen.
    auto host = std::make_unique<QWidget>();
    host->resize(200, 150);
    auto *panel = new QWidget(host.get());
    panel->setGeometry(0, 0, 200, 150);
    panel->setAttribute(Qt::WA_NativeWindow);
    host->show();
    QVERIFY(QTest::qWaitForWindowExposed(host.get()));

    QProcess *process = nullptr;
    const NativeWindow window = startAndFind(0, QString(), &process);
    QVERIFY(window != 0);
    QVERIFY(adoptWindow(window, panel->winId()));
    QCOMPARE(parentWindow(window), NativeWindow(panel->winId()));
    // Destroying an X window destroys the windows inside it, so the player loses its window
    // without getting a key. It must take that as a normal end, with exit code 0 as after Q.
    host.reset();
    QVERIFY2(process->waitForFinished(3000), "the player plays on without a window");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(process->exitCode(), 0);
}

// Empty content means that no file is written. An empty file name stands for the folder itself,
// and the wrong marker is paired with the good clip, so the marker is the only reason for that
// refusal.
void PreviewWindowTest::badInputEndsWithoutWindow_data()
{
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QFileDevice::Permissions>("permissions");
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QTest::newRow("missing file") << QStringLiteral(QEROMUX_TOOL_MARKER) << QStringLiteral("missing.mp4")
                                  << QByteArray() << readable;
    QTest::newRow("folder") << QStringLiteral(QEROMUX_TOOL_MARKER) << QString() << QByteArray() << readable;
    QTest::newRow("not a video") << QStringLiteral(QEROMUX_TOOL_MARKER) << QStringLiteral("notes.mp4")
                                 << QByteArray("these are no moving pictures\n").repeated(200) << readable;
    QTest::newRow("no read permission") << QStringLiteral(QEROMUX_TOOL_MARKER) << QStringLiteral("locked.mp4")
                                        << QByteArray("x") << QFileDevice::Permissions(QFileDevice::WriteOwner);
    QTest::newRow("wrong marker") << QStringLiteral("zzz") << QStringLiteral("clip with blanks.mp4")
                                  << QByteArray() << readable;
}

void PreviewWindowTest::badInputEndsWithoutWindow()
{
    QFETCH(QString, marker);
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QFileDevice::Permissions, permissions);
    const QString path = fileName.isEmpty() ? m_dir.path() : m_dir.filePath(fileName);
    if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // Closed before the permissions change, so the content is on disk when the player opens
        // the path.
        file.close();
        QVERIFY(file.setPermissions(permissions));
        // File permissions do not hold root back, so this case could not fail as expected and is
        // skipped for root alone.
        if (!(permissions & QFileDevice::ReadOwner) && ::geteuid() == 0)
            QSKIP("root reads any file");
    }

    QProcess *process = startPlayer(QString(), marker, 0, path);
    QElapsedTimer clock;
    clock.start();
    while (process->state() != QProcess::NotRunning && clock.elapsed() < 10000) {
        // One look in each round, about every 20 ms, so that even a window shown briefly has a
        // chance to be caught. The look comes before the wait, while the process id still belongs
        // to the running player.
        QCOMPARE(findTopLevelWindow(QStringLiteral("Preview"), process->processId(), 1), NativeWindow(0));
        process->waitForFinished(20);
    }
    QVERIFY2(process->state() == QProcess::NotRunning, "the player hangs");
    QCOMPARE(process->exitStatus(), QProcess::NormalExit);
    // Code 2 sets refused input apart from the 0 of an ordinary end, and NormalExit rules out a
    // crash.
    QCOMPARE(process->exitCode(), 2);
    QVERIFY2(process->readAllStandardError().contains("preview: "), "no message on standard error");
}

// The macro decides at build time whether a window manager runs on the display, so the same tests
// can be built for both cases.
int main(int argc, char **argv)
{
    return execOnPrivateDisplay<PreviewWindowTest>(PREVIEW_TEST_WITH_WINDOW_MANAGER != 0, argc, argv);
}

#include "tst_previewwindow.moc"
