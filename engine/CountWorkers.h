#pragma once
// Counts files on worker threads while the walk goes on, and hands every result back on the walk's
// thread in the order the files were queued: each file's report (with the total of the files
// before it), then its failure if it had one. The receiver sees exactly what a walk that counts
// one file at a time would show; only when the bytes are read changes.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "CountProgress.h"
#include "FileFailure.h"
#include "platform/DirectoryListing.h"

namespace mirrel {

// More threads than this gain nothing on any disk or cache we know of, and each may hold a file
// open: the cap keeps the job far below the usual limit of 1024 open files.
inline constexpr int kMaxJobs = 32;

// The number of online processors, between 1 and kMaxJobs.
int DefaultJobs();

class CountWorkers {
public:
    // Starts `threads` workers (1 to kMaxJobs; fewer if the system refuses to start more: the
    // walk's thread then counts what nobody took).
    explicit CountWorkers(int threads);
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

    // The walk is about to open a listing, and has just closed one. While files of a closed
    // listing are still being counted, a descriptor stands in for that listing, so that the
    // process never has fewer files open than the walk alone would have: a worker that can open
    // a file proves that the walk alone could have opened it too. Only when the job starts with
    // few descriptors to spare: otherwise no open can fail for want of one more.
    void BeforeListing();
    void AfterListing();

    // Hands on the results of every queued file; the walk holds no listing open. False when the
    // receiver asked to stop.
    bool Finish(CountProgressReceiver& receiver, std::int64_t& total);

private:
    struct Slot {
        std::string path;
        bool done = false;      // written by the worker last, under the lock
        bool reported = false;  // the walk's thread has sent the file's report
        bool listed = false;    // the walk held the file's listing open when it was queued
        // Too many open files on a worker: counted again on the walk's thread.
        bool countHere = false;
        std::int64_t lines = 0;
        std::optional<FileFailure> failure;
        std::exception_ptr exception;  // what the count threw, thrown again on the walk's thread
    };
    enum class Step { Delivered, NotReady, Stop };

    Step DeliverOldest(CountProgressReceiver& receiver, std::int64_t& total, bool wait);
    Step WaitForOldest(Slot& slot, CountProgressReceiver& receiver, std::int64_t& total);
    // Counts the oldest file on the walk's thread and tells the receiver of its failure.
    Step CountHere(Slot& slot, CountProgressReceiver& receiver, std::int64_t& total);
    // Opens or closes the stand-in descriptor; when it cannot be opened, the workers give way.
    void StandIn(bool wanted);
    // Waits, pulsing, until `ready` holds (called with `lock` held). False when the receiver
    // asked to stop.
    template <typename Ready>
    bool WaitPulsing(std::unique_lock<std::mutex>& lock, CountProgressReceiver& receiver,
                     Ready ready);
    void Work();
    static void Count(Slot& slot, const std::atomic<bool>& abandon);

    std::vector<Slot> m_window;   // a ring: file number n lives in m_window[n % size]
    std::uint64_t m_oldest = 0;   // the oldest file not handed on yet (walk's thread only)
    std::uint64_t m_queued = 0;   // files queued so far
    std::uint64_t m_claimed = 0;  // files a worker (or the walk's thread) has taken
    int m_idle = 0;               // workers waiting for a file
    int m_reading = 0;            // workers counting a file
    bool m_alone = false;         // the process ran out of descriptors: workers take no more files
    bool m_walkWaiting = false;   // the walk's thread waits: for file m_waitFor, or
    std::uint64_t m_waitFor = 0;  // for no worker to hold a file open (m_waitForIdle)
    bool m_waitForIdle = false;
    bool m_walkListing = false;  // the walk's thread holds a listing open (walk's thread only)
    bool m_stopping = false;
    std::atomic<bool> m_abandon{false};
    std::mutex m_mutex;
    std::condition_variable m_work;  // a file was queued, or the workers are to stop
    std::condition_variable m_done;  // a file was counted
    std::vector<std::thread> m_threads;
    platform::DirectoryListing m_standIn;  // open: stands in for a listing the walk has closed
    bool m_short = true;  // descriptors could run short during this job: the stand-in is used
};

}  // namespace mirrel
