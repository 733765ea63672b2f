#pragma once
// Counts files on worker threads while the walk goes on, and hands every result back on the walk's
// thread in the order the files were queued: each file's report (with the total of the files
// before it), then its failure if it had one. The receiver sees exactly what a walk that counts
// one file at a time would show; only when the bytes are read changes. Where the source allows
// it, the workers list directories ahead of the walk too (ListingsAhead.h).
//
// The walk's thread and the workers meet through atomics: the walk publishes how many files are
// queued, workers claim runs of files and mark each one done. A thread sleeps only when it has
// nothing to do, and the walk's thread is woken once per run of files it waits for.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/lines/CountFileLines.h"
#include "engine/progress/CountProgress.h"
#include "EntrySource.h"
#include "engine/progress/FileFailure.h"
#include "JobLimits.h"
#include "ListingsAhead.h"
#include "WalkRule.h"
#include "platform/WorkerThread.h"

namespace mirrel {

class CountWorkers final : private DiskWaits {
public:
    // Starts `threads` workers that read from `source` (1 to kMaxJobs; fewer if the system refuses
    // to start more or a worker cannot get its read buffer: the walk's thread then counts what
    // nobody took). `buffer` is the walk's thread's own. As many as `threads` count at a time;
    // once the source tells of waits for the disk, more are started, so that up to
    // kReadsInFlight files (or listings) are read from the disk at once while the others count.
    // With `rule`, and a source that can list on any thread, directories are listed ahead too.
    CountWorkers(EntrySource& source, ReadBuffer& buffer, const CountOptions& options, int threads,
                 const WalkRule* rule = nullptr);
    // Abandons what is still queued (a file being read stops after its current block) and joins
    // every worker, also when the job ends by an exception.
    ~CountWorkers();
    CountWorkers(const CountWorkers&) = delete;
    CountWorkers& operator=(const CountWorkers&) = delete;

    // Queues one admitted file, then hands on every result that is ready, oldest first. With the
    // read-ahead window full it first waits for the oldest file, pulsing the receiver. `listed`:
    // the file comes from a directory listing that the walk holds open meanwhile. False when the
    // receiver asked to stop.
    // The path's string may be swapped with an old one.
    bool Add(std::string& path, bool listed, CountProgressReceiver& receiver, std::int64_t& total);

    // The walk is about to open a listing; it closes one through CloseListing, which keeps the
    // listing's place while files read ahead of it are still open (EntrySource::Close).
    void BeforeListing() { m_walkListing = true; }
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
    // Why a worker's count is done again on the walk's thread.
    enum class Retry {
        None,
        TooManyOpen,  // out of descriptors: the workers give way for the rest of the job
        Shared,    // a sharing violation, perhaps by a worker holding the file under another name
        NoMemory,  // the worker ran out of memory: the workers give way for the rest of the job
        GaveWay,   // claimed, but the workers had to give way before it was counted
    };
    struct Slot {
        std::string path;
        std::atomic<bool> done{false};  // set by the worker last
        bool reported = false;          // the walk's thread has sent the file's report
        bool listed = false;            // the walk held the file's listing open when it was queued
        Retry retry = Retry::None;
        std::int64_t lines = 0;
        LineSplit split;
        std::optional<FileFailure> failure;
        std::exception_ptr exception;  // what the count threw, thrown again on the walk's thread
    };
    enum class Step { Delivered, NotReady, Stop };

