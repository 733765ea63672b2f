#pragma once
// The output of --by-dir, --top, --type all and --format html: each counted file goes into a
// breakdown of the tree, and the end of the job writes what the options ask of it. With --format
// tsv, csv or json the file records come as the files are counted, each with its type, and the
// type, folder and largest-file records follow them (report/RecordStream.h); without it a table
// for a person (report/BreakdownTable.h), and with --format html one page (report/HtmlPage.h).

#include <memory>
#include <optional>

#include "OutputWriter.h"
#include "report/BreakdownTree.h"

namespace mirrel::cli {

std::unique_ptr<OutputWriter> MakeBreakdownWriter(const Options& options, std::FILE* out,
                                                  bool toTerminal);

}  // namespace mirrel::cli
