#pragma once
// The three figures of --split (code, comment and blank lines) as the plain total and --reports
// write them (the records have their own columns, report/Record.h). They come after the fields a
// line has without --split, so that scripts that read those find them where they were.

#include <string>
#include <string_view>

#include "engine/lines/LineSplit.h"

namespace mirrel::cli {

// The names of the three figures, each after `separator`: "\tcode\tcomment\tblank".
std::string SplitHeader(char separator);

// The three figures, each after `separator`: "\t812\t140\t91".
std::string SplitColumns(const LineSplit& split, char separator);

}  // namespace mirrel::cli
