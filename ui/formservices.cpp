/*
 * Wires the main window's outside services to the platform layer and opens local paths through
 * them. A failed opening gives the same notice by two routes: over the given owner when the opener
 * refuses at once, over the active window when it fails later.
 */
#include "ui/formservices.h"

#include "platform/desktopopener.h"
#include "platform/paths.h"
#include "platform/processes.h"

#include <QApplication>
#include <QDir>

namespace qeromux {

bool openLocalPath(const FormServices &services, QWidget *owner, const QString &path)
{
    if (services.openUrl(QUrl::fromLocalFile(path)))
        return true;
    services.prompts->notice(owner, platform::cantOpenText(QUrl::fromLocalFile(path)));
    return false;
}

FormServices programServices(Prompts &prompts)
{
    FormServices services;
    services.prompts = &prompts;
    services.folders = {platform::executableDir(), platform::homeDir(), platform::documentsDir(), platform::cacheDir()};
    // The folder is copied into the closure, which outlives this local object.
    services.killProcessByName = [appDir = services.folders.appDir](const QString &name) {
        return platform::killProcessByName(name, appDir);
    };
    // The opener reports its failure when it ends, over whichever window is in front then.
    auto *opener = new platform::DesktopOpener(QStringLiteral("xdg-open"), qApp);
    // The connection holds prompts by reference, so prompts must outlive the opener, which qApp
    // owns.
    QObject::connect(opener, &platform::DesktopOpener::failed, opener, [&prompts](const QUrl &url) {
        prompts.notice(QApplication::activeWindow(), platform::cantOpenText(url));
    });
    services.openUrl = [opener](const QUrl &url) { return opener->open(url); };
    return services;
}

} // namespace qeromux
