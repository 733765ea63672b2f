#include "platform/FolderHandles.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <new>
#include <string_view>
#include <utility>

namespace mirrel::platform {

FolderHandles::~FolderHandles() = default;  // each descriptor closes with its last holder

int FolderHandles::OpenInParent(const std::string& directory, int flags) {
    // A full path the system refuses as too long must fail as it would have.
    if (directory.size() >= PATH_MAX) return kNotHeld;
    const std::size_t slash = directory.rfind('/');
    if (slash == std::string::npos || slash + 1 == directory.size()) return kNotHeld;
    const std::string_view parent =
        slash == 0 ? std::string_view("/") : std::string_view(directory).substr(0, slash);
    Descriptor parentDescriptor;
    {
        std::lock_guard lock(m_mutex);
        const auto held = std::find_if(m_held.begin(), m_held.end(),
                                       [&](const Held& h) { return h.path == parent; });
        if (held == m_held.end()) return kNotHeld;
        parentDescriptor = held->descriptor;  // open until this open is done
        held->used = ++m_clock;
        if (--held->subfolders == 0) m_held.erase(held);
    }
    // Outside the lock: listers on other threads open in other folders meanwhile, and keep theirs.
    // O_NOFOLLOW: a link (ELOOP) is opened by its full path, where the system counts the links
    // on the way; something that is no folder (ENOTDIR) fails there as it would have.
    const int descriptor =
        ::openat(*parentDescriptor, directory.c_str() + slash + 1, flags | O_NOFOLLOW);
    if (descriptor < 0 && (errno == ELOOP || errno == ENOTDIR)) {
        // Not one of the subfolders counted: it leaves their count as it was (rare, a link).
        std::lock_guard lock(m_mutex);
        const auto held = std::find_if(m_held.begin(), m_held.end(), [&](const Held& h) {
            return h.descriptor == parentDescriptor;
        });
        try {
            if (held != m_held.end()) {
                ++held->subfolders;
            } else if (m_held.size() < kMaxHeld) {
                m_held.push_back({std::string(parent), parentDescriptor, 1, ++m_clock});
            }
        } catch (const std::bad_alloc&) {
            // only a shortcut lost
        }
        return kNotHeld;
    }
    return descriptor;
}

void FolderHandles::Keep(std::string directory, int descriptor, unsigned subfolders) {
    const int* const owned = new (std::nothrow) int(descriptor);
    if (owned == nullptr) {
        ::close(descriptor);  // only a shortcut lost
        return;
    }
    std::lock_guard lock(m_mutex);
    try {
        // Should this throw, the descriptor is closed before it does.
        Descriptor held(owned, [](const int* d) {
            ::close(*d);
            delete d;
        });
        if (m_held.size() >= kMaxHeld) {
            // One with an open under way is closed once that open is done.
            m_held.erase(
                std::min_element(m_held.begin(), m_held.end(),
                                 [](const Held& a, const Held& b) { return a.used < b.used; }));
        }
        m_held.push_back({std::move(directory), std::move(held), subfolders, ++m_clock});
    } catch (const std::bad_alloc&) {
        // only a shortcut lost
    }
}

}  // namespace mirrel::platform
