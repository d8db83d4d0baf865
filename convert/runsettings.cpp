#include "convert/runsettings.h"

#include "profiles/inifile.h"

namespace qeromux {

QString runSettingsPath(const QString &profileDir)
{
    return profileDir + QStringLiteral("/run.ini");
}

int encoderLimit(const QString &settingsPath, int cores)
{
    constexpr int most = 64;
    const int fallback = qBound(1, cores, most);
    if (settingsPath.isEmpty())
        return fallback;
    bool ok = false;
    const int chosen = readIniString(settingsPath, QStringLiteral("Run"), QStringLiteral("Encoders"), QString()).toInt(&ok);
    return ok && chosen >= 1 && chosen <= most ? chosen : fallback;
}

} // namespace qeromux
