#include "CountWorkers.h"

#include <algorithm>
#include <new>
#include <thread>
#include <utility>

#include "DescriptorReserve.h"

namespace mirrel {
namespace {

// Threads are woken, and put to sleep, in batches of this many files: a wake-up for every file
// cost more than the threads gained on two cores (a context switch for every other file).
constexpr std::uint64_t kBatch = 16;

// The walk's thread, waiting for files, is woken once the last of this many (or of as many as are
// queued) has been counted: a quarter of the window, so that the workers keep the rest to go on
// with.
constexpr std::uint64_t kDeliveryRun = OrderedWindow::kSize / 4;

// Address space that workers leave to the walk's thread under a limit (ulimit -v): its listings,
// paths and pending directories; and to the listings ahead of it (their entries' paths, and the
// directories held open).
constexpr std::size_t kAddressSpaceForTheWalk = 16u << 20;
constexpr std::size_t kAddressSpaceForListingsAhead = 8u << 20;

constexpr std::uint64_t kWaitingForNoFile = ~std::uint64_t{0};

}  // namespace

int DefaultJobs() {
    const unsigned online = std::thread::hardware_concurrency();
    if (online == 0) return 1;
    return online > static_cast<unsigned>(kMaxJobs) ? kMaxJobs : static_cast<int>(online);
}

CountWorkers::CountWorkers(EntrySource& source, ReadBuffer& buffer, const CountOptions& options,
                           int threads, const WalkRule* rule)
    : m_pool(*this, m_fallback),
      m_fallback(m_pool.Guard(), source.Descriptors()),
      m_source(source),
      m_buffer(buffer),
      m_options(options) {
    if (threads > kMaxJobs) threads = kMaxJobs;
    // Where descriptors can run short, the walk holds one listing at a time, as the reserve
    // expects.
    const DescriptorReserve* const reserve = source.Descriptors();
    if (rule && source.ListsOnAnyThread() && !(reserve && reserve->CanRunShort()))
        m_listings = std::make_unique<ListingsAhead>(source, *rule);
    m_pool.Start(threads,
                 kAddressSpaceForTheWalk + (m_listings ? kAddressSpaceForListingsAhead : 0));
    if (m_pool.Started() == 0) m_listings.reset();  // nobody to list ahead
}

CountWorkers::~CountWorkers() { m_pool.Stop(); }

bool CountWorkers::Add(std::string_view path, CountProgressReceiver& receiver,
                       std::int64_t& total) {
    // The disk is being waited for: more workers keep more reads in flight.
    m_pool.GrowIfDiskWaited(m_window.Queued());
    while (m_window.Full()) {
        if (DeliverOldest(receiver, total, true) == Step::Stop) return false;
    }
    m_window.Push(path, m_fallback.WalkHoldsListing());
    const std::uint64_t queued = m_window.Queued();
    if (m_pool.AnyAsleep() && queued - m_window.Claimed() >= kBatch) m_pool.WakeWorkers(false);
    while (m_window.Oldest() != queued) {
        switch (DeliverOldest(receiver, total, false)) {
            case Step::Delivered:
                continue;
            case Step::NotReady:
                return true;
            case Step::Stop:
                return false;
        }
    }
    return true;
}

bool CountWorkers::Finish(CountProgressReceiver& receiver, std::int64_t& total) {
    while (!m_window.Empty()) {
        if (DeliverOldest(receiver, total, true) == Step::Stop) return false;
    }
    m_fallback.Finish();
    return true;
}

void CountWorkers::CloseListing(std::unique_ptr<EntryListing> listing) {
    m_fallback.CloseListing(std::move(listing), !m_window.Empty());
}

int CountWorkers::ListAhead(const std::string& pattern) {
    const int listing = m_listings->Queue(pattern);
    if (listing >= 0) m_pool.WakeWorkers(false);
    return listing;
}

ListedDirectory* CountWorkers::AwaitListing(int listing, CountProgressReceiver& receiver) {
    // Workers list it once they are done with the files they have taken; the walk's thread lists
    // it itself only where no worker would. (Listing it there whenever no worker has taken it
    // yet saves the walk's waits, but makes the walk's thread, which nothing can share, do a
    // large part of the job: a tenth to a fifth of the CPU on trees of small folders.)
    for (;;) {
        if ((m_pool.Started() == 0 || m_fallback.Alone()) && m_listings->ClaimQueued(listing)) {
            if (m_listings->List(listing, m_pool.Abandoned())) m_pool.WakeWorkers(false);
            break;
        }
        if (m_listings->IsReady(listing)) break;
        m_pool.WakeWorkers(false);
        m_waitListing.store(listing, std::memory_order_seq_cst);
        const bool going = m_pool.WaitPulsing(receiver, [this, listing] {
            return m_listings->IsReady(listing) ||
                   (m_fallback.Alone() && m_listings->IsQueued(listing));
        });
        m_waitListing.store(-1, std::memory_order_relaxed);
        if (!going) return nullptr;
    }
    return &m_listings->Listed(listing);
}

CountWorkers::Step CountWorkers::DeliverOldest(CountProgressReceiver& receiver, std::int64_t& total,
                                               bool wait) {
    QueuedFile& file = m_window.At(m_window.Oldest());
    if (!file.reported) {
        // Every earlier file has been handed on, so the total is the one before this file.
        file.reported = true;
        receiver.OnFileReport(file.path, total);
        if (receiver.StopRequested()) return Step::Stop;
    }
    if (!file.done.load(std::memory_order_acquire)) {
        if (!wait) return Step::NotReady;
        return WaitForOldest(file, receiver, total);
    }
    if (file.retry != Retry::None) return CountHere(file, receiver, total);
    m_window.Pop();
    if (file.exception) std::rethrow_exception(std::exchange(file.exception, nullptr));
    receiver.OnFileCounted({file.path, file.lines, file.failure ? &*file.failure : nullptr,
                            file.split, file.language});
    total += file.lines;
    return receiver.StopRequested() ? Step::Stop : Step::Delivered;
}

CountWorkers::Step CountWorkers::CountHere(QueuedFile& file, CountProgressReceiver& receiver,
                                           std::int64_t& total) {
    m_window.Pop();
    Rerun rerun = m_fallback.Before(file.retry);
    bool stopped = false;
    SilentCount count;
    if (rerun == Rerun::No) {
        count = CountFileLinesPulsing(m_source, file.path, m_buffer, m_options, receiver);
        rerun = WorkerFallback::After(count.failure ? count.failure->cause : FileErrorCause::none);
    }
    if (rerun != Rerun::No) count = CountWithWorkersOut(file, receiver, rerun, stopped);
    if (stopped || receiver.StopRequested()) return Step::Stop;
    receiver.OnFileCounted({file.path, count.lines, count.failure ? &*count.failure : nullptr,
                            count.split, count.language});
    total += count.lines;
    return receiver.StopRequested() ? Step::Stop : Step::Delivered;
}

SilentCount CountWorkers::CountWithWorkersOut(QueuedFile& file, CountProgressReceiver& receiver,
                                              Rerun how, bool& stopped) {
    m_fallback.HoldOut(how);
    if (!m_pool.WaitUntilIdle(receiver)) {
        m_fallback.LetIn();
        stopped = true;
        return {};
    }
    const bool forGood = how == Rerun::ForGood;
    if (forGood) m_fallback.BeforeCountingAlone(file.listed);
    SilentCount count = CountFileLinesPulsing(m_source, file.path, m_buffer, m_options, receiver);
    if (forGood) m_fallback.AfterCountingAlone(!m_window.Empty());
    m_fallback.LetIn();
    if (!forGood) m_pool.WakeWorkers(true);
    return count;
}

CountWorkers::Step CountWorkers::WaitForOldest(QueuedFile& file, CountProgressReceiver& receiver,
                                               std::int64_t& total) {
    // Files short of a batch may wait for a worker: the walk waits now, so all of them start.
    const std::uint64_t claimed = m_window.Claimed();
    const std::uint64_t oldest = m_window.Oldest();
    if (claimed != m_window.Queued()) m_pool.WakeWorkers(true);
    // The walk's thread only hands results on while workers can count: a file it counted itself
    // would hold up every report behind it. With no workers, or workers that have given way, it
    // counts the oldest file here.
    const bool workersCount = m_pool.Started() > 0 && !m_fallback.Alone();
    if (claimed == oldest && !workersCount && m_window.ClaimOldest())
        return CountHere(file, receiver, total);
    // Wake up once a run has been counted, not for every file: the last one of the next run that
    // a worker will count, or the oldest itself when that one is done already.
    const std::uint64_t limit = workersCount ? m_window.Queued() : m_window.Claimed();
    const std::uint64_t last = std::max(std::min(oldest + kDeliveryRun, limit), oldest + 1) - 1;
    const std::uint64_t awaited =
        m_window.At(last).done.load(std::memory_order_acquire) ? oldest : last;
    m_waitFor.store(awaited, std::memory_order_seq_cst);
    QueuedFile& awaitedFile = m_window.At(awaited);
    // Workers that give way meanwhile never take it: then the walk's thread goes on by itself.
    // While the run takes long (a large file in it), what is done is handed on at every pulse, so
    // that the report shows the file that holds the job up.
    const bool going = m_pool.WaitPulsing(
        receiver,
        [this, &awaitedFile, awaited] {
            return awaitedFile.done.load(std::memory_order_seq_cst) ||
                   (m_fallback.Alone() && awaited >= m_window.Claimed());
        },
        [&file] { return file.done.load(std::memory_order_seq_cst); });
    m_waitFor.store(kWaitingForNoFile, std::memory_order_relaxed);
    if (!going) return Step::Stop;
    return DeliverOldest(receiver, total, false);
}

bool CountWorkers::WorkWaiting() const {
    if (m_listings && m_listings->AnyQueued()) return true;
    return m_window.AnyUnclaimed();
}

bool CountWorkers::TakeWork(ReadBuffer& buffer) { return ListOne() || CountRun(buffer); }

bool CountWorkers::ListOne() {
    if (!m_listings || !m_listings->AnyQueued()) return false;
    const int listing = m_listings->TakeQueued();
    if (listing < 0) return false;
    // A listing may wait for the disk, and nothing tells beforehand: once files have waited for
    // it, another worker may count meanwhile (where more workers than cores were started for the
    // disk, one of those). Before, listings are taken to be in memory like the files, and no
    // worker is woken for each.
    const bool mayWait = m_pool.DiskWaited();
    if (mayWait) m_pool.LetOthersCount(true);
    m_listings->List(listing, m_pool.Abandoned());
    if (mayWait) m_pool.LetOthersCount(false);
    if (m_waitListing.load(std::memory_order_seq_cst) == listing) m_pool.WakeWalk();
    return true;
}

bool CountWorkers::CountRun(ReadBuffer& buffer) {
    std::uint64_t first;
    std::uint64_t run;
    if (!m_window.ClaimRun(first, run)) return false;
    for (std::uint64_t number = first; number != first + run; ++number) {
        QueuedFile& file = m_window.At(number);
        if (m_fallback.Alone()) {
            file.retry = Retry::GaveWay;  // counted on the walk's thread, as the rest will be
        } else {
            Count(file, buffer);
            m_fallback.AfterWorkerCount(file.retry);
        }
        file.done.store(true, std::memory_order_seq_cst);
        if (m_waitFor.load(std::memory_order_seq_cst) == number) m_pool.WakeWalk();
    }
    return true;
}

void CountWorkers::Count(QueuedFile& file, ReadBuffer& buffer) {
    try {
        SilentCount count = CountFileLinesSilently(m_source, file.path, buffer, m_options,
                                                   m_pool.Abandoned(), &m_pool);
        file.lines = count.lines;
        file.split = count.split;
        file.language = count.language;
        file.retry =
            WorkerFallback::RetryFor(count.failure ? count.failure->cause : FileErrorCause::none);
        if (file.retry == Retry::None) file.failure = std::move(count.failure);
    } catch (const std::bad_alloc&) {
        // Memory a worker cannot have is no reason to fail the job: one thread may still do it.
        file.lines = 0;
        file.failure.reset();
        file.retry = Retry::NoMemory;
    } catch (...) {
        file.exception = std::current_exception();
    }
}

}  // namespace mirrel
