#pragma once

#include <QColor>

namespace qeromux {

// The light a colour gives off as the eye weighs it, from 0 (black) to 1 (white),
// after the sRGB curve (the measure the WCAG contrast rule is written in).
double relativeLuminance(const QColor &colour);

// How far text and its background stand apart, from 1 (the same) to 21 (black
// on white); 4.5 is the least for text to be read comfortably.
double contrastRatio(const QColor &a, const QColor &b);

inline constexpr double readableContrast = 4.5;

} // namespace qeromux
