#pragma once
// The command line of mirrel-count.

#include <optional>
#include <string>
#include <vector>

namespace mirrel::cli {

struct Options {
    enum class Action { Count, Help, Version };
    Action action = Action::Count;
    int projectType = 0;
    bool reports = false;
    char lineEnd = '\n';  // '\0' with --null, for paths that hold a newline
    std::string path;
    int jobs = 0;  // threads that read files; 0: one per online processor
};

// The parsed options, or nullopt with `problem` set when the command line is not usable.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& problem);

// "1" to "5" or a type's short name ("cpp", "cs", "java", "vb", "asm"); 0 when it is neither.
int ParseProjectType(const std::string& text);

extern const char* const kUsage;

}  // namespace mirrel::cli
