#pragma once
// The output of --diff: one row per differing file (status, lines in A and in B, lines added and
// removed, path) and a total row, as an aligned table (plain), tsv, csv or json, or a page
// (report/DiffPage.h). A binary file has "-" (json: null) for its added and removed lines, as git
// shows it.

#include <cstdio>
#include <vector>

#include "cli/options/Options.h"
#include "engine/git/GitDiff.h"

namespace mirrel::cli {

void WriteDiff(const std::vector<git::DiffedFile>& files, const Options& options, std::FILE* out,
               bool toTerminal);

}  // namespace mirrel::cli
