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

// The walk's thread, waiting for files, is woken once the last of this many (or of as many as are
// queued) has been counted: a quarter of the window, so that the workers keep the rest to go on
// with.
constexpr std::uint64_t kDeliveryRun = kWindowSize / 4;

// Files a worker claims at once, at most: fewer claims to contend for, while a short queue is
// still shared out.
constexpr std::uint64_t kRun = 4;

// Address space that workers leave to the walk's thread under a limit (ulimit -v): its listings,
// paths and pending directories; and to the listings ahead of it (their entries' paths, and the
// directories held open).
constexpr std::size_t kAddressSpaceForTheWalk = 16u << 20;
constexpr std::size_t kAddressSpaceForListingsAhead = 8u << 20;

// How often the receiver hears OnStillCounting while the walk waits for a slow file.
constexpr auto kPulseInterval = std::chrono::milliseconds(10);

}  // namespace

int DefaultJobs() {
    const unsigned online = std::thread::hardware_concurrency();
    if (online == 0) return 1;
    return online > static_cast<unsigned>(kMaxJobs) ? kMaxJobs : static_cast<int>(online);
}

CountWorkers::CountWorkers(EntrySource& source, ReadBuffer& buffer, const CountOptions& options,
                           int threads, const WalkRule* rule)
    : m_window(new Slot[kWindowSize]), m_source(source), m_buffer(buffer), m_options(options) {
    if (threads > kMaxJobs) threads = kMaxJobs;
    if (rule && source.ListsOnAnyThread())
        m_listings = std::make_unique<ListingsAhead>(source, *rule);
    m_counting = threads;  // read by the workers from their start
    StartWorkers(threads);
    m_inFlight = std::min(kMaxJobs, std::max(m_started, kReadsInFlight));
    if (m_started == 0) m_listings.reset();  // nobody to list ahead
}

void CountWorkers::StartWorkers(int threads) {
    // A worker that cannot be had (no thread, no buffer, or too little address space left beside
    // what the walk itself needs) leaves its share to the others and to the walk's thread.
    for (; m_started < threads; ++m_started) {
        const std::size_t cost = platform::WorkerStackSize() + ReadBuffer::kSize;
        const std::size_t left =
            kAddressSpaceForTheWalk + (m_listings ? kAddressSpaceForListingsAhead : 0);
        if (platform::AddressSpaceLeft() < cost + left) break;
        Worker& worker = m_workers[static_cast<std::size_t>(m_started)];
        worker.pool = this;
        if (!worker.buffer.Allocate() || !worker.thread.Start(RunWorker, &worker)) break;
    }
}

void CountWorkers::OnDiskWait(bool waiting) {
    if (waiting) m_diskWaited.store(true, std::memory_order_relaxed);
    LetOthersCount(waiting);
}

void CountWorkers::LetOthersCount(bool meanwhile) {
    if (!meanwhile) {
        m_active.fetch_add(1, std::memory_order_seq_cst);
        return;
    }
    m_active.fetch_sub(1, std::memory_order_seq_cst);
    if (WorkWaiting()) WakeWorkers(false);
}

void CountWorkers::RunWorker(void* worker) {
    auto* const self = static_cast<Worker*>(worker);
    self->pool->Work(self->buffer);
}

CountWorkers::~CountWorkers() {
    m_abandon.store(true, std::memory_order_relaxed);
    m_stopping.store(true, std::memory_order_seq_cst);
    { std::lock_guard lock(m_mutex); }
    m_work.notify_all();
    for (int i = 0; i < m_started; ++i) m_workers[static_cast<std::size_t>(i)].thread.Join();
}

void CountWorkers::WakeWorkers(bool all) {
    if (m_sleeping.load(std::memory_order_seq_cst) == 0) return;
    // Only as many as may count at once: the others would go back to sleep at once.
    const int room = m_counting - m_active.load(std::memory_order_seq_cst);
    if (room <= 0) return;
    // One worker woken is enough until it runs: a sleeper stays counted until then, and waking
    // it again for every file queued meanwhile would cost a system call each.
    if (!all && m_wakeSent.exchange(true, std::memory_order_seq_cst)) return;
    // Taken and let go so that a worker between its last look and its sleep cannot miss this.
    { std::lock_guard lock(m_mutex); }
    for (int i = all ? room : 1; i > 0; --i) m_work.notify_one();
}

