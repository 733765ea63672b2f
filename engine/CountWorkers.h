#pragma once
// Counts files on worker threads while the walk goes on, and hands every result back on the walk's
// thread in the order the files were queued: each file's report (with the total of the files
// before it), then its failure if it had one. The receiver sees exactly what a walk that counts
// one file at a time would show; only when the bytes are read changes.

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

#include "CountFileLines.h"
#include "CountProgress.h"
#include "EntrySource.h"
#include "FileFailure.h"
#include "JobLimits.h"
#include "platform/WorkerThread.h"

namespace mirrel {

class CountWorkers {
public:
    // Starts `threads` workers that read from `source` (1 to kMaxJobs; fewer if the system refuses
    // to start more or a worker cannot get its read buffer: the walk's thread then counts what
    // nobody took). `buffer` is the walk's thread's own.
    CountWorkers(EntrySource& source, ReadBuffer& buffer, const CountOptions& options, int threads);
    // Abandons what is still queued (a file being read stops after its current block) and joins
    // every worker, also when the job ends by an exception.
    ~CountWorkers();
    CountWorkers(const CountWorkers&) = delete;
    CountWorkers& operator=(const CountWorkers&) = delete;

    // Queues one admitted file, then hands on every result that is ready, oldest first. With the
    // read-ahead window full it first waits for the oldest file, pulsing the receiver. `listed`:
    // the file comes from a directory listing that the walk holds open meanwhile. False when the
    // receiver asked to stop.
    bool Add(const std::string& path, bool listed, CountProgressReceiver& receiver,
             std::int64_t& total);

    // The walk is about to open a listing; it closes one through CloseListing, which keeps the
    // listing's place while files read ahead of it are still open (EntrySource::Close).
    void BeforeListing() { m_walkListing = true; }
    void CloseListing(std::unique_ptr<EntryListing> listing);

    // Hands on the results of every queued file; the walk holds no listing open. False when the
    // receiver asked to stop.
    bool Finish(CountProgressReceiver& receiver, std::int64_t& total);

private:
    // Why a worker's count is done again on the walk's thread.
    enum class Retry {
        None,
        TooManyOpen,  // out of descriptors: the workers give way for the rest of the job
        Shared,    // a sharing violation, perhaps by a worker holding the file under another name
        NoMemory,  // the worker ran out of memory: the workers give way for the rest of the job
    };
    struct Slot {
        std::string path;
        bool done = false;      // written by the worker last, under the lock
        bool reported = false;  // the walk's thread has sent the file's report
        bool listed = false;    // the walk held the file's listing open when it was queued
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
    // Waits, pulsing, until `ready` holds (called with `lock` held). False when the receiver
    // asked to stop.
    template <typename Ready>
    bool WaitPulsing(std::unique_lock<std::mutex>& lock, CountProgressReceiver& receiver,
                     Ready ready);
    struct Worker {
        CountWorkers* pool = nullptr;
        ReadBuffer buffer;  // got before the thread starts
        platform::WorkerThread thread;
    };
    static void RunWorker(void* worker);
    void Work(ReadBuffer& buffer);
    void Count(Slot& slot, ReadBuffer& buffer);

    std::vector<Slot> m_window;   // a ring: file number n lives in m_window[n % size]
    std::uint64_t m_oldest = 0;   // the oldest file not handed on yet (walk's thread only)
    std::uint64_t m_queued = 0;   // files queued so far
    std::uint64_t m_claimed = 0;  // files a worker (or the walk's thread) has taken
    int m_idle = 0;               // workers waiting for a file
    int m_reading = 0;            // workers counting a file
    bool m_alone = false;         // the process ran out of descriptors: workers take no more files
    bool m_paused = false;        // the walk's thread counts a file alone: workers take no more yet
    bool m_walkWaiting = false;   // the walk's thread waits: for file m_waitFor, or
    std::uint64_t m_waitFor = 0;  // for no worker to hold a file open (m_waitForIdle)
    bool m_waitForIdle = false;
    bool m_walkListing = false;  // the walk's thread holds a listing open (walk's thread only)
    bool m_stopping = false;
    std::atomic<bool> m_abandon{false};
    std::mutex m_mutex;
    std::condition_variable m_work;  // a file was queued, or the workers are to stop
    std::condition_variable m_done;  // a file was counted
    std::array<Worker, kMaxJobs> m_workers;
    int m_started = 0;  // workers running
    EntrySource& m_source;
    ReadBuffer& m_buffer;  // the walk's thread's
    const CountOptions m_options;
};

}  // namespace mirrel
