#pragma once
// Path text rules shared by the walk, the file reader and the front ends. Paths are raw bytes as
// the file system gives them; nothing here decodes or re-encodes them. (On Windows the system's
// UTF-16 names are held in their 8-bit form, WideText.h.) The rules below the display length are
// the system's: posix/PathRules.cpp, win32/PathRules.cpp.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mirrel::platform {

// A pattern or a path to open of this many characters or more cannot be used.
inline constexpr std::size_t kMaxPathChars = 260;

// The length of the well-formed UTF-8 sequence that starts at text[i] (1 to 4), or 0 when the byte
// there starts none (overlong forms and surrogates are not well-formed).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

// Characters as a user sees them: one per well-formed UTF-8 sequence, one per byte that is not part
// of one. So a name in a legacy 8-bit encoding still has a length and is never rejected as
// malformed.
std::size_t DisplayLength(std::string_view text);

// The first `maxChars` characters of `text` (by DisplayLength), never splitting a UTF-8 sequence.
std::string_view CutToDisplayLength(std::string_view text, std::size_t maxChars);

// True when `path` is too long to be listed or opened (kMaxPathChars or more characters; on
// Windows UTF-16 units, as the system counts them).
bool IsTooLong(std::string_view path);

// The characters that part a path's folders and its file name on this system: "/" and the
// backslash on Windows, "/" alone elsewhere (where a backslash is an ordinary character of a
// name). The first is the one this system writes.
#ifdef _WIN32
inline constexpr std::string_view kPathSeparators = "\\/";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

inline bool IsPathSeparator(char c) { return kPathSeparators.find(c) != std::string_view::npos; }

// Where the last separator in `path` stands; npos when there is none.
inline std::size_t LastPathSeparator(std::string_view path) {
    // find_last_of calls memchr for every character it passes: one separator is searched for
    // alone (every counted file's name is found this way).
    if constexpr (kPathSeparators.size() == 1) {
        return path.rfind(kPathSeparators.front());
    } else {
        return path.find_last_of(kPathSeparators);
    }
}

// `path`, whose folders are parted by "/", with the separator this system writes.
inline std::string WithSystemSeparators(std::string path) {
    for (char& c : path) {
        if (c == '/') c = kPathSeparators.front();
    }
    return path;
}

// What a search pattern appends to a directory to stand for all of its entries.
#ifdef _WIN32
inline constexpr std::string_view kAllEntriesSuffix = "\\*.*";
#else
inline constexpr std::string_view kAllEntriesSuffix = "/*";
#endif

// An absolute path folded purely lexically: "." and ".." folded, repeated slashes folded, no
// trailing slash except for "/" itself, no symbolic link resolved. ".." at the root stays there.
// A relative path is taken as if it stood below "/". On Windows the system's full form of an
// absolute path (separators made backslashes, "." and ".." folded).
std::string FoldPath(std::string_view path);

// `path` made absolute against the current directory and folded (FoldPath). Nothing when the
// path is relative and the current directory cannot be named (it has been removed, say): guessing
// would make the path name something else.
std::optional<std::string> LexicalAbsolute(std::string_view path);

// A directory and an entry name with one "/" between them ("/" + "a" gives "/a"); on Windows one
// backslash, unless the directory already ends in a backslash or "/".
std::string JoinPath(std::string_view directory, std::string_view name);

}  // namespace mirrel::platform
