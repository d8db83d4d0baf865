/*
 * Works out a scale and a position that keep a window within the screen's area.
 */
#include "app/screenfit.h"

#include <algorithm>
#include <cmath>

namespace qeromux {

namespace {

bool fitsAt(double scale, QSize size, QSize area)
{
    // Qt rounds a scaled window's size up to whole pixels.
    return std::ceil(size.width() * scale) <= area.width() && std::ceil(size.height() * scale) <= area.height();
}

int placedOnAxis(int start, int length, int areaStart, int areaLength)
{
    // This also keeps the upper bound of the clamp below from falling under its lower one, which
    // std::clamp does not allow.
    if (length >= areaLength)
        return areaStart;
    return std::clamp(start, areaStart, areaStart + areaLength - length);
}

} // namespace

double fittingScale(double asked, QSize size, QSize area)
{
    if (asked <= 1 || fitsAt(asked, size, area))
        return asked;
    // For 800x600 asked at 2.5 in 1700x1300, 2000 is too wide, so 2 is tried and 1600x1200 fits.
    for (double whole = std::ceil(asked) - 1; whole > 1; --whole) {
        if (fitsAt(whole, size, area))
            return whole;
    }
    return 1;
}

QPoint placedInside(const QRect &frame, const QRect &area)
{
    return {placedOnAxis(frame.left(), frame.width(), area.left(), area.width()),
            placedOnAxis(frame.top(), frame.height(), area.top(), area.height())};
}

} // namespace qeromux
