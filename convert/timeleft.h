#pragma once

#include <QtGlobal>

#include <deque>

namespace qeromux {

// How long a conversion still needs, from the speed it has had so far. Fed a
// reading each time the encoder reports progress; used per job (its media
// seconds against the job's length) and for a whole run (the seconds of every
// job converted so far against the list's, which counts jobs running at once).
//
// The speed is measured over the last readings only (a window of some seconds),
// from the first reading on: the encoder's start-up, before it reports anything,
// is not taken for slow converting. Once the conversion has run for a few
// seconds the figure follows the clock and moves off it by at most a couple of
// seconds per reading, so that it does not jump when the speed wavers.
class TimeLeftEstimate
{
public:
    // One reading: wallSeconds since the conversion started, doneSeconds of
    // totalSeconds converted. Gives the whole seconds left, or -1 while nothing
    // can be said yet (no progress so far, or no known length).
    qint64 update(double wallSeconds, double doneSeconds, double totalSeconds);

    // The seconds of the speed window, and how long a conversion runs before
    // its figure is held steady.
    static constexpr double windowSeconds = 10;
    static constexpr double steadyAfterSeconds = 5;
    // How far one reading may move the figure off the clock once it is steady.
    static constexpr double mostStepSeconds = 2;

private:
    struct Reading
    {
        double wall;
        double done;
    };
    std::deque<Reading> m_readings;
    double m_shown = -1; // the figure last given, unrounded
    double m_shownAt = 0;
};

} // namespace qeromux
