#pragma once

#include "jobs/startrecord.h"

#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace qeromux {

// What the crop dialog edits: the zoom choice and the four margins in pixels.
struct CropSettings
{
    int zoomMode = 1;
    int top = 0;
    int left = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const CropSettings &) const = default;
};

// Margins are even numbers from 0 to 100: what the dialog's spin boxes can hold.
constexpr int cropMarginMaximum = 100;

// A typed margin: an odd number rounds down to even, one past the maximum is held there.
constexpr int typedCropMargin(int typed)
{
    return typed <= 0 ? 0 : typed >= cropMarginMaximum ? cropMarginMaximum : typed - typed % 2;
}

// A job's settings as the dialog shows them: an empty margin is 0; a stored text
// that is no number in range is brought into it.
CropSettings cropSettingsOf(const TStartRecord &job);
// OK: the zoom choice and the margins into the job; a margin of 0 is stored empty.
void storeCropSettings(TStartRecord &job, const CropSettings &settings);

// Where the picture ends up, for the crop dialog's drawing. Source pixels for the
// kept area, output pixels for the rest, both as the encoder command gives them.
struct CropLayout
{
    QSize source;    // the source picture; empty when its size is unknown
    QRect kept;      // the part of the source that is kept
    QSize picture;   // the kept part as written (scaled, or as it is when no size is given)
    QMargins pads;   // black borders the encoder adds around the picture
    bool scaled = false;
    QSize fitBox;    // sized to fit: the box the picture is scaled down into
    QSize frame() const { return picture.grownBy(pads); }
};
CropLayout cropLayout(const TStartRecord &job, const CropSettings &settings);
// One line for the dialog: the written frame, the picture in it, the borders.
QString describeLayout(const CropLayout &layout);

// vidmill's command line that finds the black borders of a source.
QString bordersCommandLine(const QString &sourcePath);
// The borders vidmill reported ("Borders: top T left L right R bottom B"), or none.
std::optional<CropSettings> parseBordersReport(const QString &report, int zoomMode);

// The second a still of a source of that length is taken at: a third of it.
int stillSecond(const QString &duration);

// The left edge of the volume bubble over the bar at a position.
int volumeBubbleLeft(int position);

} // namespace qeromux
