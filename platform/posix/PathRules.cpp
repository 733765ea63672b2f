// The path rules of a POSIX system: lengths in characters as a user sees them, and folding done
// on the text alone, links left as they are.

#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Paths.h"

namespace mirrel::platform {
namespace {

std::optional<std::string> CurrentDirectory() {
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE) return std::nullopt;  // removed, or out of reach
        buffer.resize(buffer.size() * 2);
    }
    // Linux prefixes "(unreachable)" to a directory outside the process's root; that is no path.
    if (buffer[0] != '/') return std::nullopt;
    return std::string(buffer.data());
}

// Whether `path` is folded already: absolute, no empty, "." or ".." part, no trailing slash. The
// walk's own paths all are, and fold without a list of their parts.
bool IsFolded(std::string_view path) {
    if (path == "/") return true;
    if (path.empty() || path.front() != '/' || path.back() == '/') return false;
    for (std::size_t at = 1;;) {
        const std::size_t slash = path.find('/', at);
        const std::string_view part =
            path.substr(at, slash == std::string_view::npos ? std::string_view::npos : slash - at);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        at = slash + 1;
    }
}

}  // namespace

bool IsTooLong(std::string_view path) {
    // Cheap exits first: every character is at least one byte and at most four.
    if (path.size() < kMaxPathChars) return false;
    if (path.size() >= 4 * kMaxPathChars) return true;
    return DisplayLength(path) >= kMaxPathChars;
}

std::optional<std::string> LexicalAbsolute(std::string_view path) {
    if (!path.empty() && path.front() == '/') return FoldPath(path);
    std::optional<std::string> joined = CurrentDirectory();
    if (!joined) return std::nullopt;
    *joined += '/';
    joined->append(path);
    return FoldPath(*joined);
}

std::string FoldPath(std::string_view path) {
    if (IsFolded(path)) return std::string(path);
    std::vector<std::string_view> parts;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    if (parts.empty()) return "/";
    std::string result;
    for (const std::string_view part : parts) {
        result += '/';
        result.append(part);
    }
    return result;
}

std::string JoinPath(std::string_view directory, std::string_view name) {
    std::string result(directory);
    if (result.empty() || result.back() != '/') result += '/';
    result.append(name);
    return result;
}

}  // namespace mirrel::platform
