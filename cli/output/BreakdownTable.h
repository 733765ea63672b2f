#pragma once
// --by-dir, --top and --type all for a person: aligned tables, the folders with their share of
// the lines as a number and a bar.

#include <cstdio>

#include "report/BreakdownFigures.h"

namespace mirrel::cli {

void WriteBreakdownTables(std::FILE* out, const breakdown::BreakdownReport& report,
                          bool toTerminal);

}  // namespace mirrel::cli
