#include "app/lifetime.h"

#include "app/mainwindow.h"

#include <QGuiApplication>
#include <QEventLoopLocker>

#include <memory>

namespace qeromux {

void endWithWindow(TForm1 &form)
{
    // The open window is one holder of the application's quit lock; when the
    // last holder lets go, Qt quits from the main loop. A quit queued at the
    // close instead would be delivered by any nested loop, a notice's included.
    QCoreApplication::setQuitLockEnabled(true);
    QGuiApplication::setQuitOnLastWindowClosed(false); // the log or a dialog closing is no end
    auto open = std::make_shared<std::unique_ptr<QEventLoopLocker>>(std::make_unique<QEventLoopLocker>());
    QObject::connect(&form, &TForm1::formClosed, &form, [open] { open->reset(); });
}

} // namespace qeromux
