#pragma once
// --format html: one self-contained page for a CI artifact or a mail. The summary, the table per
// type or per language, the folder tree as a table that sorts on a click, and the treemap as inline
// SVG; no network, no external script, style or font. Every name is escaped text: the page's script
// reads numbers and names from the rows it sorts and never builds markup or code from them.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "BreakdownFigures.h"
#include "LanguageTotals.h"

namespace mirrel::report {

// A file that could not be read is marked in its row ("could not be read", and why in its tip)
// and counted in the summary; a failed count says why in the summary.
void WriteHtmlPage(std::FILE* out, const breakdown::BreakdownReport& report);

// A count by language: its table, and each file's language by the file's number in the tree
// (its node without kFileBit; "" for a file shown apart).
struct PageLanguages {
    const LanguageTotals& totals;
    const std::vector<std::string_view>& fileLanguages;
};

// The page of a count by language: the table of languages with the split, and the treemap
// coloured by language with a legend.
void WriteHtmlPage(std::FILE* out, const breakdown::BreakdownReport& report,
                   const PageLanguages* languages);

// `text` for HTML text and quoted attribute values: & < > " ' as references, bytes that are not
// UTF-8 and control characters as U+FFFD, and the bidirectional controls (U+202E and the rest),
// which would reorder what follows them, as their code: "[U+202E]".
std::string HtmlEscaped(std::string_view text);

}  // namespace mirrel::report
