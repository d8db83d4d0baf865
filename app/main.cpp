#include "app/formservices.h"
#include "app/mainwindow.h"
#include "app/prompts.h"
#include "app/testdriver.h"
#include "platform/singleinstance.h"

#include <QApplication>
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
    QApplication::setQuitOnLastWindowClosed(false);

    qeromux::platform::SingleInstance instance(QStringLiteral("Qeromux"));
    if (!instance.claim()) {
        // A copy runs already: bring it to the front, show nothing, end.
        instance.requestRestore();
        return 0;
    }

    qeromux::MessageBoxPrompts boxes;
    const std::unique_ptr<qeromux::TestDriver> driver = qeromux::TestDriver::fromEnvironment(boxes);
    qeromux::Prompts &prompts = driver ? driver->prompts() : boxes;
    qeromux::TForm1 form(qeromux::programServices(prompts));
    QObject::connect(&instance, &qeromux::platform::SingleInstance::restoreRequested, &form,
                     &qeromux::TForm1::restoreRequested);
    QObject::connect(&form, &qeromux::TForm1::formClosed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    if (!form.FormCreate())
        return 0;
    form.show();
    // A list left by a copy that did not end cleanly is offered once the window is up.
    QTimer::singleShot(0, &form, [&form, &driver] {
        form.guard([&form] { form.restoreJobList(); });
        if (driver)
            driver->pressButtons(form);
    });
    return app.exec();
}
