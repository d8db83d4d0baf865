#pragma once

#include "jobs/startrecord.h"

#include <QString>

namespace qeromux {

// What the job list and the edit dialogs ask of the main window's preview,
// without knowing the window that shows it.
class PreviewControl
{
public:
    virtual ~PreviewControl() = default;

    // Ends a playing or paused player and returns the buttons to "ready"; also
    // fine when nothing plays.
    virtual void stopPreview() = 0;
    // Takes the job's source and length into the preview (name label, time
    // label, slider range). Throws ConvertError when the length is no time text.
    virtual void loadPreviewSource(const TStartRecord &job) = 0;
    // Forgets the source, ends an adopted player, controls back to their start state.
    virtual void resetPreview() = 0;
    // True while a player is adopted (playing or paused).
    virtual bool hasPlayer() const = 0;
    // True while a player runs: adopted, or started and its window still looked for.
    virtual bool playerRunning() const = 0;
    // The folder snapshots are written to.
    virtual void setSnapshotDir(const QString &folder) = 0;
};

} // namespace qeromux
