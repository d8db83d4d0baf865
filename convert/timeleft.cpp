#include "convert/timeleft.h"

#include <QtGlobal>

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
    while (m_readings.size() > 2 && wallSeconds - m_readings[1].wall >= windowSeconds)
        m_readings.pop_front();
    const Reading &from = m_readings.front();
    const double spent = wallSeconds - from.wall;
    const double gained = doneSeconds - from.done;
    if (spent <= 0 || gained <= 0)
        return m_shown < 0 ? -1 : qint64(std::lround(qMax(0.0, m_shown - (wallSeconds - m_shownAt))));
    double estimate = left / (gained / spent);
    if (m_shown >= 0 && wallSeconds >= steadyAfterSeconds) {
        // Held to the clock: what was said, less the time since.
        const double onClock = m_shown - (wallSeconds - m_shownAt);
        estimate = qBound(onClock - mostStepSeconds, estimate, onClock + mostStepSeconds);
    }
    m_shown = qMax(0.0, left > 0 ? estimate : 0.0);
    m_shownAt = wallSeconds;
    return qint64(std::lround(m_shown));
}

} // namespace qeromux
