#pragma once
// When the workers give way to the walk's thread, in one place. Reading ahead holds more files
// open and more memory than a walk that counts one file at a time; where either runs short, the
// receiver must still see what that walk would have shown. The whole rule:
//
//  - A worker's count that ran out of descriptors or memory is no failure of the file's: the
//    workers give way for the rest of the job (Alone), and the walk's thread counts that file, and
//    every file a worker claims from then on, itself, once no worker reads.
//  - A worker's count that met a sharing violation (perhaps another worker holds the same file
//    under another name) is counted again on the walk's thread while the workers are held out
//    (Paused); then they go on (Sharing).
//  - A file the walk's thread counts itself while workers read is counted again the same way when
//    it meets a sharing violation, and with the workers out for good when it runs out of
//    descriptors.
//  - Where the source draws on a descriptor reserve (DescriptorReserve.h): while files of a listing
//    the walk has closed are still to be opened, a stand-in keeps the listing's place; a file
//    counted with the workers out for good has exactly the descriptors the walk alone would have
//    had (its listing's place, if it came from one); and once a place cannot be kept, the workers
//    give way for good.
//
// The mode changes rarely, always under the mutex the threads sleep on; the workers read it
// without the lock before each piece of work and each file.

#include <atomic>
#include <memory>
#include <mutex>

#include "EntrySource.h"
#include "engine/progress/FileFailure.h"

namespace mirrel {

class DescriptorReserve;

class WorkerFallback {
public:
    enum class Mode {
        Sharing,  // workers take files and listings
        Paused,   // the walk's thread counts one file alone; then workers go on
        Alone,    // workers take no more work for the rest of the job
    };
    // Why a worker's count is done again on the walk's thread.
    enum class Retry {
        None,
        TooManyOpen,  // out of descriptors
        Shared,       // a sharing violation
        NoMemory,     // the worker ran out of memory
        GaveWay,      // claimed, but the workers had given way before it was counted
    };
    // How the walk's thread counts a file (again): as it is, with the workers held out while it
    // does, or with them out for the rest of the job.
    enum class Rerun { No, Once, ForGood };

    // `guard`: the mutex the threads sleep on. `reserve`: the source's, or null.
    WorkerFallback(std::mutex& guard, DescriptorReserve* reserve)
        : m_guard(guard), m_reserve(reserve) {}
    WorkerFallback(const WorkerFallback&) = delete;
    WorkerFallback& operator=(const WorkerFallback&) = delete;

    // Any thread.
    bool WorkersTake() const { return m_mode.load(std::memory_order_seq_cst) == Mode::Sharing; }
    bool Alone() const { return m_mode.load(std::memory_order_seq_cst) == Mode::Alone; }

    // A worker's count failed with `cause`: the retry it calls for (None: the failure stands).
    static Retry RetryFor(FileErrorCause cause);
    // A worker's count ended with `retry`; out of descriptors or memory, the workers give way.
    void AfterWorkerCount(Retry retry);

    // Walk's thread: how a file that ended with `retry` is counted here.
    Rerun Before(Retry retry) const;
    // Walk's thread: how a file it counted as it is (Rerun::No) is counted again after `cause`.
    static Rerun After(FileErrorCause cause);
    // Walk's thread: holds the workers out (Rerun::Once or ForGood); LetIn ends a Once.
    void HoldOut(Rerun how);
    void LetIn();

    // Descriptor places, on the walk's thread.
    // Whether the walk holds a listing open that takes a descriptor.
    bool WalkHoldsListing() const;
    // The walk is done with `listing`; `filesInFlight`: files queued before its end are not all
    // counted yet.
    void CloseListing(std::unique_ptr<EntryListing> listing, bool filesInFlight);
    // Around a file counted with the workers out for good: `listed`, the walk held the file's
    // listing when it was queued; `filesLeft`, files are still queued after it.
    void BeforeCountingAlone(bool listed);
    void AfterCountingAlone(bool filesLeft);
    // Every queued file has been handed on and the walk holds no listing.
    void Finish() { KeepPlace(false); }

private:
    void KeepPlace(bool keep);  // a place that cannot be kept sends the workers away
    void Set(Mode mode);

    std::mutex& m_guard;
    std::atomic<Mode> m_mode{Mode::Sharing};
    DescriptorReserve* const m_reserve;
};

}  // namespace mirrel
