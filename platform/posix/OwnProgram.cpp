/*
 * Finds the folder of the running program through /proc/self/exe, and can replace the process with
 * another program.
 */
#include "platform/OwnProgram.h"

#include <unistd.h>

#include <climits>

namespace mirrel::platform {

std::string OwnFolder() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

void ReplaceProcess(const std::string& path, char** argv) {
    // Returns only when the file is not executable or execv fails.
    if (::access(path.c_str(), X_OK) == 0) ::execv(path.c_str(), argv);
}

}  // namespace mirrel::platform
