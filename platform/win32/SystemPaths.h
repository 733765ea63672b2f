#pragma once
// Path text as the Windows calls take it: the length limit counted in UTF-16 units, the full form
// from the system, and the listing's directory prefix.

#include <string>
#include <string_view>

#include "platform/Paths.h"
#include "platform/WideText.h"

namespace mirrel::platform::win32 {

// True when the system counts kMaxPathChars UTF-16 units or more in `path`.
inline bool TooLong(std::string_view path) {
    return path.size() >= kMaxPathChars && WideLength(path) >= kMaxPathChars;
}

// The full form of `path` (drive, current directory, "." and ".." resolved, "/" made "\"), as the
// system makes it; `path` itself when the system cannot.
WideString FullPath(const WideString& path);

// The part of `fullPath` up to and including its last "\" or "/": the prefix of every entry path.
std::string_view DirectoryPrefix(std::string_view fullPath);

}  // namespace mirrel::platform::win32
