#pragma once
// The worker threads of a count job, and where they and the walk's thread sleep and wake.
//
// As many workers count at a time as the job asks for. Once a count tells of a wait for the disk,
// more are started, so that up to kReadsInFlight files (or listings) are read from the disk at
// once while the others count; a worker back from the disk while as many others count sleeps
// until there is room. A worker sleeps only when there is nothing to take, and the walk's thread
// only until what it waits for has come (WaitPulsing), pulsing the receiver meanwhile.
//
// What every file or listing touches (how many workers are active, asleep or reading) is atomic;
// whether the pool is stopping is changed under the mutex the threads sleep on, and so is the
// fallback's mode (WorkerFallback.h), which decides whether workers take work at all.

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "JobLimits.h"
#include "WorkerFallback.h"
#include "engine/lines/CountFileLines.h"
#include "engine/progress/CountProgress.h"
#include "platform/WorkerThread.h"

namespace mirrel {

// What the workers do.
class PoolWork {
public:
    // Whether a file or a listing waits to be taken (any thread).
    virtual bool WorkWaiting() const = 0;
    // Takes one piece of work and does it with `buffer`; false when there was none.
    virtual bool TakeWork(ReadBuffer& buffer) = 0;

protected:
    ~PoolWork() = default;
};

class WorkerPool final : public DiskWaits {
public:
    // How often the receiver hears OnStillCounting while the walk's thread waits.
    static constexpr auto kPulseInterval = std::chrono::milliseconds(10);

    // Workers take work from `work` while `fallback` lets them.
    WorkerPool(PoolWork& work, const WorkerFallback& fallback)
        : m_work(work), m_fallback(fallback) {}
    ~WorkerPool() { Stop(); }
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // The mutex the threads sleep on.
    std::mutex& Guard() { return m_mutex; }

    // Walk's thread. Starts workers until `threads` run (1 to kMaxJobs), of which as many count at
    // a time. A worker that cannot be had (no thread, no read buffer, or too little address space
    // left beside `spare` bytes for the walk) leaves its share to the others and to the walk's
    // thread.
    void Start(int threads, std::size_t spare);
    int Started() const { return m_started; }
    // Once the disk is waited for often enough among the `files` queued so far, starts the
    // workers that keep more reads in flight (only once, and not after the workers have given
    // way). A few waits in a tree the cache holds (pages another program pushed out) are not
    // enough: the workers would only sleep and wake for nothing.
    void GrowIfDiskWaited(std::uint64_t files);
    // Abandons the work in hand (a file being read stops after its current block) and joins every
    // worker. Before anything the workers use goes.
    void Stop();

    // Looked at by every count and listing that a worker does: true once the pool stops.
    const std::atomic<bool>& Abandoned() const { return m_abandon; }

    // Wakes sleeping workers, if any sleep and there is room for them to count: one (`all`
    // false), once until it runs, or as many as there is room for.
    void WakeWorkers(bool all);
    bool AnyAsleep() const { return m_sleeping.load(std::memory_order_seq_cst) > 0; }
    // Wakes the walk's thread from WaitPulsing.
    void WakeWalk();

    // A worker is about to do (true) or done with (false) something that may wait: while it does,
    // another worker may count.
    void LetOthersCount(bool meanwhile);
    void OnDiskWait(bool waiting) override;
    // Whether a read has waited for the disk in this job.
    bool DiskWaited() const { return m_diskWaits.load(std::memory_order_relaxed) > 0; }

    // Walk's thread: waits, pulsing, until `ready` holds, or `enough` does at a pulse. `ready` is
    // asked with the mutex held; whoever makes it true calls WakeWalk (or it is seen at the next
    // pulse). False when the receiver asked to stop.
    template <typename Ready, typename Enough>
    bool WaitPulsing(CountProgressReceiver& receiver, Ready ready, Enough enough);
    template <typename Ready>
    bool WaitPulsing(CountProgressReceiver& receiver, Ready ready) {
        return WaitPulsing(receiver, ready, [] { return false; });
    }
    // Walk's thread, with the workers held out: waits, pulsing, until none is still at work.
    bool WaitUntilIdle(CountProgressReceiver& receiver) {
        return WaitPulsing(receiver,
                           [this] { return m_reading.load(std::memory_order_seq_cst) == 0; });
    }

private:
    struct Worker {
        WorkerPool* pool = nullptr;
        ReadBuffer buffer;  // got before the thread starts
        platform::WorkerThread thread;
    };
    static void RunWorker(void* worker);
    void Work(ReadBuffer& buffer);
    void StartWorkers(int threads);
    bool WorkWaiting() const { return m_fallback.WorkersTake() && m_work.WorkWaiting(); }

    PoolWork& m_work;
    const WorkerFallback& m_fallback;
    std::array<Worker, kMaxJobs> m_workers;
    int m_started = 0;               // workers running (walk's thread only)
    int m_counting = 0;              // workers that count at a time, not waiting for the disk
    int m_inFlight = 0;              // workers to have once the disk is waited for (walk's thread)
    std::size_t m_spare = 0;         // address space left to the walk (walk's thread)
    std::atomic<int> m_active{0};    // workers neither asleep nor waiting for the disk
    std::atomic<int> m_sleeping{0};  // workers asleep for want of work
    std::atomic<bool> m_wakeSent{false};        // one was woken and has not run yet
    std::atomic<int> m_reading{0};              // workers listing or counting
    std::atomic<std::uint64_t> m_diskWaits{0};  // reads and opens that waited for the disk
    std::atomic<bool> m_abandon{false};
    std::mutex m_mutex;
    bool m_stopping = false;              // under m_mutex
    std::condition_variable m_workWakes;  // work was queued, workers may go on, or they are to stop
    std::condition_variable m_walkWakes;  // what the walk's thread waits for may have come
};

template <typename Ready, typename Enough>
bool WorkerPool::WaitPulsing(CountProgressReceiver& receiver, Ready ready, Enough enough) {
    std::unique_lock lock(m_mutex);
    while (!ready()) {
        if (m_walkWakes.wait_for(lock, kPulseInterval) == std::cv_status::timeout && !ready()) {
            if (enough()) break;
            lock.unlock();
            // Workers asleep while work waits for them (a batch not yet full): woken now.
            if (WorkWaiting()) WakeWorkers(true);
            receiver.OnStillCounting();
            const bool stop = receiver.StopRequested();
            lock.lock();
            if (stop) return false;
        }
    }
    return true;
}

}  // namespace mirrel
