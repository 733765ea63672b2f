#pragma once
// --by-dir, --top and --type all for a person: aligned tables (TextTable), the folders with their
// share of the lines as a number and a bar.

#include <string>
#include <string_view>

#include "BreakdownFigures.h"

namespace mirrel::report {

// How a name is shown in a table: on one line, and what else its reader needs (a terminal, no
// control characters).
using NameFilter = std::string (*)(std::string_view name);

std::string BreakdownTables(const breakdown::BreakdownReport& report, NameFilter shown);

}  // namespace mirrel::report
