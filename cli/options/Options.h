#pragma once
// The command line of mirrel-count.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "BreakdownOptions.h"
#include "GitOptions.h"

namespace mirrel::cli {

// How the count is written: the plain total or reports, or one record per file.
enum class OutputFormat { Plain, Tsv, Csv, Json, Html };

struct Options {
    enum class Action { Count, Help, Version, Languages };
    Action action = Action::Count;
    int projectType = 0;
    // -t with language names: their ids in the language table (LanguageTable.h)
    std::vector<std::uint16_t> languages;
    // neither --type nor --ext: every language of the table, a table of them at the end
    bool everyLanguage = false;
    bool reports = false;
    char lineEnd = '\n';  // '\0' with --null, for paths that hold a newline
    std::string path;
    OutputFormat format = OutputFormat::Plain;
    std::vector<std::string> extensions;           // --ext: counted instead of a project type's
    std::vector<std::string> excludedDirectories;  // --exclude-dir: name patterns not walked
    bool strict = false;                           // --strict: unreadable files fail the run
    int jobs = 0;  // threads that read files; 0: one per online processor
    // --split: each count split into code, comment and blank lines as well
    bool split = false;
    BreakdownOptions breakdown;  // --by-dir, --top, --sort, --type all
    GitOptions git;  // --rev, --diff, --gitignore, --tracked, --show-skipped (GitOptions.h)
};

// Exit status of a command line that cannot be used.
inline constexpr int kExitUsage = 2;

// Exit status of a run that counted the whole tree but could not read some files, with --strict.
inline constexpr int kExitUnreadableFiles = 3;

// The parsed options, or nullopt with `problem` set when the command line is not usable.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments,
                                    std::string& problem);

// The text of --help.
const std::string& Usage();

// Whether the count tells every file's language (neither --type nor --ext, or -t with languages).
inline bool CountsLanguages(const Options& options) {
    return options.everyLanguage || !options.languages.empty();
}

}  // namespace mirrel::cli
