#include "app/formservices.h"

#include "platform/paths.h"
#include "platform/processes.h"

#include <QDesktopServices>

namespace qeromux {

FormServices programServices(Prompts &prompts)
{
    FormServices services;
    services.prompts = &prompts;
    services.folders = {platform::executableDir(), platform::homeDir(), platform::userName(), platform::cacheDir()};
    services.killProcessByName = platform::killProcessByName;
    services.openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    return services;
}

} // namespace qeromux
