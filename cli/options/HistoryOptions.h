#pragma once
// --history and --every: a count of every commit of a history instead of a tree. Parsed with the
// rest (Options.h); run by cli/git/HistoryWriter.h.

#include <cstddef>
#include <string>
#include <string_view>

namespace mirrel::cli {

struct Options;

enum class HistoryEvery { Commit, Day, Week, Month, Year };

struct HistoryOptions {
    bool given = false;  // --history
    std::string range;   // --history=RANGE; empty: the first-parent history of HEAD
    bool everyGiven = false;
    std::size_t everyN = 1;                     // --every N
    HistoryEvery every = HistoryEvery::Commit;  // --every day|week|month|year
};

// The --help lines of these options.
extern const std::string_view kHistoryUsage;

bool SetHistory(Options& options, const std::string& value, std::string& problem);
bool SetEvery(Options& options, const std::string& value, std::string& problem);

// The first option given with --history that a history cannot honour, as a refusal; empty when
// there is none.
std::string HistoryRefusal(const Options& options);

}  // namespace mirrel::cli
