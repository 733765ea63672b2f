/*
 * Builds a Windows-style attribute byte from a path's stat status: directory, read-only when no
 * one has a write bit, and hidden when the last name starts with a dot.
 */
#include "platform/ItemAttributes.h"

#include <sys/stat.h>

#include <string_view>

#include "platform/Paths.h"
#include "platform/SystemCalls.h"

namespace mirrel::platform {

std::optional<std::uint8_t> AttributeByte(const std::string& path) {
    // A path over the length limit gives no attributes, before any system call is made.
    if (IsTooLong(path)) return std::nullopt;
    struct stat status {};
    if (ActiveSystemCalls().stat(path.c_str(), &status) != 0) return std::nullopt;
    std::uint8_t attributes = 0;
    if (S_ISDIR(status.st_mode)) attributes |= kAttributeDirectory;
    if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) attributes |= kAttributeReadOnly;
    // Trailing slashes are trimmed first, so "/home/.cache/" is judged by ".cache". For "/" the
    // name ends up empty, so it is never hidden.
    std::string_view name = path;
    while (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
    const std::size_t slash = name.rfind('/');
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (!name.empty() && name.front() == '.') attributes |= kAttributeHidden;
    return attributes;
}

}  // namespace mirrel::platform
