#include "LineCounter.h"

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
    while (!m_vecPending.empty()) {
        const std::string pattern = std::move(m_vecPending.back());
        m_vecPending.pop_back();
        if (!ScanDirectory(pattern, receiver)) return false;
    }
    receiver.OnCountProgress(std::string(kCompleteText), m_nTotal);
    return true;
}

bool LineCounter::ScanDirectory(const std::string& strPattern, CountProgressReceiver& receiver) {
    ListTarget target;
    if (!SplitPattern(strPattern, target, m_failure)) return false;
    platform::DirectoryListing listing;
    const bool opened = target.kind == ListTarget::Kind::AllEntries ? listing.OpenDirectory(target.path)
                                                                    : listing.OpenEntry(target.path);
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
