#include "CountWorkers.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>
#include <utility>

namespace mirrel {
namespace {

// Files read ahead of the oldest one not handed on: enough to keep every worker busy through a
// run of small files, a few kilobytes of paths at most.
constexpr std::size_t kWindowSize = 256;

// Threads are woken, and put to sleep, in batches of this many files: a wake-up for every file
// cost more than the threads gained on two cores (a context switch for every other file).
constexpr std::uint64_t kBatch = 16;

// Address space that workers leave to the walk's thread under a limit (ulimit -v): its listings,
// paths and pending directories.
constexpr std::size_t kAddressSpaceForTheWalk = 16u << 20;

// How often the receiver hears OnStillCounting while the walk waits for a slow file.
constexpr auto kPulseInterval = std::chrono::milliseconds(10);

}  // namespace

int DefaultJobs() {
    const unsigned online = std::thread::hardware_concurrency();
    if (online == 0) return 1;
    return online > static_cast<unsigned>(kMaxJobs) ? kMaxJobs : static_cast<int>(online);
}

CountWorkers::CountWorkers(EntrySource& source, ReadBuffer& buffer, const CountOptions& options,
                           int threads)
    : m_window(kWindowSize), m_source(source), m_buffer(buffer), m_options(options) {
    if (threads > kMaxJobs) threads = kMaxJobs;
    // A worker that cannot be had (no thread, no buffer, or too little address space left beside
    // what the walk itself needs) leaves its share to the others and to the walk's thread.
    for (; m_started < threads; ++m_started) {
        const std::size_t cost = platform::WorkerStackSize() + ReadBuffer::kSize;
        if (platform::AddressSpaceLeft() < cost + kAddressSpaceForTheWalk) break;
        Worker& worker = m_workers[static_cast<std::size_t>(m_started)];
        worker.pool = this;
        if (!worker.buffer.Allocate() || !worker.thread.Start(RunWorker, &worker)) break;
    }
}

void CountWorkers::RunWorker(void* worker) {
    auto* const self = static_cast<Worker*>(worker);
    self->pool->Work(self->buffer);
}

CountWorkers::~CountWorkers() {
    m_abandon.store(true, std::memory_order_relaxed);
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_work.notify_all();
    for (int i = 0; i < m_started; ++i) m_workers[static_cast<std::size_t>(i)].thread.Join();
}

bool CountWorkers::Add(const std::string& path, bool listed, CountProgressReceiver& receiver,
                       std::int64_t& total) {
    m_walkListing = listed;
    while (m_queued - m_oldest == m_window.size()) {
        if (DeliverOldest(receiver, total, true) == Step::Stop) return false;
    }
    // This slot's last file has been handed on: no worker looks at it until it is queued again.
    Slot& slot = m_window[m_queued % m_window.size()];
    slot.path.assign(path);
    slot.done = slot.reported = false;
    slot.retry = Retry::None;
    slot.listed = listed;
    slot.lines = 0;
    slot.split = {};
    slot.failure.reset();
    slot.exception = nullptr;
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        ++m_queued;
        wake = m_idle > 0 && m_queued - m_claimed >= kBatch;
    }
    if (wake) m_work.notify_one();
    for (;;) {
        if (m_oldest == m_queued) return true;
        switch (DeliverOldest(receiver, total, false)) {
            case Step::Delivered:
                continue;
            case Step::NotReady:
                return true;
            case Step::Stop:
                return false;
        }
    }
}

bool CountWorkers::Finish(CountProgressReceiver& receiver, std::int64_t& total) {
    m_walkListing = false;
    while (m_oldest != m_queued) {
        if (DeliverOldest(receiver, total, true) == Step::Stop) return false;
    }
    KeepPlace(false);
    return true;
}

void CountWorkers::CloseListing(std::unique_ptr<EntryListing> listing) {
    m_walkListing = false;
    m_source.Close(std::move(listing), m_oldest != m_queued);
    GiveWayIfPlacesRanOut();
}

void CountWorkers::KeepPlace(bool keep) {
    m_source.KeepPlace(keep);
    GiveWayIfPlacesRanOut();
}

void CountWorkers::GiveWayIfPlacesRanOut() {
    if (!m_source.PlacesRanOut()) return;
    std::lock_guard lock(m_mutex);
    m_alone = true;
}