    Step DeliverOldest(CountProgressReceiver& receiver, std::int64_t& total, bool wait);
    Step WaitForOldest(Slot& slot, CountProgressReceiver& receiver, std::int64_t& total);
    // Counts the oldest file on the walk's thread and tells the receiver of its failure.
    Step CountHere(Slot& slot, CountProgressReceiver& receiver, std::int64_t& total);
    // Keeps a listing's place or lets it go; when it cannot be kept, the workers give way.
    void KeepPlace(bool keep);
    // A listing's place could not be kept: the workers give way for the rest of the job.
    void GiveWayIfPlacesRanOut();
    // Counts `slot` on the walk's thread while no worker reads; with `forGood` the workers stay
    // out for the rest of the job.
    SilentCount CountWithWorkersOut(Slot& slot, CountProgressReceiver& receiver, bool forGood,
                                    bool& stopped);
    // Waits, pulsing, until `ready` holds, or `enough` does at a pulse. False when the receiver
    // asked to stop.
    template <typename Ready, typename Enough>
    bool WaitPulsing(CountProgressReceiver& receiver, Ready ready, Enough enough);
    template <typename Ready>
    bool WaitPulsing(CountProgressReceiver& receiver, Ready ready) {
        return WaitPulsing(receiver, ready, [] { return false; });
    }
    struct Worker {
        CountWorkers* pool = nullptr;
        ReadBuffer buffer;  // got before the thread starts
        platform::WorkerThread thread;
    };
    static void RunWorker(void* worker);
    void Work(ReadBuffer& buffer);
    // Starts workers while fewer than `threads` run and the address space allows (walk's thread).
    void StartWorkers(int threads);
    void OnDiskWait(bool waiting) override;
    // A worker is about to do (true) or done with (false) something that may wait: while it
    // does, another worker may count.
    void LetOthersCount(bool meanwhile);
    bool WorkWaiting() const;           // a listing or a file to claim, and workers may take it
    bool ListOne();                     // lists the listing queued last; false when none is queued
    bool CountRun(ReadBuffer& buffer);  // counts a run of files; false when none was left
    void Count(Slot& slot, ReadBuffer& buffer);
    void WakeWorkers(bool all);  // wakes sleeping workers, if any sleep
    void WakeWalk();             // wakes the walk's thread from WaitPulsing

    std::unique_ptr<Slot[]> m_window;  // a ring: file number n lives in m_window[n % size]
    std::uint64_t m_oldest = 0;        // the oldest file not handed on yet (walk's thread only)
    std::atomic<std::uint64_t> m_queued{0};   // files queued so far
    std::atomic<std::uint64_t> m_claimed{0};  // files a worker (or the walk's thread) has taken
    std::atomic<int> m_sleeping{0};           // workers asleep for want of work
    std::atomic<bool> m_wakeSent{false};      // one was woken and has not run yet
    std::atomic<int> m_reading{0};            // workers listing or counting
    std::atomic<bool> m_alone{false};         // out of descriptors: workers take no more work
    std::atomic<bool> m_paused{false};        // the walk's thread counts a file alone: none yet
    // The walk's thread waits in WaitPulsing, for file m_waitFor, for listing m_waitListing, or
    // for no worker to be reading (m_waitForIdle); whoever makes that true wakes it.
    std::atomic<bool> m_walkWaiting{false};
    std::atomic<std::uint64_t> m_waitFor{~std::uint64_t{0}};
    std::atomic<int> m_waitListing{-1};
    std::atomic<bool> m_waitForIdle{false};
    bool m_walkListing = false;  // the walk's thread holds a listing open (walk's thread only)
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_abandon{false};
    std::mutex m_mutex;              // only for sleeping and waking
    std::condition_variable m_work;  // work was queued, workers may go on, or they are to stop
    std::condition_variable m_done;  // what the walk's thread waits for may have come
    std::unique_ptr<ListingsAhead> m_listings;  // null: the walk lists every directory itself
    std::array<Worker, kMaxJobs> m_workers;
    int m_started = 0;             // workers running (changed on the walk's thread only)
    int m_counting = 0;            // workers that count at a time, not waiting for the disk
    int m_inFlight = 0;            // workers to have once the disk is waited for
    std::atomic<int> m_active{0};  // workers neither asleep nor waiting for the disk
    std::atomic<bool> m_diskWaited{false};
    EntrySource& m_source;
    ReadBuffer& m_buffer;  // the walk's thread's
    const CountOptions m_options;
};

}  // namespace mirrel
