/*
 * Estimates remaining time in two ways. TimeLeftEstimate turns successive progress readings into a
 * speed over a sliding window and smooths the resulting figure. RunTimeLeft gathers each job's
 * start, progress and end, derives one common speed and an average start-up from them, and
 * simulates the waiting jobs on the encoders. Its jobStarted must come first for an id, since
 * readings and ends of unknown ids are ignored.
 */
#include "convert/timeleft.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace qeromux {

qint64 TimeLeftEstimate::update(double wallSeconds, double doneSeconds, double totalSeconds)
{
    if (totalSeconds <= 0)
        return -1;
    const double left = qMax(0.0, totalSeconds - doneSeconds);
    if (m_readings.empty() || doneSeconds > m_readings.back().done || wallSeconds > m_readings.back().wall)
        m_readings.push_back({wallSeconds, doneSeconds});
    // Readings before the first progress tell only how long the start-up took.
    while (m_readings.size() > 1 && m_readings.front().done <= 0)
        m_readings.pop_front();
    // The oldest reading goes only if the next still spans the window: with readings at 0, 4, 11
    // and 15 seconds, the speed is measured from 4.
    while (m_readings.size() > 2 && wallSeconds - m_readings[1].wall >= windowSeconds)
        m_readings.pop_front();
    const Reading &from = m_readings.front();
    const double spent = wallSeconds - from.wall;
    const double gained = doneSeconds - from.done;
    // Without a measurable speed the last figure just counts down by the clock; its base stays
    // untouched for the next reading.
    if (spent <= 0 || gained <= 0)
        return m_shown < 0 ? -1 : qint64(std::lround(qMax(0.0, m_shown - (wallSeconds - m_shownAt))));
    double estimate = left / (gained / spent);
    if (m_shown >= 0 && wallSeconds >= steadyAfterSeconds) {
        // Held to the clock: what was said, less the time since.
        const double onClock = m_shown - (wallSeconds - m_shownAt);
        // If 40 was said one second ago, the new figure stays between 37 and 41.
        estimate = qBound(onClock - mostStepSeconds, estimate, onClock + mostStepSeconds);
    }
    m_shown = qMax(0.0, left > 0 ? estimate : 0.0);
    m_shownAt = wallSeconds;
    return qint64(std::lround(m_shown));
}

} // namespace qeromux

namespace qeromux {

namespace {

// Less converting than this tells no speed yet: one whole-second reading apart.
constexpr double leastSpentSeconds = 0.5;

} // namespace

void RunTimeLeft::jobStarted(int id, double at, double lengthSeconds)
{
    m_running.push_back({.id = id, .startedAt = at, .length = qMax(0.0, lengthSeconds)});
}

void RunTimeLeft::progress(int id, double at, double doneSeconds)
{
    const auto job = std::find_if(m_running.begin(), m_running.end(), [id](const Running &r) { return r.id == id; });
    if (job == m_running.end())
        return;
    if (!job->reported) {
        job->reported = true;
        job->firstAt = at;
        job->firstDone = doneSeconds;
        // The raw pair is kept because the speed needed to split start-up from converting may not
        // be known yet.
        m_firstReadings.push_back({at - job->startedAt, doneSeconds});
    }
    job->lastAt = at;
    job->lastDone = qMax(job->lastDone, doneSeconds);
}

void RunTimeLeft::jobEnded(int id, double at)
{
    const auto job = std::find_if(m_running.begin(), m_running.end(), [id](const Running &r) { return r.id == id; });
    if (job == m_running.end())
        return;
    if (job->reported) {
        // An ended job counts with its full length, whatever its last reading said.
        m_endedGained += job->length - job->firstDone;
        m_endedSpent += at - job->firstAt;
    } else {
        // Over before it said anything: all of it counts as its start-up.
        m_firstReadings.push_back({at - job->startedAt, job->length});
    }
    m_running.erase(job);
}

double RunTimeLeft::speed() const
{
    double gained = m_endedGained;
    double spent = m_endedSpent;
    for (const Running &job : m_running) {
        if (!job.reported)
            continue;
        gained += job.lastDone - job.firstDone;
        spent += job.lastAt - job.firstAt;
    }
    // The 0 makes secondsLeft give up before startup would divide by it.
    return spent >= leastSpentSeconds && gained > 0 ? gained / spent : 0;
}

double RunTimeLeft::startup(double speed) const
{
    if (m_firstReadings.empty())
        return 0;
    double sum = 0;
    for (const FirstReading &first : m_firstReadings)
        sum += qMax(0.0, first.wait - first.done / speed);
    return sum / double(m_firstReadings.size());
}

qint64 RunTimeLeft::secondsLeft(double at, const QList<double> &waitingLengths, int encoders) const
{
    const double v = speed();
    if (v <= 0)
        return -1;
    const double s = startup(v);
    // When each encoder comes free, from now.
    std::vector<double> free;
    for (const Running &job : m_running) {
        // With 40 media seconds left at speed 4 and the last reading 1 second old, the encoder is
        // free in 9 seconds.
        free.push_back(job.reported ? qMax(0.0, (job.length - job.lastDone) / v - (at - job.lastAt))
                                    : qMax(0.0, s - (at - job.startedAt)) + job.length / v);
    }
    // Idle encoders are free now; keeping at least one entry also gives the searches below
    // something to find.
    while (int(free.size()) < qMax(1, encoders))
        free.push_back(0);
    for (const double length : waitingLengths) {
        // With encoders free at 5 and 9, a start-up of 1 and speed 2, a job of 20 media seconds
        // moves the first to 16.
        const auto first = std::min_element(free.begin(), free.end());
        *first += s + qMax(0.0, length) / v;
    }
    return qint64(std::lround(*std::max_element(free.begin(), free.end())));
}

} // namespace qeromux