CountWorkers::Step CountWorkers::DeliverOldest(CountProgressReceiver& receiver, std::int64_t& total,
                                               bool wait) {
    Slot& slot = m_window[m_oldest % m_window.size()];
    if (!slot.reported) {
        // Every earlier file has been handed on, so the total is the one before this file.
        slot.reported = true;
        receiver.OnFileReport(slot.path, total);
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
    if (slot.retry != Retry::None) return CountHere(slot, receiver, total);
    ++m_oldest;
    if (slot.exception) std::rethrow_exception(std::exchange(slot.exception, nullptr));
    receiver.OnFileCounted(
        {slot.path, slot.lines, slot.failure ? &*slot.failure : nullptr, slot.split});
    total += slot.lines;
    return receiver.StopRequested() ? Step::Stop : Step::Delivered;
}

CountWorkers::Step CountWorkers::CountHere(Slot& slot, CountProgressReceiver& receiver,
                                           std::int64_t& total) {
    ++m_oldest;
    bool alone;
    {
        std::lock_guard lock(m_mutex);
        alone = m_alone;
    }
    bool stopped = false;
    SilentCount count;
    if (alone || slot.retry == Retry::TooManyOpen || slot.retry == Retry::NoMemory) {
        count = CountWithWorkersOut(slot, receiver, true, stopped);
    } else {
        if (slot.retry == Retry::None)
            count = CountFileLinesPulsing(m_source, slot.path, m_buffer, m_options, receiver);
        const auto cause = count.failure ? count.failure->cause : FileErrorCause::none;
        if (slot.retry == Retry::Shared || cause == FileErrorCause::sharingViolation) {
            // Perhaps a worker holds the same file under another name (a hard or symbolic link)
            // and the system locks it: tried again as the walk alone would have tried it.
            count = CountWithWorkersOut(slot, receiver, false, stopped);
        } else if (cause == FileErrorCause::tooManyOpenFiles) {
            count = CountWithWorkersOut(slot, receiver, true, stopped);
        }
    }
    if (stopped || receiver.StopRequested()) return Step::Stop;
    receiver.OnFileCounted(
        {slot.path, count.lines, count.failure ? &*count.failure : nullptr, count.split});
    total += count.lines;
    return receiver.StopRequested() ? Step::Stop : Step::Delivered;
}

SilentCount CountWorkers::CountWithWorkersOut(Slot& slot, CountProgressReceiver& receiver,
                                              bool forGood, bool& stopped) {
    {
        std::unique_lock lock(m_mutex);
        // Out of descriptors, perhaps only because workers hold files open and the walk has let go
        // of a listing: the walk alone would have had exactly the file's listing open and nothing
        // else. The file is opened again in that state.
        if (forGood) m_alone = true;
        m_paused = true;
        m_waitForIdle = true;
        const bool going = WaitPulsing(lock, receiver, [this] { return m_reading == 0; });
        m_waitForIdle = false;
        if (!going) {
            m_paused = false;
            stopped = true;
            return {};
        }
    }
    if (forGood) KeepPlace(slot.listed && !m_walkListing);
    SilentCount count = CountFileLinesPulsing(m_source, slot.path, m_buffer, m_options, receiver);
    if (forGood) KeepPlace(!m_walkListing && m_oldest != m_queued);
    {
        std::lock_guard lock(m_mutex);
        m_paused = false;
    }
    if (!forGood) m_work.notify_all();
    return count;
}

CountWorkers::Step CountWorkers::WaitForOldest(Slot& slot, CountProgressReceiver& receiver,
                                               std::int64_t& total) {
    std::unique_lock lock(m_mutex);
    // Files short of a batch may wait for a worker: the walk waits now, so all of them start.
    if (m_idle > 0 && m_claimed != m_queued) m_work.notify_all();
    if (m_claimed == m_oldest) {
        // No worker has taken it (all are busy, none could be started, or they have given way):
        // count it here.
        ++m_claimed;
        lock.unlock();
        return CountHere(slot, receiver, total);
    }
    // Wake up once a batch has been counted, not for every file: the last one taken of the next
    // batch, or the oldest itself when that one is done already.
    const std::uint64_t last = std::min(m_oldest + kBatch, m_claimed) - 1;
    m_waitFor = m_window[last % m_window.size()].done ? m_oldest : last;
    Slot& awaited = m_window[m_waitFor % m_window.size()];
    if (!WaitPulsing(lock, receiver, [&awaited] { return awaited.done; })) return Step::Stop;
    lock.unlock();
    return DeliverOldest(receiver, total, false);
}

template <typename Ready>
bool CountWorkers::WaitPulsing(std::unique_lock<std::mutex>& lock, CountProgressReceiver& receiver,
                               Ready ready) {
    m_walkWaiting = true;
    while (!ready()) {
        if (m_done.wait_for(lock, kPulseInterval) == std::cv_status::timeout && !ready()) {
            lock.unlock();
            receiver.OnStillCounting();
            const bool stop = receiver.StopRequested();
            lock.lock();
            if (stop) {
                m_walkWaiting = false;
                return false;
            }
        }
    }
    m_walkWaiting = false;
    return true;
}

void CountWorkers::Work(ReadBuffer& buffer) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        while (!m_stopping && (m_alone || m_paused || m_claimed == m_queued)) {
            ++m_idle;
            m_work.wait(lock);
            --m_idle;
        }
        if (m_stopping) return;
        const std::uint64_t number = m_claimed++;
        Slot& slot = m_window[number % m_window.size()];
        ++m_reading;
        lock.unlock();
        Count(slot, buffer);
        lock.lock();
        --m_reading;
        // Out of descriptors: the files held open by the workers may be what the walk alone would
        // not have met, so from here on the walk's thread counts every file itself.
        if (slot.retry == Retry::TooManyOpen || slot.retry == Retry::NoMemory) m_alone = true;
        slot.done = true;
        if (m_walkWaiting && (number == m_waitFor || (m_waitForIdle && m_reading == 0))) {
            m_done.notify_one();
        }
    }
}

void CountWorkers::Count(Slot& slot, ReadBuffer& buffer) {
    try {
        SilentCount count =
            CountFileLinesSilently(m_source, slot.path, buffer, m_options, m_abandon);
        slot.lines = count.lines;
        slot.split = count.split;
        const auto cause = count.failure ? count.failure->cause : FileErrorCause::none;
        if (cause == FileErrorCause::tooManyOpenFiles) {
            slot.retry = Retry::TooManyOpen;
        } else if (cause == FileErrorCause::sharingViolation) {
            slot.retry = Retry::Shared;
        } else {
            slot.failure = std::move(count.failure);
        }
    } catch (const std::bad_alloc&) {
        // Memory a worker cannot have is no reason to fail the job: one thread may still do it.
        slot.lines = 0;
        slot.failure.reset();
        slot.retry = Retry::NoMemory;
    } catch (...) {
        slot.exception = std::current_exception();
    }
}

}  // namespace mirrel
