#include "SearchPattern.h"

#include <optional>

#include "platform/ItemAttributes.h"
#include "platform/Paths.h"

namespace mirrel {

std::string PatternForDirectory(std::string_view directory) {
    std::string pattern(directory);
    pattern.append(platform::kAllEntriesSuffix);
    return pattern;
}

std::string RootForNamedPath(const std::string& path) {
    const std::optional<std::uint8_t> attributes = platform::AttributeByte(path);
    if (attributes && (*attributes & platform::kAttributeDirectory) != 0)
        return PatternForDirectory(path);
    return path;
}

bool SplitPattern(std::string_view pattern, ListTarget& target, JobFailure& failure) {
    if (pattern.empty()) {
        failure = {JobFailure::Reason::NoRoot, {}, 0};
        return false;
    }
    const bool allEntries = pattern.ends_with(platform::kAllEntriesSuffix);
    std::string_view path = pattern;
    if (allEntries) {
        path.remove_suffix(platform::kAllEntriesSuffix.size());
        if (path.empty()) path = "/";
    }
    // A failure names the directory or entry as the user gave it, without the pattern's suffix.
    failure = {JobFailure::Reason::PathTooLong, std::string(path), 0};
    if (platform::IsTooLong(pattern)) return false;
    std::optional<std::string> absolute = platform::LexicalAbsolute(path);
    if (!absolute) {
        failure.reason = JobFailure::Reason::NoCurrentDirectory;
        return false;
    }
    // The walk's own patterns are absolute already; a relative root grows by the current directory.
    if (platform::IsTooLong(allEntries ? PatternForDirectory(*absolute) : *absolute)) return false;

    target.kind = allEntries ? ListTarget::Kind::AllEntries : ListTarget::Kind::OneEntry;
    target.path = std::move(*absolute);
    failure = {};
    return true;
}

}  // namespace mirrel
