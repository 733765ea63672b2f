#pragma once
// Directories listed ahead of the walk, on worker threads. The walk takes each directory's entries
// in its own order (ListedDirectory), so that a listing read ahead shows exactly what the walk
// would have read itself; only when the directory is read changes. A fixed pool of listings bounds
// how far ahead the listers run and the memory they hold.
//
// Listers take the most recently queued directory first. A directory's subdirectories are queued
// as soon as it is listed, the last one on top, so the listers go through the tree in the walk's
// own depth-first order, a little ahead of it.

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "EntrySource.h"
#include "JobLimits.h"
#include "WalkRule.h"
#include "engine/progress/JobFailure.h"
#include "platform/BriefSpinMutex.h"

namespace mirrel {

// One entry the walk follows, as the listing gave it.
struct ListedEntry {
    std::size_t textAt = 0;  // where its text stands in ListedDirectory::texts
    std::size_t textLength = 0;
    WalkRule::Role role = WalkRule::Role::Skip;
    int listing = -1;  // a subdirectory's listing ahead, when one was started
};

struct ListedDirectory {
    std::string pattern;
    std::vector<ListedEntry> entries;  // the first `count` hold this listing's entries
    // The entries' texts (a file's path, or the pattern that lists a subdirectory) one after
    // another: one string for the listing, not one for each entry, which every new listing would
    // make and the job's end free again on the walk's thread.
    std::string texts;
    std::size_t count = 0;
    std::size_t counted = 0;  // entries counted in the ones held (ListingsAhead's budget)
    bool opened = false;      // false: List failed, with openFailure
    ListingFailure openFailure;
    bool brokenOff = false;  // the listing broke off after `count` entries
    JobFailure breakFailure;
    std::unique_ptr<EntryListing> rest;  // entries beyond the first kEntriesPerListing, unread
    bool holdsOpen = false;              // `rest` was kept (counted in the held-open listings)
    bool listAgain = false;              // not listed ahead after all (memory, or too large)

    std::string_view Text(const ListedEntry& entry) const {
        return std::string_view(texts).substr(entry.textAt, entry.textLength);
    }
};

class ListingsAhead {
public:
    // Listings ahead at most, and entries each holds: a few megabytes at most. The rest of a
    // larger directory stays in its open listing for the walk to read on, for no more directories
    // at once than the descriptor reserve allows for; beyond those the walk lists it anew.
    static constexpr int kListings = kMaxListingsAhead;
    static constexpr std::size_t kEntriesPerListing = 256;
    // Entries held by the listings ahead at once, at most, and by a free listing for its next use:
    // no more memory than 128 full listings, however many small ones there are.
    static constexpr std::size_t kEntriesHeld = 128 * kEntriesPerListing;
    static constexpr std::size_t kEntriesKeptFree = 16;

    ListingsAhead(EntrySource& source, const WalkRule& rule);
    ListingsAhead(const ListingsAhead&) = delete;
    ListingsAhead& operator=(const ListingsAhead&) = delete;

    // Walk's thread: queues `pattern` to be listed ahead; -1 when every listing is taken.
    int Queue(std::string_view pattern);
    // Walk's thread: takes a queued listing before any lister does, to list it itself.
    bool ClaimQueued(int listing);
    bool IsReady(int listing) const {
        return m_states[static_cast<std::size_t>(listing)].load(std::memory_order_acquire) ==
               State::Ready;
    }
    bool IsQueued(int listing) const {
        return m_states[static_cast<std::size_t>(listing)].load(std::memory_order_acquire) ==
               State::Queued;
    }
    ListedDirectory& Listed(int listing) { return *m_listings[static_cast<std::size_t>(listing)]; }
    // Walk's thread: the walk is done with a ready listing.
    void Release(int listing);

    // Any thread: takes the listing queued last; -1 when none is queued.
    int TakeQueued();
    bool AnyQueued() const { return m_queued.load(std::memory_order_seq_cst) > 0; }
    // Lists a taken listing and queues its subdirectories; true when it queued any. A listing
    // that `abandon` interrupts is left half-done: the job is ending and nobody reads it.
    bool List(int listing, const std::atomic<bool>& abandon);

private:
    enum class State { Free, Queued, Listing, Ready };
    int Allocate(std::string_view pattern);  // with m_mutex held
    bool CanAllocate() const { return !m_free.empty() && m_entriesHeld < kEntriesHeld; }
    void ForgetRest(ListedDirectory& listed);

    EntrySource& m_source;
    const WalkRule& m_rule;
    // Made as they are first used: a small tree needs few, and a job's start and end then set up
    // and take down only those (a tenth of a small job's time on the walk's thread).
    std::unique_ptr<std::unique_ptr<ListedDirectory>[]> m_listings;
    std::unique_ptr<std::atomic<State>[]> m_states;
    BriefSpinMutex m_mutex;          // the free list and the queue
    std::vector<int> m_free;         // listings not in use
    std::vector<int> m_toList;       // queued listings, the next one at the back
    std::atomic<int> m_queued{0};    // m_toList's size, read without the lock
    std::atomic<int> m_heldOpen{0};  // listings with a `rest`
    std::size_t m_entriesHeld = 0;   // entries of the listings not free (under m_mutex)
};

}  // namespace mirrel
