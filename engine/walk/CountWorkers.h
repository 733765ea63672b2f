#pragma once
// Counts files on worker threads while the walk goes on, and hands every result back on the walk's
// thread in the order the files were queued: each file's report (with the total of the files
// before it), then its failure if it had one. The receiver sees exactly what a walk that counts
// one file at a time would show; only when the bytes are read changes. Where the source allows
// it, the workers list directories ahead of the walk too (ListingsAhead.h).
//
// Three pieces do the work, and this class joins them: the files in walk order (OrderedWindow.h),
// the threads and their sleeping and waking (WorkerPool.h), and when the workers give way to the
// walk's thread (WorkerFallback.h). The walk's thread and the workers meet through atomics: the
// walk publishes how many files are queued, workers claim runs of files and mark each one done. A
// thread sleeps only when it has nothing to do, and the walk's thread is woken once per run of
// files it waits for.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "EntrySource.h"
#include "JobLimits.h"
#include "ListingsAhead.h"
#include "OrderedWindow.h"
#include "WalkRule.h"
#include "WorkerFallback.h"
#include "WorkerPool.h"
#include "engine/lines/CountFileLines.h"
#include "engine/progress/CountProgress.h"

namespace mirrel {

class CountWorkers final : private PoolWork {
public:
    // Starts `threads` workers that read from `source` (1 to kMaxJobs; fewer if the system refuses
    // to start more or a worker cannot get its read buffer: the walk's thread then counts what
    // nobody took). `buffer` is the walk's thread's own. As many as `threads` count at a time;
    // once the source tells of waits for the disk, more are started (WorkerPool.h). With `rule`,
    // a source that can list on any thread and descriptors that cannot run short, directories are
    // listed ahead too.
    CountWorkers(EntrySource& source, ReadBuffer& buffer, const CountOptions& options, int threads,
                 const WalkRule* rule = nullptr);
    // Abandons what is still queued (a file being read stops after its current block) and joins
    // every worker, also when the job ends by an exception.
    ~CountWorkers();
    CountWorkers(const CountWorkers&) = delete;
    CountWorkers& operator=(const CountWorkers&) = delete;

    // Queues one admitted file, then hands on every result that is ready, oldest first. With the
    // window full it first waits for the oldest file, pulsing the receiver. False when the
    // receiver asked to stop.
    bool Add(std::string_view path, CountProgressReceiver& receiver, std::int64_t& total);

    // The walk is done with a listing it read itself: closed, keeping its place while files read
    // ahead of it are still to be opened (WorkerFallback.h).
    void CloseListing(std::unique_ptr<EntryListing> listing);

    // Hands on the results of every queued file; the walk holds no listing open. False when the
    // receiver asked to stop.
    bool Finish(CountProgressReceiver& receiver, std::int64_t& total);

    // Listing ahead. Whether directories are listed ahead in this job at all:
    bool ListsAhead() const { return m_listings != nullptr; }
    // Starts listing `pattern` ahead of the walk; -1 when as many listings are ahead as may be.
    int ListAhead(const std::string& pattern);
    // The walk needs a listing now: it lists it on its own thread if no worker has taken it yet,
    // and waits, pulsing, if one has. Null when the receiver asked to stop meanwhile.
    ListedDirectory* AwaitListing(int listing, CountProgressReceiver& receiver);
    // The walk is done with a listing.
    void ReleaseListing(int listing) { m_listings->Release(listing); }

private:
    using Retry = WorkerFallback::Retry;
    using Rerun = WorkerFallback::Rerun;
    enum class Step { Delivered, NotReady, Stop };

    // The walk's thread.
    Step DeliverOldest(CountProgressReceiver& receiver, std::int64_t& total, bool wait);
    Step WaitForOldest(QueuedFile& file, CountProgressReceiver& receiver, std::int64_t& total);
    // Counts the oldest file on the walk's thread and tells the receiver of its failure.
    Step CountHere(QueuedFile& file, CountProgressReceiver& receiver, std::int64_t& total);
    // Counts `file` on the walk's thread with the workers held out (`how`: Once or ForGood).
    SilentCount CountWithWorkersOut(QueuedFile& file, CountProgressReceiver& receiver, Rerun how,
                                    bool& stopped);

    // The workers.
    bool WorkWaiting() const override;
    bool TakeWork(ReadBuffer& buffer) override;
    bool ListOne();                     // lists the listing queued last; false when none is queued
    bool CountRun(ReadBuffer& buffer);  // counts a run of files; false when none was left
    void Count(QueuedFile& file, ReadBuffer& buffer);

    OrderedWindow m_window;
    // What the walk's thread waits for (~0, -1: nothing), so that whoever finishes it wakes it.
    std::atomic<std::uint64_t> m_waitFor{~std::uint64_t{0}};
    std::atomic<int> m_waitListing{-1};
    std::unique_ptr<ListingsAhead> m_listings;  // null: the walk lists every directory itself
    WorkerPool m_pool;
    WorkerFallback m_fallback;
    EntrySource& m_source;
    ReadBuffer& m_buffer;  // the walk's thread's
    const CountOptions m_options;
};

}  // namespace mirrel
