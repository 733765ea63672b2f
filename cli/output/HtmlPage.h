#pragma once
// --format html: one self-contained page for a CI artifact or a mail. The summary, the table per
// type, the folder tree as a table that sorts on a click, and the treemap as inline SVG; no
// network, no external script, style or font. Every name is escaped text: the page's script
// reads numbers and names from the rows it sorts and never builds markup or code from them.

#include <cstdio>
#include <string>

#include "cli/output/BreakdownReport.h"

namespace mirrel::cli {

void WriteHtmlPage(std::FILE* out, const BreakdownReport& report);

// `text` for HTML text and quoted attribute values: & < > " ' as references, bytes that are not
// UTF-8 and control characters as U+FFFD.
std::string HtmlEscaped(std::string_view text);

}  // namespace mirrel::cli
