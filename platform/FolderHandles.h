#pragma once
// Folders kept open after they were listed, so that their subfolders can be opened relative to
// them: the system then looks up one name instead of every part of a long path again. Only a
// subfolder that is no link is opened that way (a link is followed by its full path, so that a
// loop of links fails where it always did), and only while its full path is one the system would
// take. A folder is let go once each of its subfolders has been opened, or when a newer one needs
// its place. Listings on any thread share one set (DirectoryListing::OpenDirectory); where the
// system has no such opens (Windows) nothing is kept.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BriefSpinMutex.h"

namespace mirrel::platform {

class FolderHandles {
public:
    // Folders held at most: a depth-first walk needs the ones above the folder it lists.
    static constexpr std::size_t kMaxHeld = 16;

    FolderHandles() = default;
    ~FolderHandles();  // lets go of every folder still held
    FolderHandles(const FolderHandles&) = delete;
    FolderHandles& operator=(const FolderHandles&) = delete;

private:
    friend class DirectoryListing;
    static constexpr int kNotHeld = -2;

    // Opens `directory` (absolute) relative to its parent if the parent is held: the descriptor,
    // or -1 with errno set as opening it by its full path would have. kNotHeld when it must be
    // opened by its full path (no parent held, a link, a path too long).
    int OpenInParent(const std::string& directory, int flags);
    // Holds `directory`'s descriptor, which lists `subfolders` folders that are no links; it is
    // closed here once they have been opened or when its place is needed.
    void Keep(std::string directory, int descriptor, unsigned subfolders);

    // A held folder's descriptor, closed when the last of the folder's list and the opens under
    // way in it lets go: an open runs outside the lock, and the folder may be let go meanwhile.
    using Descriptor = std::shared_ptr<const int>;
    struct Held {
        std::string path;
        Descriptor descriptor;
        unsigned subfolders = 0;  // not opened yet
        std::uint64_t used = 0;   // when it was kept or last opened in
    };
    BriefSpinMutex m_mutex;  // the folders held; the opens in them run outside it
    std::vector<Held> m_held;
    std::uint64_t m_clock = 0;
};

}  // namespace mirrel::platform
