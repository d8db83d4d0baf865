/*
 * Fills the FormServices the window works with from the platform layer and Qt, and opens local
 * paths through them. The Prompts object is kept by address, so it must outlive the services.
 */
#include "app/formservices.h"

#include "platform/paths.h"
#include "platform/processes.h"

#include <QDesktopServices>
#include <QDir>

namespace qeromux {

bool openLocalPath(const FormServices &services, QWidget *owner, const QString &path)
{
    if (services.openUrl(QUrl::fromLocalFile(path)))
        return true;
    services.prompts->notice(owner, QStringLiteral("Can't open ") + QDir::toNativeSeparators(path) + QStringLiteral(" !"));
    return false;
}

FormServices programServices(Prompts &prompts)
{
    FormServices services;
    services.prompts = &prompts;
    services.folders = {platform::executableDir(), platform::homeDir(), platform::documentsDir(), platform::cacheDir()};
    // appDir is captured by value, so the function stays valid when services is returned.
    services.killProcessByName = [appDir = services.folders.appDir](const QString &name) {
        return platform::killProcessByName(name, appDir);
    };
    services.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return services;
}

} // namespace qeromux
