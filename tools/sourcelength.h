#pragma once

// The longest source the system takes, shared by vidmill, the probe's reader and the
// trim times: a length, or a time in a source, of a day or more is no real source's
// (a broken header or time stamp), and the trim dialog's times of day could not hold
// it. Header only; vidmill links no app code.

#include <cmath>

namespace qeromux::sourcelength {

inline constexpr int longestSeconds = 24 * 3600;

// Whether seconds can be a time in a real source: finite and short of a day. Times
// before the start (negative) pass; a length must also not be negative.
inline bool isRealTime(double seconds)
{
    return std::isfinite(seconds) && seconds < longestSeconds;
}

inline bool isRealLength(double seconds)
{
    return isRealTime(seconds) && seconds >= 0;
}

} // namespace qeromux::sourcelength
