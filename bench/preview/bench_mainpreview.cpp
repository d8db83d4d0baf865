// Measures the main window's preview as the user meets it:
//  - Play click to the first adopted picture in the panel (median of the runs),
//  - a snapshot at second 590 of a 10-minute source against one at second 5 (median each),
//  - the program's own CPU while a preview plays (the player's own CPU not counted).
// Usage: bench_mainpreview [runs]   (private Xvfb with openbox; program folder from the build)

#include "app/mainwindow.h"
#include "jobs/joblistcontroller.h"
#include "preview/mainpreview.h"
#include "preview/previewtexts.h"
#include "tests/app/formfixture.h"
#include "tests/common/testclips.h"
#include "tests/preview/testdisplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <unistd.h>

using namespace qeromux;

namespace {

// Takes the values by copy, so sorting leaves the caller's list in run order. An even count gives
// the upper of the two middle values: 10, 20, 30, 40 gives 30. No values give 0.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// utime + stime of this process, in clock ticks.
long ownCpuTicks()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The program name sits in parentheses and may itself hold spaces, so the split starts after
    // the last ')' and the space behind it. Index 0 is then field 3 of the line, which makes 11
    // and 12 the fields 14 and 15, utime and stime.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.value(11).toLong() + fields.value(12).toLong();
}

