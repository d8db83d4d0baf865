#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace qeromux {

// The scale the program runs at so that its window of size (in the program's own
// pixels) fits in area (in the screen's pixels): the asked scale when the window
// fits at it, else the largest whole scale below it that fits; never more than
// asked and never below 1 for a scale above 1, so a screen too small even at 1
// still gets 1. A scale of 1 or less is left as asked.
double fittingScale(double asked, QSize size, QSize area);

// Where a window whose frame would lie at frame opens: where it is when it lies
// wholly inside area, else moved the least way that brings it inside. A window
// larger than area on one side is put at area's start on that side, so that its
// title bar and first controls stay in reach.
QPoint placedInside(const QRect &frame, const QRect &area);

} // namespace qeromux
