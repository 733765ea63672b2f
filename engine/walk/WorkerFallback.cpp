#include "WorkerFallback.h"

#include <utility>

#include "DescriptorReserve.h"

namespace mirrel {

WorkerFallback::Retry WorkerFallback::RetryFor(FileErrorCause cause) {
    switch (cause) {
        case FileErrorCause::tooManyOpenFiles:
            return Retry::TooManyOpen;
        case FileErrorCause::sharingViolation:
            return Retry::Shared;
        default:
            return Retry::None;
    }
}

void WorkerFallback::AfterWorkerCount(Retry retry) {
    // The files held open by the workers, or the memory they hold, may be what the walk alone
    // would not have met: from here on the walk's thread counts every file itself.
    if (retry == Retry::TooManyOpen || retry == Retry::NoMemory) Set(Mode::Alone);
}

WorkerFallback::Rerun WorkerFallback::Before(Retry retry) const {
    if (Alone()) return Rerun::ForGood;
    switch (retry) {
        case Retry::None:
            return Rerun::No;
        case Retry::Shared:
            return Rerun::Once;
        case Retry::TooManyOpen:
        case Retry::NoMemory:
        case Retry::GaveWay:
            break;
    }
    return Rerun::ForGood;
}

WorkerFallback::Rerun WorkerFallback::After(FileErrorCause cause) {
    // Perhaps a worker holds the same file under another name (a hard or symbolic link) and the
    // system locks it, or the workers hold the descriptors: tried again as the walk alone would
    // have tried it.
    if (cause == FileErrorCause::sharingViolation) return Rerun::Once;
    if (cause == FileErrorCause::tooManyOpenFiles) return Rerun::ForGood;
    return Rerun::No;
}

void WorkerFallback::HoldOut(Rerun how) {
    if (how == Rerun::ForGood) {
        Set(Mode::Alone);
        return;
    }
    std::lock_guard lock(m_guard);
    if (m_mode.load(std::memory_order_relaxed) == Mode::Sharing)
        m_mode.store(Mode::Paused, std::memory_order_seq_cst);
}

void WorkerFallback::LetIn() {
    std::lock_guard lock(m_guard);
    if (m_mode.load(std::memory_order_relaxed) == Mode::Paused)
        m_mode.store(Mode::Sharing, std::memory_order_seq_cst);
}

void WorkerFallback::Set(Mode mode) {
    std::lock_guard lock(m_guard);
    m_mode.store(mode, std::memory_order_seq_cst);
}

bool WorkerFallback::WalkHoldsListing() const { return m_reserve && m_reserve->ListingHeld(); }

void WorkerFallback::CloseListing(std::unique_ptr<EntryListing> listing, bool filesInFlight) {
    if (!m_reserve) return;  // closed here
    // Files read ahead of the listing's end may still be opened: its place stays taken.
    m_reserve->CloseListing([&listing] { listing.reset(); }, filesInFlight);
    if (m_reserve->RanOut()) Set(Mode::Alone);
}

void WorkerFallback::BeforeCountingAlone(bool listed) {
    // The walk alone would have had exactly the file's listing open and nothing else.
    KeepPlace(listed && !WalkHoldsListing());
}

void WorkerFallback::AfterCountingAlone(bool filesLeft) {
    KeepPlace(!WalkHoldsListing() && filesLeft);
}

void WorkerFallback::KeepPlace(bool keep) {
    if (!m_reserve) return;
    m_reserve->KeepPlace(keep);
    if (m_reserve->RanOut()) Set(Mode::Alone);
}

}  // namespace mirrel
