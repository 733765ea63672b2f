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
    const auto fail = [&](JobFailure::Reason reason) {
        failure = {reason, std::string(path), 0};
        return false;
    };
    if (platform::IsTooLong(pattern)) return fail(JobFailure::Reason::PathTooLong);
    std::optional<std::string> absolute = platform::LexicalAbsolute(path);
    if (!absolute) return fail(JobFailure::Reason::NoCurrentDirectory);
    // The walk's own patterns are absolute already; a relative root grows by the current directory.
    // (The pattern is only built where its length could matter: once for every folder otherwise.)
    const std::size_t suffix = allEntries ? platform::kAllEntriesSuffix.size() : 0;
    if (absolute->size() + suffix >= platform::kMaxPathChars &&
        platform::IsTooLong(allEntries ? PatternForDirectory(*absolute) : *absolute)) {
        return fail(JobFailure::Reason::PathTooLong);
    }

    target.kind = allEntries ? ListTarget::Kind::AllEntries : ListTarget::Kind::OneEntry;
    target.path = std::move(*absolute);
    return true;
}

}  // namespace mirrel
