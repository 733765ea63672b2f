#pragma once
// The options of mirrel-count that say where the lines are: --by-dir, --top, --sort and
// --type all. Kept apart from the rest of the command line.

#include <string>
#include <string_view>
#include <vector>

namespace mirrel::cli {

struct Options;

enum class BreakdownSort { Lines, Files, Name };

struct BreakdownOptions {
    int byDirectoryDepth = -1;  // --by-dir[=DEPTH]: folders down to DEPTH below the root; -1: off
    int top = 0;                // --top N: the N largest files; 0: off
    BreakdownSort sort = BreakdownSort::Lines;
    bool sortGiven = false;
    bool allTypes = false;  // --type all: every language, as without --type or --ext
};

inline constexpr std::string_view kAllTypesName = "all";

// The option table's handlers; false, with `problem` set, when the value is refused.
bool SetByDirectory(Options& options, const std::string& value, std::string& problem);
bool SetTop(Options& options, const std::string& value, std::string& problem);
bool SetSort(Options& options, const std::string& value, std::string& problem);
// --type all: every language of the table (whether another --type or --ext came with it is
// checked once the command line is read).
void SetAllTypes(Options& options);

// With --type all: whether no other --type or --ext was given beside it.
bool NamesOnlyAllTypes(const Options& options);

// Whether the output is made once the count is over, from the whole tree.
bool WantsBreakdown(const Options& options);

// The lines of --help for these options.
std::string BreakdownUsage();

// The project type that admits `path`'s extension, 0 when none does.
int TypeOfPath(std::string_view path);

}  // namespace mirrel::cli
