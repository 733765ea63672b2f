#pragma once
// Shell-style patterns on single names, for leaving directories out of a walk: "*" any run of
// characters, "?" one character, "[abc]", "[a-z]" and "[!abc]" one character of a set, "\" takes
// the next character literally. Bytes are compared as they are; no locale, no case folding.

#include <string_view>

namespace mirrel {

bool MatchesNamePattern(std::string_view pattern, std::string_view name);

}  // namespace mirrel
