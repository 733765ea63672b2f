#include "platform/ItemAttributes.h"

#include "platform/Paths.h"
#include "platform/SystemCalls.h"
#include "platform/WideText.h"

namespace mirrel::platform {

std::optional<std::uint8_t> AttributeByte(const std::string& path) {
    if (IsTooLong(path)) return std::nullopt;
    const DWORD attributes = ActiveSystemCalls().getFileAttributes(WideFromNarrow(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return std::nullopt;
    // The low byte, without "normal" (0x80), which only ever stands alone.
    return static_cast<std::uint8_t>(attributes & 0xFF & ~FILE_ATTRIBUTE_NORMAL);
}

}  // namespace mirrel::platform
