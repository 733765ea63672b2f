#pragma once
// The files queued for the workers, in walk order, with what counting each one gave: a ring of
// slots that the walk's thread fills at one end and hands on, oldest first, at the other, so that
// the receiver hears of every file in the order the walk met it, whoever counted it and however
// long it took.
//
// Only the walk's thread queues and hands on. Workers claim runs of files with one
// compare-and-swap on the claimed count and mark each file done; a slot is filled again only after
// its file has been handed on, so no worker looks at it meanwhile.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "WorkerFallback.h"
#include "engine/languages/FileLanguage.h"
#include "engine/lines/LineSplit.h"
#include "engine/progress/FileFailure.h"

namespace mirrel {

struct QueuedFile {
    std::string path;
    std::atomic<bool> done{false};  // set by whoever counted it, last
    bool reported = false;          // the walk's thread has sent the file's report
    bool listed = false;            // the walk held the file's listing open when it was queued
    WorkerFallback::Retry retry = WorkerFallback::Retry::None;
    std::int64_t lines = 0;
    LineSplit split;
    FileLanguage language;
    std::optional<FileFailure> failure;
    std::exception_ptr exception;  // what the count threw, thrown again on the walk's thread
};

class OrderedWindow {
public:
    // Files queued ahead of the oldest one not handed on: enough to keep every worker busy
    // through a run of small files, a few kilobytes of paths at most.
    static constexpr std::size_t kSize = 256;
    // Files a worker claims at once, at most: fewer claims to contend for, while a short queue is
    // still shared out.
    static constexpr std::uint64_t kRun = 4;

    OrderedWindow() : m_files(new QueuedFile[kSize]) {}
    OrderedWindow(const OrderedWindow&) = delete;
    OrderedWindow& operator=(const OrderedWindow&) = delete;

    QueuedFile& At(std::uint64_t number) { return m_files[number % kSize]; }

    // Walk's thread.
    std::uint64_t Oldest() const { return m_oldest; }  // the oldest file not handed on
    std::uint64_t Queued() const { return m_queued.load(std::memory_order_relaxed); }
    bool Full() const { return Queued() - m_oldest == kSize; }
    bool Empty() const { return Queued() == m_oldest; }
    // Queues a file after the last one (the window is not full), its path copied into the slot's
    // storage.
    void Push(std::string_view path, bool listed);
    // The oldest file is handed on.
    void Pop() { ++m_oldest; }
    // Claims the oldest file for the walk's thread itself, if nobody has claimed it yet.
    bool ClaimOldest() {
        std::uint64_t oldest = m_oldest;
        return m_claimed.compare_exchange_strong(oldest, m_oldest + 1, std::memory_order_seq_cst);
    }

    // Any thread.
    std::uint64_t Claimed() const { return m_claimed.load(std::memory_order_seq_cst); }
    std::uint64_t QueuedNow() const { return m_queued.load(std::memory_order_seq_cst); }
    bool AnyUnclaimed() const { return Claimed() < QueuedNow(); }
    // Claims a run of files, up to kRun and half of what is waiting so that the others get their
    // share of a short queue: files `first` to `first + run`. False when none is left.
    bool ClaimRun(std::uint64_t& first, std::uint64_t& run);

private:
    std::unique_ptr<QueuedFile[]> m_files;  // file number n lives in m_files[n % kSize]
    std::uint64_t m_oldest = 0;
    std::atomic<std::uint64_t> m_queued{0};   // files queued so far
    std::atomic<std::uint64_t> m_claimed{0};  // files a worker (or the walk's thread) has taken
};

}  // namespace mirrel
