#pragma once

#include "profiles/profileaccess.h"
#include "profiles/profilelibrary.h"
#include "tools/savefile.h"

#include <QString>
#include <QStringList>

namespace qeromux {

inline const QString builtInNameRefused =
    QStringLiteral("Default profile can't be overwritten, please use another name.");

// The tail of a profile name: from its first "(*." to its end, such as "(*.mp4)";
// empty when the name has none.
QString profileNameTail(const QString &profileName);

// The name a typed name is saved under: the typed text without blanks at either end,
// a blank and the source profile's tail (just the typed name when there is no tail).
QString userProfileName(const QString &typed, const QString &sourceProfileName);

// Where the library file of a user profile lies: profileDir, "/" and the trimmed name.
QString userLibraryPath(const QString &profileDir, const QString &typed);

// Why a typed name cannot be saved, as the message to show; empty when it can.
// A new name equal to a built-in one (letter case ignored) gets builtInNameRefused.
// The library file must stay a file of its own in profileDir: a name holding "/" or
// control characters, beginning with ".", too long for a file name (or for the
// "filename" value that is read back with room for 254 characters), or equal to a
// file the program keeps in that folder (reservedFileNames, letter case ignored) is
// refused. An empty name is no matter of this function (it ends the save silently).
QString profileNameRefusal(const QString &typed, const QString &newName, const QStringList &profileNames,
                           const QString &profileDir, const QStringList &reservedFileNames);

// Everything a save needs; the boxes hold the settings dialog's present state.
struct UserProfileSave
{
    QString newName;
    QString libraryPath;
    QString sourceName;
    int sourcePosition = -1;
    ProfileFiles files;
    LibraryBoxes boxes;
};

// The sixteen keys of a user profile's section in the order they are written, with
// their values: the High and Low presets and ResolutionMuti copied from the source
// profile's index file (read before anything is written), the rest from the boxes;
// the chosen bit rates become the Normal presets as well. A source profile with a
// SizeRule adds it as a seventeenth key.
QList<std::pair<QString, QString>> userProfileKeys(const UserProfileSave &save);

// Writes the library file, then the sixteen keys one by one into userprofile.ini.
// A library file that cannot be made ends the save before the index is touched; at
// the first key that cannot be written the save ends and the keys before it stay.
// The error names the file and the system's reason.
WriteResult saveUserProfile(const UserProfileSave &save);

} // namespace qeromux
