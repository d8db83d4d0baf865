#pragma once

#include "tools/savefile.h"

#include <QString>

namespace qeromux {

// What the main window shows again at the next start: the last profile and
// quality levels the user chose, and where the Add dialog was left. Kept in
// settings.ini in the profile folder; an empty text means "not chosen yet".
struct RememberedChoices
{
    QString profileName;
    QString videoQuality; // "High", "Normal" or "Low"
    QString audioQuality;
    QString addFolder;
    QString addFilter;
};

QString choicesPath(const QString &profileDir);

// A missing or unreadable file gives nothing chosen.
RememberedChoices loadChoices(const QString &path);

// Each key is written in place; the file is created when missing.
WriteResult saveChoice(const QString &path, const QString &key, const QString &value);

namespace choicekeys {
inline const QString profile = QStringLiteral("Profile");
inline const QString videoQuality = QStringLiteral("VideoQuality");
inline const QString audioQuality = QStringLiteral("AudioQuality");
inline const QString addFolder = QStringLiteral("AddFolder");
inline const QString addFilter = QStringLiteral("AddFilter");
} // namespace choicekeys

} // namespace qeromux
