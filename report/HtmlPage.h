#pragma once
// --format html: one self-contained page for a CI artifact or a mail. The summary, the table per
// type, the folder tree as a table that sorts on a click, and the treemap as inline SVG; no
// network, no external script, style or font. Every name is escaped text: the page's script
// reads numbers and names from the rows it sorts and never builds markup or code from them.

#include <cstdio>
#include <string>

#include "BreakdownFigures.h"

namespace mirrel::report {

// A file that could not be read is marked in its row ("could not be read", and why in its tip)
// and counted in the summary; a failed count says why in the summary.
void WriteHtmlPage(std::FILE* out, const breakdown::BreakdownReport& report);

// `text` for HTML text and quoted attribute values: & < > " ' as references, bytes that are not
// UTF-8 and control characters as U+FFFD, and the bidirectional controls (U+202E and the rest),
// which would reorder what follows them, as their code: "[U+202E]".
std::string HtmlEscaped(std::string_view text);

}  // namespace mirrel::report
