#pragma once
// One language of the language table (LanguageTable.h): what it is called, which files are
// written in it, and how its comments and strings are read.

#include <cstdint>
#include <string_view>

#include "engine/lines/LanguageSyntax.h"

namespace mirrel {

// A language's place in the table. Stable within one build only: records carry the name.
using LanguageId = std::uint16_t;
inline constexpr LanguageId kNoLanguage = 0xFFFF;

struct Language {
    std::string_view name;       // as people write it: "C++", "Python", "C Header"
    std::string_view shortName;  // for the command line: lower case, no spaces ("python", "c++")
    // Lists separated by single spaces; any may be empty.
    // Extensions without the dot. One written in lower case matches in any case ("py" matches
    // "PY"); one with an upper-case letter matches only as written ("C" for C++, beside "c").
    std::string_view extensions;
    // Whole file names, matched exactly; a name with *, ? or [ is a pattern (NamePattern.h),
    // tried after the whole names and before the extensions ("Kconfig.*").
    std::string_view fileNames;
    // The programs a "#!" line names, directly or through env ("python3", "bash").
    std::string_view interpreters;
    LanguageSyntax syntax;
};

}  // namespace mirrel
