#include "LineCounter.h"

#include <new>
#include <optional>
#include <utility>

#include "DescriptorReserve.h"
#include "FileSystemSource.h"

namespace mirrel {

bool LineCounter::SetRoot(std::string strRoot) {
    if (strRoot.empty()) return false;
    m_strRoot = std::move(strRoot);
    return true;
}

bool LineCounter::Run(CountProgressReceiver& receiver) {
    FileSystemSource source;
    return Run(receiver, source);
}

bool LineCounter::Run(CountProgressReceiver& receiver, EntrySource& source) {
    m_vecPending.clear();  // keeps its storage for this job
    m_vecPending.push_back(m_strRoot);
    m_nTotal = 0;
    m_failure = {};
    if (!m_buffer.Allocate()) throw std::bad_alloc();
    DescriptorReserve* const reserve = source.Descriptors();
    if (reserve) reserve->Start();
    bool complete;
    try {
        complete = Walk(receiver, source);
    } catch (...) {
        if (reserve) reserve->Finish();
        throw;
    }
    if (reserve) reserve->Finish();
    receiver.OnJobEnded({complete, m_nTotal, m_failure});
    return complete;
}

bool LineCounter::Walk(CountProgressReceiver& receiver, EntrySource& source) {
    // Owned by this job: whichever way the walk is left, the workers are stopped and joined.
    std::optional<CountWorkers> workers;
    const CountOptions options{m_bSplit, m_rule.ProjectType(), m_languages.get()};
    if (m_nJobs > 1) workers.emplace(source, m_buffer, options, m_nJobs, &m_rule);
    CountWorkers* const pool = workers ? &*workers : nullptr;
    m_bListingAhead = pool && pool->ListsAhead();
    m_vecPendingListings.assign(m_bListingAhead ? m_vecPending.size() : 0, -1);
    while (!m_vecPending.empty()) {
        std::string pattern = std::move(m_vecPending.back());
        m_vecPending.pop_back();
        bool scanned;
        if (!m_bListingAhead) {
            scanned = ScanDirectory(pattern, receiver, source, pool);
        } else {
            const int listing = m_vecPendingListings.back();
            m_vecPendingListings.pop_back();
            scanned = ScanListed(pattern, listing, receiver, source, *pool);
        }
        if (!scanned) {
            // The files listed before the failure are reported before the job ends.
            if (pool && m_failure.reason != JobFailure::Reason::Stopped &&
                !pool->Finish(receiver, m_nTotal)) {
                return Stop();
            }
            return false;
        }
        if (m_vecSparePatterns.size() < kSparePatterns)
            m_vecSparePatterns.push_back(std::move(pattern));
    }
    if (pool && !pool->Finish(receiver, m_nTotal)) return Stop();
    return true;
}

void LineCounter::PushPending(std::string_view pattern, int listing) {
    if (m_vecSparePatterns.empty()) {
        m_vecPending.emplace_back(pattern);
    } else {
        m_vecPending.push_back(std::move(m_vecSparePatterns.back()));
        m_vecSparePatterns.pop_back();
        m_vecPending.back().assign(pattern);
    }
    if (m_bListingAhead) m_vecPendingListings.push_back(listing);  // the two stay in step
}

bool LineCounter::ScanDirectory(const std::string& strPattern, CountProgressReceiver& receiver,
                                EntrySource& source, CountWorkers* workers, bool mayRetry) {
    ListingFailure failure;
    std::unique_ptr<EntryListing> listing = source.List(strPattern, failure);
    if (!listing && workers && failure.tooManyOpen && mayRetry) {
        // Perhaps only because workers hold files open: once every file before this directory
        // has been counted, it is tried again as the walk alone would have tried it.
        if (!workers->Finish(receiver, m_nTotal)) return Stop();
        failure = {};
        listing = source.List(strPattern, failure);
    }
    if (!listing) {
        if (workers) workers->CloseListing(nullptr);
        m_failure = std::move(failure.failure);
        return false;
    }
    const bool scanned = ScanEntries(*listing, receiver, source, workers);
    if (workers) workers->CloseListing(std::move(listing));
    return scanned;
}

bool LineCounter::ScanEntries(EntryListing& listing, CountProgressReceiver& receiver,
                              EntrySource& source, CountWorkers* workers) {
    Entry entry;
    std::string pattern;  // a subdirectory's, in storage kept from one to the next
    for (;;) {
        switch (listing.Next(entry, m_failure)) {
            case EntryListing::Step::End:
                return true;
            case EntryListing::Step::Failed:
                return false;  // entries were lost
            case EntryListing::Step::Entry:
                break;
        }
        const WalkRule::Role role = m_rule.RoleOf(entry);
        if (role == WalkRule::Role::Directory) source.PatternInto(entry, pattern);
        if (!Follow(role, role == WalkRule::Role::Directory ? pattern : entry.path, -1, receiver,
                    source, workers)) {
            return false;
        }
    }
}

bool LineCounter::Follow(WalkRule::Role role, std::string_view text, int listing,
                         CountProgressReceiver& receiver, EntrySource& source,
                         CountWorkers* workers) {
    receiver.OnStillCounting();
    if (receiver.StopRequested()) return Stop();
    switch (role) {
        case WalkRule::Role::Skip:
            return true;
        case WalkRule::Role::Directory:
            PushPending(text, listing);
            return true;
        case WalkRule::Role::NoProjectType:
            m_failure = {JobFailure::Reason::NoProjectType, std::string(text), 0};
            return false;
        case WalkRule::Role::File:
            break;
    }
    if (workers) return workers->Add(text, receiver, m_nTotal) || Stop();
    m_strPath.assign(text);
    const std::string& path = m_strPath;
    receiver.OnFileReport(path, m_nTotal);
    if (receiver.StopRequested()) return Stop();
    const SilentCount count = CountFileLinesPulsing(
        source, path, m_buffer, {m_bSplit, m_rule.ProjectType(), m_languages.get()}, receiver);
    if (receiver.StopRequested()) return Stop();
    receiver.OnFileCounted({path, count.lines, count.failure ? &*count.failure : nullptr,
                            count.split, count.language});
    m_nTotal += count.lines;
    return !receiver.StopRequested() || Stop();
}

bool LineCounter::ScanListed(const std::string& strPattern, int listing,
                             CountProgressReceiver& receiver, EntrySource& source,
                             CountWorkers& workers) {
    if (listing < 0) listing = workers.ListAhead(strPattern);
    ListNextAhead(workers);
    // Every listing ahead is taken: this one is read here, as it comes.
    if (listing < 0) return ScanDirectory(strPattern, receiver, source, &workers);
    ListedDirectory* const listed = workers.AwaitListing(listing, receiver);
    if (!listed) return Stop();  // a worker may still be listing it; the job's end takes it back
    if (listed->listAgain || (!listed->opened && listed->openFailure.outOfMemory)) {
        // Not listed ahead after all, or a worker lacked the memory the walk alone may have had:
        // the walk lists it anew, and fails where it would have failed alone.
        workers.ReleaseListing(listing);
        return ScanDirectory(strPattern, receiver, source, &workers);
    }
    if (!listed->opened && listed->openFailure.tooManyOpen) {
        // Perhaps only because workers hold files open: tried again once every file before this
        // directory has been counted, as the walk alone would have tried it.
        workers.ReleaseListing(listing);
        if (!workers.Finish(receiver, m_nTotal)) return Stop();
        return ScanDirectory(strPattern, receiver, source, &workers, false);
    }
    if (!listed->opened) {
        m_failure = std::move(listed->openFailure.failure);
        workers.ReleaseListing(listing);
        return false;
    }
    const bool scanned = ScanListedEntries(*listed, receiver, source, workers);
    workers.ReleaseListing(listing);
    return scanned;
}

bool LineCounter::ScanListedEntries(ListedDirectory& listed, CountProgressReceiver& receiver,
                                    EntrySource& source, CountWorkers& workers) {
    for (std::size_t i = 0; i < listed.count; ++i) {
        ListedEntry& entry = listed.entries[i];
        // A subdirectory's listing ahead is the walk's from here on.
        const int listing = std::exchange(entry.listing, -1);
        if (!Follow(entry.role, listed.Text(entry), listing, receiver, source, &workers))
            return false;
    }
    if (listed.brokenOff) {
        m_failure = std::move(listed.breakFailure);
        return false;  // entries were lost
    }
    if (!listed.rest) return true;
    // A large directory: the rest of its entries are read here, as they come.
    const bool scanned = ScanEntries(*listed.rest, receiver, source, &workers);
    workers.CloseListing(std::move(listed.rest));
    return scanned;
}

void LineCounter::ListNextAhead(CountWorkers& workers) {
    // The directories the walk takes next are at the back; those listed ahead by workers have
    // their listings, the others get one while any is free.
    constexpr std::size_t kNext = 4;
    const std::size_t size = m_vecPendingListings.size();
    for (std::size_t i = size; i > 0 && size - i < kNext; --i) {
        int& listing = m_vecPendingListings[i - 1];
        if (listing < 0 && (listing = workers.ListAhead(m_vecPending[i - 1])) < 0) return;
    }
}

bool LineCounter::Stop() {
    m_failure = {JobFailure::Reason::Stopped, {}, 0};
    return false;
}

}  // namespace mirrel
