#pragma once
// --history: counts every kept commit of a history and writes a record per commit, oldest first,
// in the chosen form (an aligned table, tsv, csv, json or the page).

#include <cstdio>

#include "cli/options/Options.h"

namespace mirrel::cli {

// The exit status: 0, 3 with --strict when a commit could not be read whole or the history is
// shallow, 1 when the history could not be read to its end, 2 when it could not be opened.
int RunHistory(const Options& options, std::FILE* out, bool toTerminal);

}  // namespace mirrel::cli
