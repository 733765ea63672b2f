#pragma once
// Lets a running job repaint the window at a bounded rate: updating the widgets for every file
// would cost up to a quarter of the time of a count of small files.

#include <chrono>
#include <functional>

namespace mirrel::presenter {

using Clock = std::function<std::chrono::steady_clock::time_point()>;

// The system's steady clock; tests pass their own.
std::chrono::steady_clock::time_point SteadyNow();

inline constexpr std::chrono::milliseconds kRefreshInterval{40};

class RepaintThrottle {
public:
    explicit RepaintThrottle(Clock clock = SteadyNow,
                             std::chrono::steady_clock::duration interval = kRefreshInterval);

    void SetInterval(std::chrono::steady_clock::duration interval) { m_interval = interval; }

    // Starts the count of time anew: at the start of a job and after each repaint.
    void Restart();

    // True when the interval has passed since the last Restart.
    bool Due() const;

private:
    Clock m_clock;
    std::chrono::steady_clock::duration m_interval;
    std::chrono::steady_clock::time_point m_last;
};

}  // namespace mirrel::presenter
