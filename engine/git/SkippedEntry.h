#pragma once
// An entry that a git source passes over, and why, so that nothing disappears silently.

#include <functional>
#include <string>
#include <string_view>

namespace mirrel::git {

// Called on the walk's thread with the entry's path (as the walk names it) and a short reason.
using SkipHandler = std::function<void(const std::string& path, std::string_view reason)>;

inline constexpr std::string_view kSkipSymbolicLink = "symbolic link, not followed";
inline constexpr std::string_view kSkipSubmodule = "submodule, not entered";
inline constexpr std::string_view kSkipGitFolder = "the repository's .git folder";
inline constexpr std::string_view kSkipIgnored = "ignored by git";
inline constexpr std::string_view kSkipUntracked = "not tracked";

}  // namespace mirrel::git
