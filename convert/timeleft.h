#pragma once

#include <QtGlobal>

#include <QList>

#include <deque>
#include <vector>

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

namespace qeromux {

// How long a whole run still needs. A job takes its encoder's start-up (from
// the job's start to its first progress reading, measured per job) and then its
// media seconds at the speed one encoder has converted so far. The jobs still
// to come are laid out over the encoders as the run starts them, each on the
// first encoder to come free, so the figure counts the start-up once per job and
// the jobs that run side by side once.
//
// Fed with times in seconds since the run started; a job is known by an id the
// caller chooses.
// A figure for a conversion that still works: -1 stays unknown, and nothing
// reads as done before it is, so 0 becomes 1.
constexpr qint64 workingTimeLeft(qint64 seconds)
{
    return seconds < 0 ? -1 : seconds < 1 ? 1 : seconds;
}

class RunTimeLeft
{
public:
    void jobStarted(int id, double at, double lengthSeconds);
    void progress(int id, double at, double doneSeconds);
    void jobEnded(int id, double at);

    // The whole seconds the run still needs, with the lengths of the jobs not
    // started yet, in the order they will start, and the encoders it keeps busy;
    // -1 until one encoder has converted for a while.
    qint64 secondsLeft(double at, const QList<double> &waitingLengths, int encoders) const;

private:
    struct Running
    {
        int id = 0;
        double startedAt = 0;
        double length = 0;
        bool reported = false; // a progress reading came
        double firstAt = 0;
        double firstDone = 0;
        double lastAt = 0;
        double lastDone = 0;
    };
    // Media seconds per second of one encoder, from what the jobs converted after
    // their first readings; 0 while unknown.
    double speed() const;
    // The start-up of a job: the wait for its first reading, less what it had
    // converted by then.
    double startup(double speed) const;

    struct FirstReading
    {
        double wait; // seconds from the job's start
        double done; // media seconds converted by then
    };
    std::vector<Running> m_running;
    std::vector<FirstReading> m_firstReadings; // one a job
    // Over ended jobs, from first reading to end: media seconds and seconds taken.
    double m_endedGained = 0;
    double m_endedSpent = 0;
};

} // namespace qeromux
