#pragma once
// The languages Mirrel tells apart: one table of data (LanguageTable.cpp), one row a language.
// Which row a file belongs to is decided in LanguageDetection.h.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Language.h"

namespace mirrel {

// Every language, in the table's order (alphabetical by name).
std::span<const Language> Languages();

const Language& LanguageAt(LanguageId id);

// The language with this short name (exactly) or name (in any case), if any.
std::optional<LanguageId> FindLanguage(std::string_view name);

// The short names closest to `name` (by edit distance, a prefix counting as close), best first,
// at most `limit`; empty when none is close.
std::vector<std::string_view> CloseLanguageNames(std::string_view name, std::size_t limit = 5);

// How a syntax reads comments, in a word or two ("C-like", "hash", "C#"), for --languages.
std::string_view FamilyName(const LanguageSyntax& syntax);

// Calls `each` for every item of a space-separated list of the table.
template <typename Each>
void ForEachListed(std::string_view list, Each each) {
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(' ', start);
        if (end == std::string_view::npos) end = list.size();
        if (end > start) each(list.substr(start, end - start));
        start = end + 1;
    }
}

}  // namespace mirrel
