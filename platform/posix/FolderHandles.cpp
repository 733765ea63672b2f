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
    std::lock_guard lock(m_mutex);
    const auto held =
        std::find_if(m_held.begin(), m_held.end(), [&](const Held& h) { return h.path == parent; });
    if (held == m_held.end()) return kNotHeld;
    // O_NOFOLLOW: a link (ELOOP) is opened by its full path, where the system counts the links
    // on the way; something that is no folder (ENOTDIR) fails there as it would have.
    const int descriptor =
        ::openat(held->descriptor, directory.c_str() + slash + 1, flags | O_NOFOLLOW);
    if (descriptor < 0 && (errno == ELOOP || errno == ENOTDIR)) return kNotHeld;
    const int openError = errno;
    held->used = ++m_clock;
    if (--held->subfolders == 0) {
        ::close(held->descriptor);
        m_held.erase(held);
    }
    errno = openError;
    return descriptor;
}

void FolderHandles::Keep(std::string directory, int descriptor, unsigned subfolders) {
    std::lock_guard lock(m_mutex);
    try {
        if (m_held.size() == kMaxHeld) {
            const auto oldest =
                std::min_element(m_held.begin(), m_held.end(),
                                 [](const Held& a, const Held& b) { return a.used < b.used; });
            ::close(oldest->descriptor);
            m_held.erase(oldest);
        }
        m_held.push_back({std::move(directory), descriptor, subfolders, ++m_clock});
    } catch (const std::bad_alloc&) {
        ::close(descriptor);  // only a shortcut lost
    }
}

}  // namespace mirrel::platform
