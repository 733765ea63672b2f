#include "ListingsAhead.h"

#include <algorithm>
#include <new>
#include <utility>

namespace mirrel {
namespace {

// A lister's entry, kept from one listing to the next: its name and path keep their storage; and
// the same for a subdirectory's pattern.
thread_local Entry t_entry;
thread_local std::string t_pattern;

// Text a free listing keeps for the next one: the paths of about kEntriesKeptFree entries.
constexpr std::size_t kTextKeptFree = ListingsAhead::kEntriesKeptFree * 128;

}  // namespace

ListingsAhead::ListingsAhead(EntrySource& source, const WalkRule& rule)
    : m_source(source),
      m_rule(rule),
      m_listings(new std::unique_ptr<ListedDirectory>[kListings]),
      m_states(new std::atomic<State>[kListings]) {
    m_free.reserve(kListings);
    m_toList.reserve(kListings);
    for (int i = kListings - 1; i >= 0; --i) {
        m_states[static_cast<std::size_t>(i)].store(State::Free, std::memory_order_relaxed);
        m_free.push_back(i);
    }
}

int ListingsAhead::Allocate(std::string_view pattern) {
    if (!CanAllocate()) return -1;
    const int listing = m_free.back();
    std::unique_ptr<ListedDirectory>& listed = m_listings[static_cast<std::size_t>(listing)];
    // Without the memory for one more, the walk lists the directory itself, as when all are taken.
    if (!listed && !(listed = std::unique_ptr<ListedDirectory>(new (std::nothrow) ListedDirectory)))
        return -1;
    m_free.pop_back();
    listed->pattern.assign(pattern);
    m_states[static_cast<std::size_t>(listing)].store(State::Queued, std::memory_order_release);
    m_toList.push_back(listing);
    m_queued.store(static_cast<int>(m_toList.size()), std::memory_order_seq_cst);
    return listing;
}

int ListingsAhead::Queue(std::string_view pattern) {
    std::lock_guard lock(m_mutex);
    return Allocate(pattern);
}

bool ListingsAhead::ClaimQueued(int listing) {
    std::lock_guard lock(m_mutex);
    auto& state = m_states[static_cast<std::size_t>(listing)];
    if (state.load(std::memory_order_relaxed) != State::Queued) return false;
    state.store(State::Listing, std::memory_order_relaxed);
    // Mostly at the top: the walk claims what the listers have not reached yet.
    const auto at = std::find(m_toList.rbegin(), m_toList.rend(), listing);
    m_toList.erase(std::next(at).base());
    m_queued.store(static_cast<int>(m_toList.size()), std::memory_order_seq_cst);
    return true;
}

void ListingsAhead::Release(int listing) {
    ListedDirectory& listed = Listed(listing);
    ForgetRest(listed);  // the walk read it, or gave up on the job
    // A large listing's storage is not kept for a small one: a thousand of them would hold it all.
    if (listed.entries.capacity() > kEntriesKeptFree)
        std::vector<ListedEntry>().swap(listed.entries);
    if (listed.texts.capacity() > kTextKeptFree) std::string().swap(listed.texts);
    std::lock_guard lock(m_mutex);
    m_entriesHeld -= std::exchange(listed.counted, 0);
    m_states[static_cast<std::size_t>(listing)].store(State::Free, std::memory_order_relaxed);
    m_free.push_back(listing);
}

void ListingsAhead::ForgetRest(ListedDirectory& listed) {
    listed.rest.reset();
    if (listed.holdsOpen) m_heldOpen.fetch_sub(1, std::memory_order_relaxed);
    listed.holdsOpen = false;
}

int ListingsAhead::TakeQueued() {
    std::lock_guard lock(m_mutex);
    if (m_toList.empty()) return -1;
    const int listing = m_toList.back();
    m_toList.pop_back();
    m_queued.store(static_cast<int>(m_toList.size()), std::memory_order_seq_cst);
    m_states[static_cast<std::size_t>(listing)].store(State::Listing, std::memory_order_relaxed);
    return listing;
}

bool ListingsAhead::List(int listing, const std::atomic<bool>& abandon) {
    ListedDirectory& listed = Listed(listing);
    listed.count = 0;
    listed.texts.clear();
    listed.opened = listed.brokenOff = listed.listAgain = false;
    listed.openFailure = {};
    listed.breakFailure = {};
    bool queuedAny = false;
    try {
        std::unique_ptr<EntryListing> entries = m_source.List(listed.pattern, listed.openFailure);
        listed.opened = entries != nullptr;
        Entry& entry = t_entry;
        while (entries && !abandon.load(std::memory_order_relaxed)) {
            const EntryListing::Step step = entries->Next(entry, listed.breakFailure);
            if (step == EntryListing::Step::End) break;
            if (step == EntryListing::Step::Failed) {
                listed.brokenOff = true;
                break;
            }
            const WalkRule::Role role = m_rule.RoleOf(entry);
            if (role == WalkRule::Role::Skip) continue;
            if (listed.count == listed.entries.size()) listed.entries.emplace_back();
            ListedEntry& kept = listed.entries[listed.count++];
            kept.textAt = listed.texts.size();
            if (role == WalkRule::Role::Directory) {
                m_source.PatternInto(entry, t_pattern);
                listed.texts.append(t_pattern);
            } else {
                listed.texts.append(entry.path);
            }
            kept.textLength = listed.texts.size() - kept.textAt;
            kept.role = role;
            kept.listing = -1;
            if (listed.count == kEntriesPerListing) {
                if (m_heldOpen.fetch_add(1, std::memory_order_relaxed) < kMaxListingsHeldOpen) {
                    listed.rest = std::move(entries);
                    listed.holdsOpen = true;
                } else {
                    m_heldOpen.fetch_sub(1, std::memory_order_relaxed);
                    listed.listAgain = true;
                }
                break;
            }
        }
        entries.reset();
        if (listed.listAgain) {
            listed.count = 0;
            m_states[static_cast<std::size_t>(listing)].store(State::Ready,
                                                              std::memory_order_seq_cst);
            return false;
        }
        // Subdirectories are walked from the last listed to the first: listings are started for
        // as many as there are free, in that order, and the last one is listed first.
        std::lock_guard lock(m_mutex);
        const std::size_t firstQueued = m_toList.size();
        m_entriesHeld += listed.count;
        listed.counted = listed.count;
        for (std::size_t i = listed.count; i-- > 0 && CanAllocate();) {
            ListedEntry& kept = listed.entries[i];
            if (kept.role == WalkRule::Role::Directory) kept.listing = Allocate(listed.Text(kept));
        }
        std::reverse(m_toList.begin() + static_cast<std::ptrdiff_t>(firstQueued), m_toList.end());
        queuedAny = m_toList.size() > firstQueued;
    } catch (const std::bad_alloc&) {
        // The walk lists it again as it would have without workers, and fails as it would.
        ForgetRest(listed);
        listed.listAgain = true;
    }
    m_states[static_cast<std::size_t>(listing)].store(State::Ready, std::memory_order_seq_cst);
    return queuedAny;
}

}  // namespace mirrel
