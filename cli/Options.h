#pragma once
// The command line of mirrel-count.

#include <optional>
#include <string>
#include <vector>

namespace mirrel::cli {

// How the count is written: the plain total or reports, or one record per file.
enum class OutputFormat { Plain, Tsv, Csv, Json };

struct Options {
    enum class Action { Count, Help, Version };
    Action action = Action::Count;
    int projectType = 0;
    bool reports = false;
    char lineEnd = '\n';  // '\0' with --null, for paths that hold a newline
    std::string path;
    OutputFormat format = OutputFormat::Plain;
    std::vector<std::string> extensions;           // --ext: counted instead of a project type's
    std::vector<std::string> excludedDirectories;  // --exclude-dir: name patterns not walked
    bool strict = false;                           // --strict: unreadable files fail the run
};

// Exit status of a run that counted the whole tree but could not read some files, with --strict.
inline constexpr int kExitUnreadableFiles = 3;

// The parsed options, or nullopt with `problem` set when the command line is not usable.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& problem);

// "1" to "5" or a type's short name ("cpp", "cs", "java", "vb", "asm"); 0 when it is neither.
int ParseProjectType(const std::string& text);

// "tsv", "csv" or "json"; nullopt otherwise.
std::optional<OutputFormat> ParseOutputFormat(const std::string& text);

// The extensions of a --ext list ("c,h" or ".c,.h"), or nullopt with `problem` set.
std::optional<std::vector<std::string>> ParseExtensionList(const std::string& text,
                                                           std::string& problem);

extern const char* const kUsage;

}  // namespace mirrel::cli
