#pragma once
// Path text rules shared by the walk, the file reader and the front ends. Paths are raw bytes as the
// file system gives them; nothing here decodes or re-encodes them.

#include <cstddef>
#include <string>
#include <string_view>

namespace mirrel::platform {

// Appended to a directory's path, the search pattern that lists every entry of it.
#ifdef _WIN32
inline constexpr std::string_view kAllEntries = "\\*.*";
#else
inline constexpr std::string_view kAllEntries = "/*";
#endif

// A pattern or a path to open of this many characters or more cannot be used.
inline constexpr std::size_t kMaxPathChars = 260;

// Characters as a user sees them: one per well-formed UTF-8 sequence, one per byte that is not part
// of one. So a name in a legacy 8-bit encoding still has a length and is never rejected as malformed.
std::size_t DisplayLength(std::string_view text);

// The first `maxChars` characters of `text` (by DisplayLength), never splitting a UTF-8 sequence.
std::string_view CutToDisplayLength(std::string_view text, std::size_t maxChars);

// True when `path` is too long to be listed or opened (kMaxPathChars or more characters).
bool IsTooLong(std::string_view path);

// `path` made absolute against the current directory, purely lexically: "." and ".." folded,
// repeated slashes folded, no trailing slash except for "/" itself, no symbolic link resolved.
// ".." at the root stays at the root.
std::string LexicalAbsolute(std::string_view path);

// A directory and an entry name with one "/" between them ("/" + "a" gives "/a").
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace mirrel::platform
