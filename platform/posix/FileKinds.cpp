/*
 * Asks the system what a path is. KindOfItem uses lstat, so a link reports itself as a link.
 * IsDirectory and Exists use stat and follow links, so a dangling link has a kind yet does not
 * exist.
 */
#include "platform/FileKinds.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

namespace mirrel::platform {

ItemKind KindOfItem(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return ItemKind::None;
    if (S_ISREG(status.st_mode)) return ItemKind::File;
    if (S_ISDIR(status.st_mode)) return ItemKind::Directory;
    if (S_ISLNK(status.st_mode)) return ItemKind::SymbolicLink;
    return ItemKind::Other;
}

bool IsDirectory(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool Exists(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

std::optional<std::string> ResolvedExistingPath(const std::string& path) {
    char resolved[PATH_MAX];
    // Follows every link and fails when any part is missing; the result fits in PATH_MAX bytes.
    if (::realpath(path.c_str(), resolved) == nullptr) return std::nullopt;
    return std::string(resolved);
}

}  // namespace mirrel::platform
