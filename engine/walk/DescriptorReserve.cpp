#include "DescriptorReserve.h"

#include <mutex>

#include "JobLimits.h"
#include "platform/Descriptors.h"
#include "platform/FolderHandles.h"

namespace mirrel {

void DescriptorReserve::Start() {
    // Every worker (a file or a listing each), the listings held open ahead of the walk, the
    // folders held for their subfolders' opens, the walk's listing, the stand-in and the walk's
    // own file, twice over.
    constexpr int kHeldFolders = static_cast<int>(platform::FolderHandles::kMaxHeld);
    m_short =
        platform::SpareDescriptors() < 2 * (kMaxJobs + kMaxListingsHeldOpen + kHeldFolders + 3);
    m_ranOut.store(false, std::memory_order_relaxed);
    m_listingHeld = false;
}

void DescriptorReserve::Finish() { KeepPlace(false); }

void DescriptorReserve::KeepPlace(bool keep) {
    if (!m_short) return;
    std::unique_lock swap(m_opens);
    if (keep) {
        TakePlace();
    } else {
        m_standIn.Close();
    }
}

void DescriptorReserve::TakePlace() {
    if (!m_standIn.IsOpen() && !m_standIn.OpenDirectory("/")) {
        m_ranOut.store(true, std::memory_order_relaxed);
    }
}

}  // namespace mirrel
