/*
 * Undoes the sRGB curve per channel, weighs the channels into a luminance and divides two
 * luminances.
 */
#include "ui/contrast.h"

#include <algorithm>
#include <cmath>

namespace qeromux {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const QColor &colour)
{
    // Alpha is ignored: a translucent colour counts as opaque.
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor &a, const QColor &b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // The lighter goes on top, so argument order is free; 0.05 keeps black from dividing by zero.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace qeromux
