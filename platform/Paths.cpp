#include "Paths.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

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

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // no UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    }
    return length;
}

std::string_view CutToDisplayLength(std::string_view text, std::size_t maxChars) {
    std::size_t i = 0;
    for (std::size_t chars = 0; i < text.size() && chars < maxChars; ++chars) {
        const std::size_t length = Utf8SequenceLength(text, i);
        i += length == 0 ? 1 : length;
    }
    return text.substr(0, i);
}

std::size_t DisplayLength(std::string_view text) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++chars) {
        const std::size_t length = Utf8SequenceLength(text, i);
        i += length == 0 ? 1 : length;
    }
    return chars;
}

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
