#include "app/formservices.h"
#include "app/lifetime.h"
#include "app/mainwindow.h"
#include "app/openfiles.h"
#include "app/prompts.h"
#include "app/testdriver.h"
#include "app/testscript.h"
#include "jobs/joblistcontroller.h"
#include "platform/singleinstance.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

int main(int argc, char **argv)
{
    // The player's window is adopted through X11, so under Wayland the window
    // lives on XWayland too.
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Qeromux"));
    QApplication::setApplicationDisplayName(QStringLiteral("Qeromux"));

    const QStringList files = qeromux::sourceFilesFromArguments(QApplication::arguments().mid(1), QDir::currentPath());
    qeromux::platform::SingleInstance instance(QStringLiteral("Qeromux"));
    if (!instance.claim()) {
        // A copy runs already: bring it to the front with the files, show nothing, end.
        return qeromux::handOverToRunningCopy(instance, files);
    }

    qeromux::MessageBoxPrompts boxes;
    const std::unique_ptr<qeromux::TestScript> script = qeromux::TestScript::fromEnvironment(boxes);
    qeromux::Prompts &prompts = script ? script->prompts() : boxes;
    qeromux::TForm1 form(qeromux::programServices(prompts));
    QObject::connect(&instance, &qeromux::platform::SingleInstance::restoreRequested, &form,
                     &qeromux::TForm1::restoreRequested);
    // Files named on a command line are added as if dropped on the list.
    const auto addFiles = [&form](const QStringList &named) {
        if (!named.isEmpty())
            form.guard([&form, &named] { form.jobListController().dropFiles(named); });
    };
    QObject::connect(&instance, &qeromux::platform::SingleInstance::filesOpened, &form, addFiles);
    qeromux::endWithWindow(form);
    if (!form.FormCreate())
        return 0;
    qeromux::TestDriver::createFromEnvironment(form);
    form.show();
    // A list left by a copy that did not end cleanly is offered once the window is up.
    QTimer::singleShot(0, &form, [&form, &script, &files, &addFiles] {
        form.guard([&form] { form.restoreJobList(); });
        addFiles(files);
        if (script)
            script->pressButtons(form);
    });
    return app.exec();
}
