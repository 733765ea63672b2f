#pragma once
// --diff --format html: one self-contained page of the files that differ between two sides, with
// their status, their lines on each side and the lines added and removed, and the totals. No
// script, no network; every name is escaped text (HtmlEscaped).

#include <cstdio>
#include <string_view>
#include <vector>

#include "Record.h"

namespace mirrel::report {

// `files` are --diff's records (RecordKind::Diff), in the order to show; `a` and `b` name the
// sides as the command line gave them.
void WriteDiffPage(std::FILE* out, std::string_view a, std::string_view b,
                   const std::vector<Record>& files);

}  // namespace mirrel::report
