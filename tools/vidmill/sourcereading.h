#pragma once

#include "tools/vidmill/sourceinfo.h"

#include <QString>

#include <functional>
#include <optional>

namespace vidmill {

// What reading a source told: its streams and, when the run asked for it, where its
// data really ends.
struct SourceReading
{
    std::optional<SourceInfo> info;  // empty: no media file libavformat can read
    bool dataEndRead = false;        // whether the end of the data was looked for
    std::optional<double> dataEnd;   // empty: no packet could be read
    QString failure;                 // why the source could not be read at all
};

// Whether a run needs to know where the data of this source ends.
using WantsDataEnd = std::function<bool(const SourceInfo &)>;
using SourceReader = std::function<SourceReading(const QString &path, const WantsDataEnd &wantsDataEnd)>;

// Reads the source with libavformat in this process. A cut download keeps the length its
// header states; its data end is looked for in the last three seconds, then from the start.
SourceReading readWithLibav(const QString &path, const WantsDataEnd &wantsDataEnd);

// The entry point of the reader module, a shared object beside vidmill that holds
// ffmpeg's libraries: vidmill loads them only for a source it has not read before, since
// mapping them costs more than a whole short conversion's set-up.
using ReadSourceEntry = void (*)(const QString &path, const WantsDataEnd &wantsDataEnd, SourceReading *out);
inline constexpr char readSourceEntryName[] = "vidmillReadSource";
// The module's place in the program folder. A folder of its own: a shared object
// directly in the installed folder (/usr/lib/qeromux) would have the package's
// scripts run ldconfig for a library that nothing links.
inline constexpr char readerModuleInProgramFolder[] = "modules/vidmill-reader.so";

// Reads through the module at modulePath; a module that cannot be loaded gives a failure.
SourceReading readWithModule(const QString &modulePath, const QString &path, const WantsDataEnd &wantsDataEnd);

} // namespace vidmill
