// The path rules of Windows: lengths in UTF-16 units, the full form as the system makes it.

#include "SystemPaths.h"
#include "platform/Paths.h"
#include "platform/WideText.h"

namespace mirrel::platform {

bool IsTooLong(std::string_view path) {
    // Every UTF-16 unit takes at least one byte and at most three.
    if (path.size() < kMaxPathChars) return false;
    if (path.size() >= 3 * kMaxPathChars) return true;
    return WideLength(path) >= kMaxPathChars;
}

std::string FoldPath(std::string_view path) {
    return NarrowFromWide(win32::FullPath(WideFromNarrow(path)));
}

// The current directory of a Windows process is held open, so it cannot vanish under it.
std::optional<std::string> LexicalAbsolute(std::string_view path) { return FoldPath(path); }

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string result(directory);
    if (result.empty() || (result.back() != '\\' && result.back() != '/')) result += '\\';
    result.append(name);
    return result;
}

}  // namespace mirrel::platform
