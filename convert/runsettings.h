#pragma once

#include "tools/savefile.h"

#include <QString>
#include <QStringList>

namespace qeromux {

// The file in the profile folder that holds the user's settings of a run.
QString runSettingsPath(const QString &profileDir);

// How many encoders a run keeps busy at once: one per core by default, since
// one small job keeps about one core busy; "Encoders" in the [Run] section of
// the settings file overrides it (1 converts one job after another). A value
// that is not a whole number from 1 to 64 is passed over.
int encoderLimit(const QString &settingsPath, int cores);

// The encoders at once the user chose, 0 for Auto (one per core): nothing
// chosen, or a value encoderLimit passes over.
int chosenEncoders(const QString &settingsPath);
// Keeps the choice in the settings file; 0 is Auto. The folder must exist.
WriteResult keepChosenEncoders(const QString &settingsPath, int encoders);

// The choices offered, in the order of chosenEncoders: "Auto (one per core)",
// "1", "2", ... up to the cores or 8, whichever is more.
QStringList encoderChoices(int cores);

} // namespace qeromux
