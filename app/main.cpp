#include "ui/accessnames.h"
#include "ui/formservices.h"
#include "app/commandline.h"
#include "app/lifetime.h"
#include "app/mainwindow.h"
#include "app/openfiles.h"
#include "ui/prompts.h"
#include "jobs/joblistcontroller.h"
#include "platform/singleinstance.h"
#include "platform/x11windows.h"
#include "app/screenfit.h"

#ifdef QEROMUX_TEST_HOOKS
#include "app/testdriver.h"
#include "app/testscript.h"
#endif

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <utility>

namespace {

// A scale asked for the whole program (QT_SCALE_FACTOR) at which the window would
// reach past the screen gives way to the largest whole scale that fits. Qt reads
// the scale once, when the application is made, so this runs before.
void fitAskedScale()
{
    bool number = false;
    const double asked = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&number);
    const QString platformName = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!number || asked <= 1 || !(platformName.isEmpty() || platformName.startsWith(QLatin1String("xcb"))))
        return;
    const QRect area = qeromux::platform::screenWorkArea();
    if (area.isEmpty())
        return;
    const double scale = qeromux::fittingScale(asked, qeromux::TForm1::clientSize, area.size());
    if (scale != asked)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(scale));
}

} // namespace

int main(int argc, char **argv)
{
    // Help, version and a refused option are answered before the toolkit wants a display.
    const qeromux::CommandLine commandLine = qeromux::parseCommandLine(qeromux::commandLineArguments(argc, argv));
    if (const std::optional<int> exitCode = qeromux::answerWithoutWindow(commandLine))
        return *exitCode;
    // The player's window is adopted through X11, so under Wayland the window
    // lives on XWayland too.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    fitAskedScale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qeromux"));
    QApplication::setApplicationDisplayName(QStringLiteral("Qeromux"));
    qeromux::installControlNames();

    const QStringList files = qeromux::sourceFilesFromArguments(commandLine.files, QDir::currentPath());
    qeromux::platform::SingleInstance instance(QStringLiteral("Qeromux"));
    if (!instance.claim()) {
        // A copy runs already: bring it to the front with the files, show nothing, end.
        return qeromux::handOverToRunningCopy(instance, files);
    }

    qeromux::MessageBoxPrompts boxes;
#ifdef QEROMUX_TEST_HOOKS
    const std::unique_ptr<qeromux::TestScript> script = qeromux::TestScript::fromEnvironment(boxes);
    qeromux::Prompts &prompts = script ? script->prompts() : boxes;
#else
    qeromux::Prompts &prompts = boxes;
#endif
    qeromux::TForm1 form(qeromux::programServices(prompts));
    QObject::connect(&instance, &qeromux::platform::SingleInstance::restoreRequested, &form,
                     &qeromux::TForm1::restoreRequested);
    // Files named on a command line are added as if dropped on the list.
    const auto addFiles = [&form](const QStringList &named) {
        if (!named.isEmpty())
            form.guard([&form, &named] { form.jobListController().dropFiles(named); });
    };
    // Files handed over while the restore question is up wait for its answer, so
    // that their output names see the restored rows.
    bool restoring = true;
    QStringList handedOver;
    // Queued: the later copy hears "taken" at once, not after the probes and any
    // message box of the add.
    QObject::connect(
        &instance, &qeromux::platform::SingleInstance::filesOpened, &form,
        [&](const QStringList &named) {
            if (restoring)
                handedOver << named;
            else
                addFiles(named);
        },
        Qt::QueuedConnection);
    qeromux::endWithWindow(form);
    if (!form.FormCreate())
        return 0;
#ifdef QEROMUX_TEST_HOOKS
    qeromux::TestDriver::createFromEnvironment(form);
#endif
    form.show();
    // A list left by a copy that did not end cleanly is offered once the window is up.
    QTimer::singleShot(0, &form, [&] {
        form.guard([&form] { form.restoreJobList(); });
        restoring = false;
        addFiles(files + std::exchange(handedOver, {}));
#ifdef QEROMUX_TEST_HOOKS
        if (script)
            script->pressButtons(form);
#endif
    });
    return app.exec();
}
