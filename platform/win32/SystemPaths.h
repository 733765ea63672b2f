#pragma once
// Paths as the Windows calls take them.

#include <string_view>

#include "platform/WideText.h"

namespace mirrel::platform::win32 {

// The full form of `path` (drive, current directory, "." and ".." resolved, "/" made "\"), as the
// system makes it; `path` itself when the system cannot.
WideString FullPath(const WideString& path);

// The part of `path` up to and including its last "\" or "/" (empty when it has none).
std::string_view DirectoryPrefix(std::string_view path);

}  // namespace mirrel::platform::win32
