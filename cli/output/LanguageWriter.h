#pragma once
// The output of a count by language: with --format, a record per file with its language and
// class, then a record per language and per class shown apart; without, the table of languages
// (report/LanguageTotals.h) once the count is over.

#include <cstdio>
#include <memory>

#include "OutputWriter.h"

namespace mirrel::cli {

std::unique_ptr<OutputWriter> MakeLanguageWriter(const Options& options, std::FILE* out,
                                                 bool toTerminal);

}  // namespace mirrel::cli
