/*
 * Fills the ring's next slot on the walk's thread, and lets any thread claim runs of queued files
 * with a compare-and-swap on the claimed count.
 */
#include "OrderedWindow.h"

#include <algorithm>

namespace mirrel {

void OrderedWindow::Push(std::string_view path, bool listed) {
    const std::uint64_t queued = Queued();  // only this thread adds
    QueuedFile& file = At(queued);
    file.path.assign(path);
    file.done.store(false, std::memory_order_relaxed);
    file.reported = false;
    file.retry = WorkerFallback::Retry::None;
    file.listed = listed;
    file.lines = 0;
    file.split = {};
    file.language = {};
    file.failure.reset();
    file.exception = nullptr;
    // The count is published only after the slot is reset, so a worker that sees the new count
    // also sees the filled slot.
    m_queued.store(queued + 1, std::memory_order_seq_cst);
}

bool OrderedWindow::ClaimRun(std::uint64_t& first, std::uint64_t& run) {
    first = Claimed();
    for (;;) {
        const std::uint64_t queued = QueuedNow();
        if (first >= queued) return false;
        // For example, 3 waiting gives (3+1)/2 = 2, 1 waiting gives 1, and 10 waiting gives min(4,
        // 5) = 4.
        run = std::min<std::uint64_t>(kRun, (queued - first + 1) / 2);
        // On failure, `first` is reloaded with the current claimed count and the run is worked out
        // again.
        if (m_claimed.compare_exchange_weak(first, first + run, std::memory_order_seq_cst))
            return true;
    }
}

}  // namespace mirrel