// Reads the pixels back through the screen instead of asking the widget to paint itself, so what
// the player's process draws into the panel counts too. The fixed format keeps two grabs
// comparable pixel by pixel.
QImage grabPanel(TForm1 &form)
{
    const QRect panel(ui(form).playpanel->mapTo(&form, QPoint(0, 0)), ui(form).playpanel->size());
    return form.screen()
        ->grabWindow(form.winId(), panel.x(), panel.y(), panel.width(), panel.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Most of the panel differs from its look without a player.
bool pictureInPanel(TForm1 &form, const QImage &empty)
{
    const QImage image = grabPanel(form);
    if (image.size() != empty.size())
        return false;
    // Looks at every second pixel of every second row, a quarter of the panel, so changed * 4
    // estimates the changed pixels. At 320 x 240 that is 19200 samples, and the answer is yes from
    // 9601 changed ones, just over half.
    qint64 changed = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != empty.pixel(x, y))
                ++changed;
    return changed * 4 > qint64(image.width()) * image.height() / 2;
}

// Runs the event loop (sleeping between events) until done or the time is up.
void waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Tests done() about every 5 ms, plus the time done() itself takes. It doesn't report whether
    // the time ran out, so a caller that needs to know has to test its condition again.
    while (!done() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(5, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

// Unlike a plain sleep, this keeps timers, repaints and process signals being handled while the
// time passes.
void idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double snapshotMs(const QString &appDir, const QString &source, int second, const QString &folder)
{
    const QString file = snapshotFilePath(folder, source, second);
    // A picture left by an earlier run must not pass for this one's result.
    QFile::remove(file);
    ToolProcess record;
    QElapsedTimer clock;
    clock.start();
    if (!startTool(snapshotCommandLine(source, second, file), StartDescription::Snapshot, record, appDir))
        return -1;
    // The wait needs a non-const process, while the record hands out a const one. The clock is
    // read before the picture is loaded, so decoding it for the check isn't counted; a tool that
    // didn't start or a file that doesn't load gives -1.
    const_cast<QProcess *>(record.process())->waitForFinished(60000);
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    return QImage(file).isNull() ? -1 : ms;
}

} // namespace

int main(int argc, char **argv)
{
    // Text that isn't a number reads as 0 and is raised to one run.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    // The X server has to be up before QApplication is constructed, because that connects to it.
    // Being declared first, the display is also destroyed after the application.
    TestDisplay display;
    std::string error;
    if (!display.start(true, error)) {
        std::fprintf(stderr, "no X server: %s\n", error.c_str());
        return 1;
    }
    QApplication application(argc, argv);
    QTemporaryDir dir;
    const QString clip = dir.filePath(QStringLiteral("play.mp4"));
    const QString longClip = dir.filePath(QStringLiteral("ten minutes.mp4"));
    if (!testclips::make(clip, testclips::Kind::Mp4, 30) || !testclips::make(longClip, testclips::Kind::Mp4, 600)) {
        std::fprintf(stderr, "ffmpeg failed\n");
        return 1;
    }

    FormFixture f(QStringLiteral(QEROMUX_BENCH_APP_DIR));
    TForm1 &form = *f.form;
    if (!form.FormCreate())
        return 1;
    form.show();
    waitUntil([&] { return form.isVisible() && form.windowHandle() && form.windowHandle()->isExposed(); }, 5000);
    // The answer to the file prompt must be in place before the click. Adding goes on after the
    // click returns, hence the wait before the first preview.
    f.prompts.fileChoices = {{clip}};
    form.addButtonClick();
    waitUntil([&] { return !form.jobListController().isAdding(); }, 20000);
    MainPreview &preview = form.preview();

    idle(500);
    // Every run is compared with this one grab, so it has to be taken before the first Play click
    // and once the window has settled.
    const QImage empty = grabPanel(form);
    std::vector<double> firstPicture;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        form.previewBtnClick();
        waitUntil([&] { return preview.player().state() == EmbeddedPlayer::State::Playing && pictureInPanel(form, empty); }, 10000);
        // Tested again because waitUntil() ends the same way on success and on timeout. A run
        // without a picture adds no time to the median.
        if (preview.player().state() != EmbeddedPlayer::State::Playing || !pictureInPanel(form, empty)) {
            std::fprintf(stderr, "run %d: no picture (player state %d)\n", run + 1, int(preview.player().state()));
            continue;
        }
        firstPicture.push_back(double(clock.nsecsElapsed()) / 1e6);
        std::printf("run %d: Play click to the first picture in the panel %.0f ms\n", run + 1, firstPicture.back());
        // The last run is left playing for the CPU figure below. After the others, the pause gives
        // the panel time to return to its empty look, or the next run could see the old picture as
        // its first.
        if (run + 1 < runs) {
            form.stopBtnClick();
            idle(500);
        }
    }

    // The program's own share of a core while the preview plays.
    idle(1000);
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    const long before = ownCpuTicks();
    QElapsedTimer playing;
    playing.start();
    idle(10000);
    // Ticks become seconds of CPU, divided by the seconds that really passed: 15 ticks at 100 per
    // second over 10 s are 1.5 %.
    const double cpu = 100.0 * double(ownCpuTicks() - before) / double(ticksPerSecond)
        / (double(playing.elapsed()) / 1000.0);
    // Has to be read before the stop click. It tells whether the player was still running at the
    // end of the measured span, and the summary line says so if it wasn't.
    const bool stillPlaying = preview.player().state() == EmbeddedPlayer::State::Playing;
    form.stopBtnClick();

    std::vector<double> near, far;
    for (int run = 0; run < runs; ++run) {
        // Alternate the order so neither side always meets a cold cache.
        if (run % 2 == 0) {
            near.push_back(snapshotMs(f.form->paths().appDir, longClip, 5, dir.path() + QLatin1Char('/')));
            far.push_back(snapshotMs(f.form->paths().appDir, longClip, 590, dir.path() + QLatin1Char('/')));
        } else {
            far.push_back(snapshotMs(f.form->paths().appDir, longClip, 590, dir.path() + QLatin1Char('/')));
            near.push_back(snapshotMs(f.form->paths().appDir, longClip, 5, dir.path() + QLatin1Char('/')));
        }
        std::printf("run %d: snapshot at 5 s %.0f ms, at 590 s %.0f ms\n", run + 1, near.back(), far.back());
    }

    // The divisor is held at 1 ms or more, so a zero median can't divide. Medians of 300 and 200
    // ms give a ratio of 1.50. The aims are only printed: the exit code depends on whether at
    // least one run showed a picture.
    std::printf("median over %d runs: Play to first picture %.0f ms; snapshot at 590 s %.0f ms vs at 5 s %.0f ms "
                "(ratio %.2f, aim <= 1.5); program CPU while playing %.2f %% of a core (aim < 2)%s\n",
                runs, median(firstPicture), median(far), median(near), median(far) / std::max(1.0, median(near)), cpu,
                stillPlaying ? "" : " [the preview had stopped]");
    return firstPicture.empty() ? 1 : 0;
}