void CountWorkers::WakeWalk() {
    { std::lock_guard lock(m_mutex); }
    m_done.notify_one();
}

bool CountWorkers::Add(std::string& path, bool listed, CountProgressReceiver& receiver,
                       std::int64_t& total) {
    m_walkListing = listed;
    // The disk is being waited for: more workers keep more reads in flight.
    if (m_started < m_inFlight && m_diskWaited.load(std::memory_order_relaxed) &&
        !m_alone.load(std::memory_order_relaxed)) {
        StartWorkers(m_inFlight);
        m_inFlight = m_started;  // no second try
    }
    const std::uint64_t queued = m_queued.load(std::memory_order_relaxed);  // only this thread adds
    while (queued - m_oldest == kWindowSize) {
        if (DeliverOldest(receiver, total, true) == Step::Stop) return false;
    }
    // This slot's last file has been handed on: no worker looks at it until it is queued again.
    Slot& slot = m_window[queued % kWindowSize];
    slot.path.swap(path);
    slot.done.store(false, std::memory_order_relaxed);
    slot.reported = false;
    slot.retry = Retry::None;
    slot.listed = listed;
    slot.lines = 0;
    slot.split = {};
    slot.failure.reset();
    slot.exception = nullptr;
    m_queued.store(queued + 1, std::memory_order_seq_cst);
    if (m_sleeping.load(std::memory_order_seq_cst) > 0 &&
        queued + 1 - m_claimed.load(std::memory_order_relaxed) >= kBatch) {
        WakeWorkers(false);
    }
    for (;;) {
        if (m_oldest == queued + 1) return true;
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
    while (m_oldest != m_queued.load(std::memory_order_relaxed)) {
        if (DeliverOldest(receiver, total, true) == Step::Stop) return false;
    }
    KeepPlace(false);
    return true;
}

void CountWorkers::CloseListing(std::unique_ptr<EntryListing> listing) {
    m_walkListing = false;
    m_source.Close(std::move(listing), m_oldest != m_queued.load(std::memory_order_relaxed));
    GiveWayIfPlacesRanOut();
}

void CountWorkers::KeepPlace(bool keep) {
    m_source.KeepPlace(keep);
    GiveWayIfPlacesRanOut();
}

void CountWorkers::GiveWayIfPlacesRanOut() {
    if (m_source.PlacesRanOut()) m_alone.store(true, std::memory_order_seq_cst);
}

int CountWorkers::ListAhead(const std::string& pattern) {
    const int listing = m_listings->Queue(pattern);
    if (listing >= 0) WakeWorkers(false);
    return listing;
}

ListedDirectory* CountWorkers::AwaitListing(int listing, CountProgressReceiver& receiver) {
    // Workers list it once they are done with the files they have taken; the walk's thread lists
    // it itself only where no worker would.
    for (;;) {
        if ((m_started == 0 || m_alone.load(std::memory_order_seq_cst)) &&
            m_listings->ClaimQueued(listing)) {
            if (m_listings->List(listing, m_abandon)) WakeWorkers(false);
            break;
        }
        if (m_listings->IsReady(listing)) break;
        WakeWorkers(false);
        m_waitListing.store(listing, std::memory_order_seq_cst);
        const bool going = WaitPulsing(receiver, [this, listing] {
            return m_listings->IsReady(listing) ||
                   (m_alone.load(std::memory_order_seq_cst) && m_listings->IsQueued(listing));
        });
        m_waitListing.store(-1, std::memory_order_relaxed);
        if (!going) return nullptr;
    }
    return &m_listings->Listed(listing);
}

CountWorkers::Step CountWorkers::DeliverOldest(CountProgressReceiver& receiver, std::int64_t& total,
                                               bool wait) {
    Slot& slot = m_window[m_oldest % kWindowSize];
    if (!slot.reported) {
        // Every earlier file has been handed on, so the total is the one before this file.
        slot.reported = true;
        receiver.OnFileReport(slot.path, total);
        if (receiver.StopRequested()) return Step::Stop;
    }
    if (!slot.done.load(std::memory_order_acquire)) {
        if (!wait) return Step::NotReady;
        return WaitForOldest(slot, receiver, total);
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
    const bool alone = m_alone.load(std::memory_order_seq_cst);
    bool stopped = false;
    SilentCount count;
    if (alone || slot.retry == Retry::TooManyOpen || slot.retry == Retry::NoMemory ||
        slot.retry == Retry::GaveWay) {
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
    // Out of descriptors, perhaps only because workers hold files open and the walk has let go
    // of a listing: the walk alone would have had exactly the file's listing open and nothing
    // else. The file is opened again in that state.
    if (forGood) m_alone.store(true, std::memory_order_seq_cst);
    m_paused.store(true, std::memory_order_seq_cst);
    m_waitForIdle.store(true, std::memory_order_seq_cst);
    const bool going =
        WaitPulsing(receiver, [this] { return m_reading.load(std::memory_order_seq_cst) == 0; });
    m_waitForIdle.store(false, std::memory_order_relaxed);
    if (!going) {
        m_paused.store(false, std::memory_order_seq_cst);
        stopped = true;
        return {};
    }
    const std::uint64_t queued = m_queued.load(std::memory_order_relaxed);
    if (forGood) KeepPlace(slot.listed && !m_walkListing);
    SilentCount count = CountFileLinesPulsing(m_source, slot.path, m_buffer, m_options, receiver);
    if (forGood) KeepPlace(!m_walkListing && m_oldest != queued);
    m_paused.store(false, std::memory_order_seq_cst);
    if (!forGood) WakeWorkers(true);
    return count;
}

CountWorkers::Step CountWorkers::WaitForOldest(Slot& slot, CountProgressReceiver& receiver,
                                               std::int64_t& total) {
    // Files short of a batch may wait for a worker: the walk waits now, so all of them start.
    const std::uint64_t claimed = m_claimed.load(std::memory_order_seq_cst);
    if (claimed != m_queued.load(std::memory_order_relaxed)) WakeWorkers(true);
    // The walk's thread only hands results on while workers can count: a file it counted itself
    // would hold up every report behind it. With no workers, or workers that have given way, it
    // counts the oldest file here.
    const bool workersCount = m_started > 0 && !m_alone.load(std::memory_order_seq_cst);
    std::uint64_t oldest = m_oldest;
    if (claimed == m_oldest && !workersCount &&
        m_claimed.compare_exchange_strong(oldest, m_oldest + 1, std::memory_order_seq_cst)) {
        return CountHere(slot, receiver, total);
    }
    // Wake up once a run has been counted, not for every file: the last one of the next run that
    // a worker will count, or the oldest itself when that one is done already.
    const std::uint64_t limit = workersCount ? m_queued.load(std::memory_order_relaxed)
                                             : m_claimed.load(std::memory_order_seq_cst);
    const std::uint64_t last = std::max(std::min(m_oldest + kDeliveryRun, limit), m_oldest + 1) - 1;
    const std::uint64_t awaited =
        m_window[last % kWindowSize].done.load(std::memory_order_acquire) ? m_oldest : last;
    m_waitFor.store(awaited, std::memory_order_seq_cst);
    Slot& awaitedSlot = m_window[awaited % kWindowSize];
    // Workers that give way meanwhile never take it: then the walk's thread goes on by itself.
    // While the run takes long (a large file in it), what is done is handed on at every pulse, so
    // that the report shows the file that holds the job up.
    const bool going = WaitPulsing(
        receiver,
        [this, &awaitedSlot, awaited] {
            return awaitedSlot.done.load(std::memory_order_seq_cst) ||
                   (m_alone.load(std::memory_order_seq_cst) &&
                    awaited >= m_claimed.load(std::memory_order_seq_cst));
        },
        [&slot] { return slot.done.load(std::memory_order_seq_cst); });
    m_waitFor.store(~std::uint64_t{0}, std::memory_order_relaxed);
    if (!going) return Step::Stop;
    return DeliverOldest(receiver, total, false);
}

template <typename Ready, typename Enough>
bool CountWorkers::WaitPulsing(CountProgressReceiver& receiver, Ready ready, Enough enough) {
    std::unique_lock lock(m_mutex);
    m_walkWaiting.store(true, std::memory_order_seq_cst);
    while (!ready()) {
        if (m_done.wait_for(lock, kPulseInterval) == std::cv_status::timeout && !ready()) {
            if (enough()) break;
            lock.unlock();
            // Workers asleep while work waits for them (a batch not yet full): woken now.
            if (WorkWaiting()) WakeWorkers(true);
            receiver.OnStillCounting();
            const bool stop = receiver.StopRequested();
            lock.lock();
            if (stop) {
                m_walkWaiting.store(false, std::memory_order_relaxed);
                return false;
            }
        }
    }
    m_walkWaiting.store(false, std::memory_order_relaxed);
    return true;
}

void CountWorkers::Work(ReadBuffer& buffer) {
    m_active.fetch_add(1, std::memory_order_seq_cst);
    for (;;) {
        if (m_stopping.load(std::memory_order_seq_cst)) return;
        bool worked = false;
        // Back from the disk while others count: this one sleeps until there is room.
        if (m_active.load(std::memory_order_seq_cst) <= m_counting) {
            // Counted as reading before it looks whether it may: the walk's thread pauses the
            // workers and then waits for none to be reading.
            m_reading.fetch_add(1, std::memory_order_seq_cst);
            if (!m_alone.load(std::memory_order_seq_cst) &&
                !m_paused.load(std::memory_order_seq_cst))
                worked = ListOne() || CountRun(buffer);
            if (m_reading.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
                m_waitForIdle.load(std::memory_order_seq_cst)) {
                WakeWalk();
            }
        }
        if (worked) continue;
        std::unique_lock lock(m_mutex);
        m_active.fetch_sub(1, std::memory_order_seq_cst);
        m_sleeping.fetch_add(1, std::memory_order_seq_cst);
        for (;;) {
            if (m_stopping.load(std::memory_order_seq_cst)) break;
            if (m_active.load(std::memory_order_seq_cst) < m_counting && WorkWaiting()) break;
            m_work.wait(lock);
            m_wakeSent.store(false, std::memory_order_seq_cst);
        }
        m_sleeping.fetch_sub(1, std::memory_order_seq_cst);
        m_active.fetch_add(1, std::memory_order_seq_cst);
    }
}

bool CountWorkers::WorkWaiting() const {
    if (m_alone.load(std::memory_order_seq_cst) || m_paused.load(std::memory_order_seq_cst))
        return false;
    if (m_listings && m_listings->AnyQueued()) return true;
    return m_claimed.load(std::memory_order_seq_cst) < m_queued.load(std::memory_order_seq_cst);
}

bool CountWorkers::ListOne() {
    if (!m_listings || !m_listings->AnyQueued()) return false;
    const int listing = m_listings->TakeQueued();
    if (listing < 0) return false;
    // A listing may wait for the disk, and nothing tells beforehand: another worker may count
    // meanwhile (where more workers than cores were started for the disk, one of those).
    LetOthersCount(true);
    m_listings->List(listing, m_abandon);
    LetOthersCount(false);
    if (m_walkWaiting.load(std::memory_order_seq_cst) &&
        m_waitListing.load(std::memory_order_seq_cst) == listing) {
        WakeWalk();
    }
    return true;
}

bool CountWorkers::CountRun(ReadBuffer& buffer) {
    std::uint64_t first = m_claimed.load(std::memory_order_seq_cst);
    std::uint64_t run;
    for (;;) {
        const std::uint64_t queued = m_queued.load(std::memory_order_seq_cst);
        if (first >= queued) return false;
        // Half of what is waiting, so that the others get their share of a short queue.
        run = std::min<std::uint64_t>(kRun, (queued - first + 1) / 2);
        if (m_claimed.compare_exchange_weak(first, first + run, std::memory_order_seq_cst)) break;
    }
    for (std::uint64_t number = first; number != first + run; ++number) {
        Slot& slot = m_window[number % kWindowSize];
        if (m_alone.load(std::memory_order_seq_cst)) {
            slot.retry = Retry::GaveWay;  // counted on the walk's thread, as the rest will be
        } else {
            Count(slot, buffer);
            // Out of descriptors or memory: the files held open by the workers may be what the
            // walk alone would not have met, so from here on the walk's thread counts every file
            // itself.
            if (slot.retry == Retry::TooManyOpen || slot.retry == Retry::NoMemory)
                m_alone.store(true, std::memory_order_seq_cst);
        }
        slot.done.store(true, std::memory_order_seq_cst);
        if (m_walkWaiting.load(std::memory_order_seq_cst) &&
            m_waitFor.load(std::memory_order_seq_cst) == number) {
            WakeWalk();
        }
    }
    return true;
}

void CountWorkers::Count(Slot& slot, ReadBuffer& buffer) {
    try {
        SilentCount count =
            CountFileLinesSilently(m_source, slot.path, buffer, m_options, m_abandon, this);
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
