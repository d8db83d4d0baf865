#pragma once

#include <QString>

namespace qeromux {

// The file in the profile folder that holds the user's settings of a run.
QString runSettingsPath(const QString &profileDir);

// How many encoders a run keeps busy at once: one per core by default, since
// one small job keeps about one core busy; "Encoders" in the [Run] section of
// the settings file overrides it (1 converts one job after another). A value
// that is not a whole number from 1 to 64 is passed over.
int encoderLimit(const QString &settingsPath, int cores);

} // namespace qeromux
