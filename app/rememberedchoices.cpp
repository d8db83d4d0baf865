/*
 * Keeps the user's last choices as text values in one section of an ini file. Loading parses the
 * file once and picks out the values, while saving rewrites a single key.
 */
#include "app/rememberedchoices.h"

#include "profiles/inifile.h"

#include <QDir>

namespace qeromux {

namespace {
const QString section = QStringLiteral("Choices");
}

QString choicesPath(const QString &profileDir)
{
    return QDir(profileDir).filePath(QStringLiteral("settings.ini"));
}

RememberedChoices loadChoices(const QString &path)
{
    const IniDocument ini = IniDocument::load(path);
    // Folders may be longer than the profile values' room: read them whole.
    const auto read = [&ini](const QString &key) { return ini.find(section, key).value_or(QString()); };
    // The values fill the struct by position, and since they share one type a swapped pair would
    // still compile.
    return {read(choicekeys::profile), read(choicekeys::videoQuality), read(choicekeys::audioQuality),
            read(choicekeys::addFolder), read(choicekeys::addFilter)};
}

WriteResult saveChoice(const QString &path, const QString &key, const QString &value)
{
    return writeIniString(path, section, key, value);
}

} // namespace qeromux
