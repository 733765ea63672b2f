/*
 * Runs one count job over a directory tree. Run puts the root on the m_vecPending stack, brackets
 * Walk with JobBoundary(true) and JobBoundary(false), even when Walk throws, and then sends
 * OnJobEnded. Walk pops patterns from the back of the stack. ScanDirectory lists each pattern, and
 * ScanEntries pushes subdirectory patterns and handles files. With m_nJobs above 1, files are
 * queued on CountWorkers; otherwise they are reported and counted on this thread. Stop records
 * that the receiver asked to stop, and m_failure holds why a walk ended early.
 */
#include "LineCounter.h"

#include <new>
#include <optional>
#include <utility>

#include "FileSystemSource.h"
#include "NamePattern.h"

namespace mirrel {

// An empty root is refused and the stored root stays as it was.
bool LineCounter::SetRoot(std::string strRoot) {
    if (strRoot.empty()) return false;
    m_strRoot = std::move(strRoot);
    return true;
}

// Counts the real file system through a FileSystemSource that lives only for this one job.
bool LineCounter::Run(CountProgressReceiver& receiver) {
    FileSystemSource source;
    return Run(receiver, source);
}

bool LineCounter::Run(CountProgressReceiver& receiver, EntrySource& source) {
    m_vecPending.clear();  // keeps its storage for this job
    m_vecPending.push_back(m_strRoot);
    m_nTotal = 0;
    m_failure = {};
    // A buffer that cannot be had throws before JobBoundary(true), so no boundary is left open.
    if (!m_buffer.Allocate()) throw std::bad_alloc();
    source.JobBoundary(true);
    bool complete;
    try {
        complete = Walk(receiver, source);
    } catch (...) {
        // Closes the boundary on the throwing path too, so each JobBoundary(true) is matched once
        // before the exception goes on unchanged.
        source.JobBoundary(false);
        throw;
    }
    source.JobBoundary(false);
    receiver.OnJobEnded({complete, m_nTotal, m_failure});
    return complete;
}

bool LineCounter::Walk(CountProgressReceiver& receiver, EntrySource& source) {
    // Owned by this job: whichever way the walk is left, the workers are stopped and joined.
    std::optional<CountWorkers> workers;
    const CountOptions options{m_bSplit, m_nProjectType};
    // With one job or fewer no workers start: pool stays null and ScanEntries counts each file
    // inline. The optional's destructor joins any workers on every exit.
    if (m_nJobs > 1) workers.emplace(source, m_buffer, options, m_nJobs);
    CountWorkers* const pool = workers ? &*workers : nullptr;
    // Taking patterns from the back makes the walk depth-first. If the root lists A then B, B and
    // its whole subtree are listed before A.
    while (!m_vecPending.empty()) {
        const std::string pattern = std::move(m_vecPending.back());
        m_vecPending.pop_back();
        if (!ScanDirectory(pattern, receiver, source, pool)) {
            // The files listed before the failure are reported before the job ends.
            if (pool && m_failure.reason != JobFailure::Reason::Stopped &&
                !pool->Finish(receiver, m_nTotal)) {
                return Stop();
            }
            return false;
        }
    }
    if (pool && !pool->Finish(receiver, m_nTotal)) return Stop();
    return true;
}

bool LineCounter::ScanDirectory(const std::string& strPattern, CountProgressReceiver& receiver,
                                EntrySource& source, CountWorkers* workers) {
    // Marks the listing as held before List opens it, so queued files read meanwhile see the
    // walk's listing state.
    if (workers) workers->BeforeListing();
    ListingFailure failure;
    std::unique_ptr<EntryListing> listing = source.List(strPattern, failure);
    // Retried only with workers and only once: Finish first hands on every queued file and lets go
    // of kept places. A second failure falls through to the failure path.
    if (!listing && workers && failure.tooManyOpen) {
        // Perhaps only because workers hold files open: once every file before this directory
        // has been counted, it is tried again as the walk alone would have tried it.
        if (!workers->Finish(receiver, m_nTotal)) return Stop();
        workers->BeforeListing();
        failure = {};
        listing = source.List(strPattern, failure);
    }
    if (!listing) {
        // Called even with no listing, so the walk-listing flag is cleared before the job fails.
        if (workers) workers->CloseListing(nullptr);
        m_failure = std::move(failure.failure);
        return false;
    }
    const bool scanned = ScanEntries(*listing, listing->HoldsPlace(), receiver, source, workers);
    if (workers) {
        // Closing through the workers lets the source keep the listing's place while files read
        // ahead of it are still queued.
        workers->CloseListing(std::move(listing));
    } else {
        source.Close(std::move(listing), false);
    }
    return scanned;
}

bool LineCounter::ScanEntries(EntryListing& listing, bool listed, CountProgressReceiver& receiver,
                              EntrySource& source, CountWorkers* workers) {
    Entry entry;
    for (;;) {
        switch (listing.Next(entry, m_failure)) {
            case EntryListing::Step::End:
                return true;
            case EntryListing::Step::Failed:
                return false;  // entries were lost
            case EntryListing::Step::Entry:
                break;
        }
        // Pulses for every entry, skipped ones included, so a long listing of unadmitted names can
        // still be stopped.
        receiver.OnStillCounting();
        if (receiver.StopRequested()) return Stop();
        switch (entry.kind) {
            case EntryKind::Other:
                continue;
            case EntryKind::Directory:
                // Excluded names are never listed. Other subdirectories wait on the stack until
                // this listing is finished.
                if (!IsExcluded(entry.name)) m_vecPending.push_back(source.PatternFor(entry));
                continue;
            case EntryKind::File:
                break;
        }
        // Undefined can come only from AdmitExtension, so a type below 1 fails the job only when
        // no explicit extension list is set.
        const Admission admission = Admit(entry.name);
        if (admission == Admission::Undefined) {
            m_failure = {JobFailure::Reason::NoProjectType, entry.path, 0};
            return false;
        }
        if (admission == Admission::NotAdmitted) continue;
        if (workers) {
            if (!workers->Add(entry.path, listed, receiver, m_nTotal)) return Stop();
            continue;
        }
        // The inline path keeps the worker order: the report with the total before this file, then
        // the count, then the counted result, then the new total.
        receiver.OnFileReport(entry.path, m_nTotal);
        if (receiver.StopRequested()) return Stop();
        const SilentCount count = CountFileLinesPulsing(source, entry.path, m_buffer,
                                                        {m_bSplit, m_nProjectType}, receiver);
        // A stop during the read leaves the file without a counted report.
        if (receiver.StopRequested()) return Stop();
        receiver.OnFileCounted(
            {entry.path, count.lines, count.failure ? &*count.failure : nullptr, count.split});
        m_nTotal += count.lines;
        if (receiver.StopRequested()) return Stop();
    }
}
// Returns false so each caller can end with return Stop().
bool LineCounter::Stop() {
    m_failure = {JobFailure::Reason::Stopped, {}, 0};
    return false;
}

Admission LineCounter::Admit(std::string_view fileName) const {
    const std::string_view extension = ExtensionOf(fileName);
    // An explicit extension list replaces the project type. Comparison is exact and
    // case-sensitive, so "main.CPP" against {"cpp"} is not admitted.
    if (m_vecExtensions.empty()) return AdmitExtension(m_nProjectType, extension);
    for (const std::string& admitted : m_vecExtensions) {
        if (admitted == extension) return Admission::Admitted;
    }
    return Admission::NotAdmitted;
}

bool LineCounter::IsExcluded(std::string_view directoryName) const {
    // The first pattern that matches the directory name excludes it.
    for (const std::string& pattern : m_vecExcluded) {
        if (MatchesNamePattern(pattern, directoryName)) return true;
    }
    return false;
}

}  // namespace mirrel
