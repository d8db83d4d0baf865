// Time from process start to the first painted main window, and resident memory
// when idle. Run under an X display (scripts/with-display.sh); prints one line
// per figure. Repeat with hyperfine-like loops from scripts/run-benchmarks.sh.
#include "ui/formservices.h"
#include "app/mainwindow.h"
#include "ui/prompts.h"
#include "tests/app/formcontrols.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Seconds since this process was started, from the kernel's record of it.
double secondsSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    stat.open(QIODevice::ReadOnly);
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    timespec boot{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    return boot.tv_sec + boot.tv_nsec / 1e9 - startTicks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && seconds < 0)
            seconds = secondsSinceProcessStart();
        return false;
    }
    double seconds = -1;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    QDir().mkpath(home.filePath(QStringLiteral("ann")));

    qeromux::MessageBoxPrompts prompts;
    qeromux::FormServices services = qeromux::programServices(prompts);
    services.folders.appDir = QStringLiteral(QEROMUX_APP_DIR_FOR_BENCH);
    services.folders.homeDir = home.filePath(QStringLiteral("ann"));
    services.folders.cacheDir = home.filePath(QStringLiteral("cache"));
    services.killProcessByName = [](const QString &) { return false; }; // a benchmark ends nobody's programs

    qeromux::TForm1 form(services);
    FirstPaint firstPaint;
    ui(form).suiImagePanel1->installEventFilter(&firstPaint);
    if (!form.FormCreate())
        return 1;
    form.show();
    QTimer::singleShot(2000, &app, [&] {
        std::printf("first painted main window: %.3f s after process start\n", firstPaint.seconds);
        std::printf("resident memory when idle: %.1f MB\n", residentKilobytes() / 1024.0);
        app.quit();
    });
    return app.exec();
}
