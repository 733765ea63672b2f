#include "LineCounter.h"

#include <utility>

#include "CountFileLines.h"
#include "ProjectTypes.h"
#include "platform/DirectoryListing.h"
#include "platform/Paths.h"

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
    while (!m_vecPending.empty()) {
        const std::string pattern = std::move(m_vecPending.back());
        m_vecPending.pop_back();
        if (!ScanDirectory(pattern, receiver)) return false;
    }
    receiver.OnCountProgress(std::string(kCompleteText), m_nTotal);
    return true;
}

bool LineCounter::ScanDirectory(const std::string& strPattern, CountProgressReceiver& receiver) {
    if (strPattern.empty()) return false;
    platform::DirectoryListing listing;
    if (!listing.Open(strPattern)) return false;

    platform::DirectoryEntry entry;
    for (;;) {
        switch (listing.Next(entry)) {
            case platform::DirectoryListing::Step::End: return true;
            case platform::DirectoryListing::Step::Failed: return false;  // entries were lost
            case platform::DirectoryListing::Step::Entry: break;
        }
        receiver.OnStillCounting();
        switch (entry.kind) {
            case platform::EntryKind::Other: continue;
            case platform::EntryKind::Directory:
                m_vecPending.push_back(entry.path + std::string(platform::kAllEntries));
                continue;
            case platform::EntryKind::File: break;
        }
        const Admission admission = AdmitExtension(m_nProjectType, ExtensionOf(entry.name));
        if (admission == Admission::Undefined) return false;
        if (admission == Admission::NotAdmitted) continue;
        receiver.OnCountProgress(entry.path, m_nTotal);
        m_nTotal += CountFileLines(entry.path, &receiver);
    }
}

}  // namespace mirrel
