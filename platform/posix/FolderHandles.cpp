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

FolderHandles::~FolderHandles() {
    for (const Held& held : m_held) ::close(held.descriptor);
}

int FolderHandles::OpenInParent(const std::string& directory, int flags) {
    // A full path the system refuses as too long must fail as it would have.
    if (directory.size() >= PATH_MAX) return kNotHeld;
    const std::size_t slash = directory.rfind('/');
    if (slash == std::string::npos || slash + 1 == directory.size()) return kNotHeld;
    const std::string_view parent =
        slash == 0 ? std::string_view("/") : std::string_view(directory).substr(0, slash);
    int parentDescriptor;
    {
        std::lock_guard lock(m_mutex);
        const auto held = std::find_if(m_held.begin(), m_held.end(), [&](const Held& h) {
            return !h.dropped && h.subfolders > 0 && h.path == parent;
        });
        if (held == m_held.end()) return kNotHeld;
        ++held->opening;  // stays open until this open is done
        held->used = ++m_clock;
        parentDescriptor = held->descriptor;
    }
    // Outside the lock: listers on other threads open in other folders meanwhile, and keep theirs.
    // O_NOFOLLOW: a link (ELOOP) is opened by its full path, where the system counts the links
    // on the way; something that is no folder (ENOTDIR) fails there as it would have.
    const int descriptor =
        ::openat(parentDescriptor, directory.c_str() + slash + 1, flags | O_NOFOLLOW);
    const int openError = errno;
    const bool byFullPath = descriptor < 0 && (openError == ELOOP || openError == ENOTDIR);
    {
        std::lock_guard lock(m_mutex);
        const auto held = std::find_if(m_held.begin(), m_held.end(), [&](const Held& h) {
            return h.descriptor == parentDescriptor;
        });
        --held->opening;
        if (!byFullPath && held->subfolders > 0) --held->subfolders;
        if (held->subfolders == 0 || held->dropped) LetGoIfUnused(held);
    }
    if (byFullPath) return kNotHeld;
    errno = openError;
    return descriptor;
}

void FolderHandles::LetGoIfUnused(std::vector<Held>::iterator held) {
    if (held->opening > 0) return;
    ::close(held->descriptor);
    m_held.erase(held);
}

void FolderHandles::Keep(std::string directory, int descriptor, unsigned subfolders) {
    std::lock_guard lock(m_mutex);
    try {
        std::size_t kept = 0;
        auto oldest = m_held.end();
        for (auto held = m_held.begin(); held != m_held.end(); ++held) {
            if (held->dropped) continue;
            ++kept;
            if (oldest == m_held.end() || held->used < oldest->used) oldest = held;
        }
        if (kept >= kMaxHeld) {
            // One with an open under way is closed once that open is done.
            oldest->dropped = true;
            LetGoIfUnused(oldest);
        }
        m_held.push_back({std::move(directory), descriptor, subfolders, ++m_clock});
    } catch (const std::bad_alloc&) {
        ::close(descriptor);  // only a shortcut lost
    }
}

}  // namespace mirrel::platform
