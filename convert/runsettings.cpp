/*
 * Keeps the number of encoders a run uses at once as a single value in an INI file. Reading and
 * writing apply the same bounds, so a number that is written reads back unchanged and anything
 * else reads as 0.
 */
#include "convert/runsettings.h"

#include "profiles/inifile.h"

namespace qeromux {

QString runSettingsPath(const QString &profileDir)
{
    return profileDir + QStringLiteral("/run.ini");
}

namespace {
constexpr int most = 64;
}

int chosenEncoders(const QString &settingsPath)
{
    if (settingsPath.isEmpty())
        return 0;
    bool ok = false;
    const int chosen = readIniString(settingsPath, QStringLiteral("Run"), QStringLiteral("Encoders"), QString()).toInt(&ok);
    // "Auto" fails toInt and 65 fails the range; both give 0.
    return ok && chosen >= 1 && chosen <= most ? chosen : 0;
}

int encoderLimit(const QString &settingsPath, int cores)
{
    const int chosen = chosenEncoders(settingsPath);
    // 0 cores still gives 1 encoder, and 128 cores give 64.
    return chosen > 0 ? chosen : qBound(1, cores, most);
}

WriteResult keepChosenEncoders(const QString &settingsPath, int encoders)
{
    // Auto is written as a word, which the reading passes over.
    const QString value = encoders >= 1 && encoders <= most ? QString::number(encoders) : QStringLiteral("Auto");
    return writeIniString(settingsPath, QStringLiteral("Run"), QStringLiteral("Encoders"), value);
}

QStringList encoderChoices(int cores)
{
    QStringList choices{QStringLiteral("Auto (one per core)")};
    for (int i = 1; i <= qBound(8, cores, most); ++i)
        choices << QString::number(i);
    return choices;
}

} // namespace qeromux
