/*
 * Compares the time since the last Restart with an adjustable interval, reading time through a
 * Clock that falls back to the steady clock when given an empty one.
 */
#include "RepaintThrottle.h"

#include <utility>

namespace mirrel::presenter {

std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }

RepaintThrottle::RepaintThrottle(Clock clock, std::chrono::steady_clock::duration interval)
    : m_clock(clock ? std::move(clock) : Clock(SteadyNow)),
      m_interval(interval),
      m_last(m_clock()) {}

void RepaintThrottle::Restart() { m_last = m_clock(); }

bool RepaintThrottle::Due() const { return m_clock() - m_last >= m_interval; }

}  // namespace mirrel::presenter
