#include "LineCounter.h"

#include <cerrno>
#include <optional>
#include <utility>

#include "CountFileLines.h"
#include "NamePattern.h"
#include "SearchPattern.h"
#include "platform/DirectoryListing.h"

namespace mirrel {

bool LineCounter::SetRoot(std::string strRoot) {
    if (strRoot.empty()) return false;
    m_strRoot = std::move(strRoot);
    return true;
}

bool LineCounter::Run(CountProgressReceiver& receiver) {
    m_vecPending.clear();  // keeps its storage for this job
    m_vecPending.push_back(m_strRoot);
    m_nTotal = 0;
    m_failure = {};
    // Owned by this job: whichever way Run is left, the workers are stopped and joined.
    std::optional<CountWorkers> workers;
    if (m_nJobs > 1) workers.emplace(m_nJobs);
    CountWorkers* const pool = workers ? &*workers : nullptr;
    while (!m_vecPending.empty()) {
        const std::string pattern = std::move(m_vecPending.back());
        m_vecPending.pop_back();
        const bool scanned = ScanDirectory(pattern, receiver, pool);
        if (pool) pool->AfterListing();
        if (!scanned) {
            // The files listed before the failure are reported before the job ends.
            if (pool && m_failure.reason != JobFailure::Reason::Stopped &&
                !pool->Finish(receiver, m_nTotal)) {
                return Stop();
            }
            return false;
        }
    }
    if (pool && !pool->Finish(receiver, m_nTotal)) return Stop();
    receiver.OnCountProgress(std::string(kCompleteText), m_nTotal);
    return true;
}

bool LineCounter::ScanDirectory(const std::string& strPattern, CountProgressReceiver& receiver,
                                CountWorkers* workers) {
    ListTarget target;
    if (!SplitPattern(strPattern, target, m_failure)) return false;
    platform::DirectoryListing listing;
    const auto open = [&] {
        return target.kind == ListTarget::Kind::AllEntries ? listing.OpenDirectory(target.path)
                                                           : listing.OpenEntry(target.path);
    };
    if (workers) workers->BeforeListing();
    bool opened = open();
    if (!opened && workers && (listing.Error() == EMFILE || listing.Error() == ENFILE)) {
        // Perhaps only because workers hold files open: once every file before this directory
        // has been counted, it is tried again as the walk alone would have tried it.
        if (!workers->Finish(receiver, m_nTotal)) return Stop();
        opened = open();
    }
    if (!opened) {
        m_failure = {JobFailure::Reason::CannotList, target.path, listing.Error()};
        return false;
    }

    platform::DirectoryEntry entry;
    for (;;) {
        switch (listing.Next(entry)) {
            case platform::DirectoryListing::Step::End: return true;
            case platform::DirectoryListing::Step::Failed:  // entries were lost
                m_failure = {JobFailure::Reason::ListingBroken, target.path, listing.Error()};
                return false;
            case platform::DirectoryListing::Step::Entry: break;
        }
        receiver.OnStillCounting();
        if (receiver.StopRequested()) return Stop();
        switch (entry.kind) {
            case platform::EntryKind::Other: continue;
            case platform::EntryKind::Directory:
                if (!IsExcluded(entry.name)) m_vecPending.push_back(PatternForDirectory(entry.path));
                continue;
            case platform::EntryKind::File: break;
        }
        const Admission admission = Admit(entry.name);
        if (admission == Admission::Undefined) {
            m_failure = {JobFailure::Reason::NoProjectType, entry.path, 0};
            return false;
        }
        if (admission == Admission::NotAdmitted) continue;
        if (workers) {
            const bool listed = target.kind == ListTarget::Kind::AllEntries;
            if (!workers->Add(entry.path, listed, receiver, m_nTotal)) return Stop();
            continue;
        }
        receiver.OnCountProgress(entry.path, m_nTotal);
        if (receiver.StopRequested()) return Stop();
        m_nTotal += CountFileLines(entry.path, receiver);
        if (receiver.StopRequested()) return Stop();
    }
}

bool LineCounter::Stop() {
    m_failure = {JobFailure::Reason::Stopped, {}, 0};
    return false;
}

Admission LineCounter::Admit(std::string_view fileName) const {
    const std::string_view extension = ExtensionOf(fileName);
    if (m_vecExtensions.empty()) return AdmitExtension(m_nProjectType, extension);
    for (const std::string& admitted : m_vecExtensions) {
        if (admitted == extension) return Admission::Admitted;
    }
    return Admission::NotAdmitted;
}

bool LineCounter::IsExcluded(std::string_view directoryName) const {
    for (const std::string& pattern : m_vecExcluded) {
        if (MatchesNamePattern(pattern, directoryName)) return true;
    }
    return false;
}

}  // namespace mirrel
