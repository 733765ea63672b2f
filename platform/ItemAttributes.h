#pragma once
// The attribute byte of a file-system item, as the window's drop rule reads it.

#include <cstdint>
#include <optional>
#include <string>

namespace mirrel::platform {

inline constexpr std::uint8_t kAttributeReadOnly = 0x01;
inline constexpr std::uint8_t kAttributeHidden = 0x02;
inline constexpr std::uint8_t kAttributeDirectory = 0x10;

// The attribute byte of the item at `path`, links followed: directory when it is one, hidden for a
// dot name, read-only when nobody may write to it. Nothing when its status cannot be read (it
// names nothing, or the path is too long to use).
std::optional<std::uint8_t> AttributeByte(const std::string& path);

}  // namespace mirrel::platform
