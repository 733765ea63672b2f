#pragma once
// The count of a history behind the breakdown window's History view: a HistorySource opened and
// run on a thread of its own, its commits taken by the window as they arrive, stoppable at any
// time. No toolkit: the window learns through `wake` that there is something to take.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/history/HistoryPoint.h"
#include "presenter/HistorySource.h"

namespace mirrel::presenter {

class HistoryJob {
public:
    enum class State {
        Opening,   // finding the history and its commits
        Counting,  // commits arrive
        Complete,  // every commit counted
        Stopped,   // Stop was asked for: the commits so far are all there is
        Failed,    // no history to count, or it could not be read on: see Error
    };

    struct Update {
        State state = State::Opening;
        std::size_t commits = 0;           // how many the history has, once open
        std::string note;                  // a history that is not whole
        std::string error;                 // why it failed
        std::vector<HistoryPoint> points;  // the commits counted since the last Take, oldest first
    };

    // Starts the count. `wake` is called on the job's thread when there is something new to
    // take, once until the next Take; it must only post (never call back into the job).
    HistoryJob(std::unique_ptr<HistorySource> source, std::function<void()> wake);
    // Stops the count and waits for its thread.
    ~HistoryJob();
    HistoryJob(const HistoryJob&) = delete;
    HistoryJob& operator=(const HistoryJob&) = delete;

    // Asks the count to stop; it ends as Stopped soon after (as Complete or Failed if it ended
    // first). Any thread.
    void Stop();
    // What the count has come to, with the commits counted since the last call.
    Update Take();

private:
    void Work();
    void Wake();  // under m_mutex

    std::unique_ptr<HistorySource> m_source;
    std::function<void()> m_wake;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    Update m_update;       // under m_mutex
    bool m_woken = false;  // under m_mutex: a wake not yet answered by Take
    std::thread m_thread;  // last: started once everything above is ready
};

}  // namespace mirrel::presenter
