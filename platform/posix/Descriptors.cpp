/*
 * Counts how many more descriptors the process may open: the soft RLIMIT_NOFILE limit less the
 * entries in /proc/self/fd. It gives 0 when either of the two cannot be read.
 */
#include "platform/Descriptors.h"

#include <dirent.h>
#include <sys/resource.h>

namespace mirrel::platform {

long SpareDescriptors() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    DIR* open = ::opendir("/proc/self/fd");
    if (open == nullptr) return 0;
    long count = -1;  // the listing's own descriptor is among the entries
    while (const dirent* entry = ::readdir(open)) {
        if (entry->d_name[0] != '.') ++count;
    }
    ::closedir(open);
    // With no limit at all, it reports a large fixed number, 1 << 30, instead of a difference.
    if (limit.rlim_cur == RLIM_INFINITY) return 1L << 30;
    const long spare = static_cast<long>(limit.rlim_cur) - count;
    return spare > 0 ? spare : 0;
}

}  // namespace mirrel::platform
