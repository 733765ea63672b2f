/*
 * Resolves a path to its full form, growing the buffer until the system's answer fits, and finds
 * the directory part of a narrow path.
 */
#include "SystemPaths.h"

#include "platform/SystemCalls.h"

namespace mirrel::platform::win32 {

WideString FullPath(const WideString& path) {
    WideString full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ActiveSystemCalls().getFullPathName(
            path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return path;
        // GetFullPathName returns the length without the null when the path fits, and the size it
        // needs with the null when it does not. So 300 characters into 260 returns 301, and the
        // retry returns 300.
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);  // the size needed, the terminating null included
    }
}

std::string_view DirectoryPrefix(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\/");
    // "a\b/c.txt" gives "a\b/".
    return separator == std::string_view::npos ? std::string_view{} : path.substr(0, separator + 1);
}

}  // namespace mirrel::platform::win32
