#include "CountWorkers.h"

#include <chrono>
#include <system_error>
#include <utility>

#include "CountFileLines.h"

namespace mirrel {
namespace {

// Files read ahead of the oldest one not handed on: enough to keep every worker busy through a
// run of small files, a few kilobytes of paths at most.
constexpr std::size_t kWindowSize = 256;

// How often the receiver hears OnStillCounting while the walk waits for a slow file.
constexpr auto kPulseInterval = std::chrono::milliseconds(10);

}  // namespace

int DefaultJobs() {
    const unsigned online = std::thread::hardware_concurrency();
    if (online == 0) return 1;
    return online > static_cast<unsigned>(kMaxJobs) ? kMaxJobs : static_cast<int>(online);
}

CountWorkers::CountWorkers(int threads) : m_window(kWindowSize) {
    if (threads > kMaxJobs) threads = kMaxJobs;
    m_threads.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;  // the walk's thread counts what the workers it has leave
        }
    }
}

CountWorkers::~CountWorkers() {
    m_abandon.store(true, std::memory_order_relaxed);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

bool CountWorkers::Add(const std::string& path, CountProgressReceiver& receiver, std::int64_t& total) {
    while (m_queued - m_oldest == m_window.size()) {
        if (DeliverOldest(receiver, total, true) == Step::Stop) return false;
    }
    // This slot's last file has been handed on: no worker looks at it until it is queued again.
    Slot& slot = m_window[m_queued % m_window.size()];
    slot.path.assign(path);
    slot.done = slot.reported = slot.countHere = false;
    slot.lines = 0;
    slot.failure.reset();
    slot.exception = nullptr;
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        ++m_queued;
        wake = m_idle > 0;
    }
    if (wake) m_work.notify_one();
    for (;;) {
        if (m_oldest == m_queued) return true;
        switch (DeliverOldest(receiver, total, false)) {
            case Step::Delivered: continue;
            case Step::NotReady: return true;
            case Step::Stop: return false;
        }
    }
}

bool CountWorkers::Finish(CountProgressReceiver& receiver, std::int64_t& total) {
    while (m_oldest != m_queued) {
        if (DeliverOldest(receiver, total, true) == Step::Stop) return false;
    }
    return true;
}

CountWorkers::Step CountWorkers::DeliverOldest(CountProgressReceiver& receiver, std::int64_t& total,
                                               bool wait) {
    Slot& slot = m_window[m_oldest % m_window.size()];
    if (!slot.reported) {
        // Every earlier file has been handed on, so the total is the one before this file.
        slot.reported = true;
        receiver.OnCountProgress(slot.path, total);
        if (receiver.StopRequested()) return Step::Stop;
    }
    {
        std::unique_lock lock(m_mutex);
        if (!slot.done) {
            if (!wait) return Step::NotReady;
            lock.unlock();
            return WaitForOldest(slot, receiver, total);
        }
    }
    ++m_oldest;
    if (slot.exception) std::rethrow_exception(std::exchange(slot.exception, nullptr));
    if (slot.countHere) {
        // A worker met the limit of open files, which the walk alone might not have: the file is
        // opened again here, in order, so that the result is the one-file-at-a-time result.
        total += CountFileLines(slot.path, receiver);
    } else {
        if (slot.failure) receiver.OnFileFailure(*slot.failure);
        total += slot.lines;
    }
    return receiver.StopRequested() ? Step::Stop : Step::Delivered;
}

CountWorkers::Step CountWorkers::WaitForOldest(Slot& slot, CountProgressReceiver& receiver,
                                               std::int64_t& total) {
    std::unique_lock lock(m_mutex);
    if (m_claimed == m_oldest) {
        // No worker has taken it (all are busy, or none could be started): count it here.
        ++m_claimed;
        lock.unlock();
        ++m_oldest;
        total += CountFileLines(slot.path, receiver);
        return receiver.StopRequested() ? Step::Stop : Step::Delivered;
    }
    m_walkWaiting = true;
    while (!slot.done) {
        if (m_done.wait_for(lock, kPulseInterval) == std::cv_status::timeout && !slot.done) {
            lock.unlock();
            receiver.OnStillCounting();
            const bool stop = receiver.StopRequested();
            lock.lock();
            if (stop) {
                m_walkWaiting = false;
                return Step::Stop;
            }
        }
    }
    m_walkWaiting = false;
    lock.unlock();
    return DeliverOldest(receiver, total, false);
}

void CountWorkers::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (!m_stopping && m_claimed == m_queued) {
            ++m_idle;
            m_work.wait(lock);
            --m_idle;
        }
        if (m_stopping) return;
        Slot& slot = m_window[m_claimed++ % m_window.size()];
        lock.unlock();
        Count(slot, m_abandon);
        lock.lock();
        slot.done = true;
        if (m_walkWaiting) m_done.notify_one();
    }
}

void CountWorkers::Count(Slot& slot, const std::atomic<bool>& abandon) {
    try {
        SilentCount count = CountFileLinesSilently(slot.path, abandon);
        slot.lines = count.lines;
        if (count.failure && count.failure->cause == FileErrorCause::tooManyOpenFiles) {
            slot.countHere = true;
        } else {
            slot.failure = std::move(count.failure);
        }
    } catch (...) {
        slot.exception = std::current_exception();
    }
}

}  // namespace mirrel
