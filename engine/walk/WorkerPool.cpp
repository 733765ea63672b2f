#include "WorkerPool.h"

#include <algorithm>

namespace mirrel {

void WorkerPool::Start(int threads, std::size_t spare) {
    m_counting = threads;  // read by the workers from their start
    m_spare = spare;
    StartWorkers(threads);
    m_inFlight = std::min(kMaxJobs, std::max(m_started, kReadsInFlight));
}

void WorkerPool::StartWorkers(int threads) {
    for (; m_started < threads; ++m_started) {
        const std::size_t cost = platform::WorkerStackSize() + ReadBuffer::kSize;
        if (platform::AddressSpaceLeft() < cost + m_spare) break;
        Worker& worker = m_workers[static_cast<std::size_t>(m_started)];
        worker.pool = this;
        if (!worker.buffer.Allocate() || !worker.thread.Start(RunWorker, &worker)) break;
    }
}

void WorkerPool::GrowIfDiskWaited(std::uint64_t files) {
    // A cold tree waits for nearly every file; one in the cache, for a few at most.
    constexpr std::uint64_t kFewestWaits = 8;
    constexpr std::uint64_t kFilesPerWait = 32;
    if (m_started >= m_inFlight) return;
    const std::uint64_t waits = m_diskWaits.load(std::memory_order_relaxed);
    if (waits >= kFewestWaits && waits * kFilesPerWait >= files && !m_fallback.Alone()) {
        StartWorkers(m_inFlight);
        m_inFlight = m_started;  // no second try
    }
}

void WorkerPool::Stop() {
    m_abandon.store(true, std::memory_order_seq_cst);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workWakes.notify_all();
    for (; m_started > 0; --m_started)
        m_workers[static_cast<std::size_t>(m_started - 1)].thread.Join();
}

void WorkerPool::OnDiskWait(bool waiting) {
    if (waiting) m_diskWaits.fetch_add(1, std::memory_order_relaxed);
    LetOthersCount(waiting);
}

void WorkerPool::LetOthersCount(bool meanwhile) {
    if (!meanwhile) {
        m_active.fetch_add(1, std::memory_order_seq_cst);
        return;
    }
    m_active.fetch_sub(1, std::memory_order_seq_cst);
    if (WorkWaiting()) WakeWorkers(false);
}

void WorkerPool::WakeWorkers(bool all) {
    if (m_sleeping.load(std::memory_order_seq_cst) == 0) return;
    // Only as many as may count at once: the others would go back to sleep at once.
    const int room = m_counting - m_active.load(std::memory_order_seq_cst);
    if (room <= 0) return;
    // One worker woken is enough until it runs: a sleeper stays counted until then, and waking
    // it again for every file queued meanwhile would cost a system call each.
    if (!all && m_wakeSent.exchange(true, std::memory_order_seq_cst)) return;
    // Taken and let go so that a worker between its last look and its sleep cannot miss this.
    { std::lock_guard lock(m_mutex); }
    for (int i = all ? room : 1; i > 0; --i) m_workWakes.notify_one();
}

void WorkerPool::WakeWalk() {
    { std::lock_guard lock(m_mutex); }
    m_walkWakes.notify_one();
}

void WorkerPool::RunWorker(void* worker) {
    auto* const self = static_cast<Worker*>(worker);
    self->pool->Work(self->buffer);
}

void WorkerPool::Work(ReadBuffer& buffer) {
    m_active.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
        if (m_abandon.load(std::memory_order_seq_cst)) return;
        bool worked = false;
        // Back from the disk while others count: this one sleeps until there is room.
        if (m_active.load(std::memory_order_seq_cst) <= m_counting) {
            // Counted as reading before it looks whether it may: the walk's thread holds the
            // workers out and then waits for none to be reading.
            m_reading.fetch_add(1, std::memory_order_seq_cst);
            if (m_fallback.WorkersTake()) worked = m_work.TakeWork(buffer);
            if (m_reading.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
                !m_fallback.WorkersTake()) {
                WakeWalk();
            }
        }
        if (worked) continue;
        std::unique_lock lock(m_mutex);
        m_active.fetch_sub(1, std::memory_order_seq_cst);
        m_sleeping.fetch_add(1, std::memory_order_seq_cst);
        while (!m_stopping &&
               !(m_active.load(std::memory_order_seq_cst) < m_counting && WorkWaiting())) {
            m_workWakes.wait(lock);
            m_wakeSent.store(false, std::memory_order_seq_cst);
        }
        m_sleeping.fetch_sub(1, std::memory_order_seq_cst);
        m_active.fetch_add(1, std::memory_order_seq_cst);
        if (m_stopping) return;
    }
}

}  // namespace mirrel
