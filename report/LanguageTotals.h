#pragma once
// The totals of a count by language, and the table a person reads of them: a row per language,
// largest first, the rows of what is shown apart (not text, generated, vendored, no language),
// and the total.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/lines/LineSplit.h"

namespace mirrel::report {

struct LanguageTotal {
    std::string name;  // a language's name, or the class of files shown apart ("generated")
    std::int64_t files = 0;
    std::int64_t lines = 0;
    LineSplit split;
};

struct LanguageTotals {
    std::vector<LanguageTotal> languages;  // source files, by language
    std::vector<LanguageTotal> apart;      // files shown apart, by class
    LanguageTotal total;                   // every file counted, named "total"
};

// Largest first: by lines, then files, then name, so that the same count gives the same order.
void SortLargestFirst(std::vector<LanguageTotal>& totals);

// The table: language, files, lines, code, comment, blank; numbers grouped by thousands when
// `grouped` (for a terminal). The rows shown apart stand in parentheses after the languages.
std::string LanguageTableText(const LanguageTotals& totals, bool grouped);

}  // namespace mirrel::report
