#pragma once

#include "preview/previewcontrol.h"
#include "tools/timecode.h"

namespace qeromux {

// Stands in for the main window's preview until the player is wired in: plays
// nothing, but keeps the contract that a length which is no time text fails.
class PlaceholderPreview : public PreviewControl
{
public:
    void stopPreview() override {}
    void loadPreviewSource(const TStartRecord &job) override { timeTextToSeconds(job.duration); }
    void resetPreview() override {}
    bool hasPlayer() const override { return false; }
    void setSnapshotDir(const QString &) override {}
};

} // namespace qeromux
