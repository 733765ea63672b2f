#include "Options.h"

#include <array>
#include <string_view>

namespace mirrel::cli {

const char* const kUsage =
    "Usage: mirrel-count --type TYPE [--reports] PATH\n"
    "Counts the lines of the source files of one project type in the tree below PATH.\n"
    "\n"
    "  -t, --type TYPE  1 or cpp (C++ || C: .cpp .CPP .h .H), 2 or cs (C#: .cs .CS),\n"
    "                   3 or java (JAVA: .java .JAVA), 4 or vb (VB: .VB .vb),\n"
    "                   5 or asm (Assembler: .asm .ASM)\n"
    "  -r, --reports    print one line per file, the total before it, a TAB and its path,\n"
    "                   then the final total, a TAB and \"Complete!\"\n"
    "  -0, --null       end each line of the output with a NUL byte instead of a newline,\n"
    "                   so that a file name holding a newline cannot be misread\n"
    "  -h, --help       show this help and exit\n"
    "  -V, --version    show the version and exit\n"
    "\n"
    "PATH: a directory is counted with its whole tree; any other path stands for itself.\n"
    "Without --reports the final total alone is printed. Files that cannot be read are named\n"
    "on standard error, one line each, and count 0.\n"
    "Exit status: 0 when the whole tree was counted; 1 when a directory could not be listed\n"
    "(its name and the reason, then \"Failed!\", on standard error; the reports printed before\n"
    "stand) or the output could not be written; 2 for a usage error.\n";

int ParseProjectType(const std::string& text) {
    static constexpr std::array<std::string_view, 5> kNames = {"cpp", "cs", "java", "vb", "asm"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (text == kNames[i] || text == std::to_string(i + 1)) return static_cast<int>(i + 1);
    }
    return 0;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& problem) {
    Options options;
    bool havePath = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "-h" || argument == "--help") {
                options.action = Options::Action::Help;
                return options;
            } else if (argument == "-V" || argument == "--version") {
                options.action = Options::Action::Version;
                return options;
            } else if (argument == "-r" || argument == "--reports") {
                options.reports = true;
            } else if (argument == "-0" || argument == "--null") {
                options.lineEnd = '\0';
            } else if (argument == "-t" || argument == "--type" || argument.starts_with("--type=")) {
                std::string value;
                if (argument.starts_with("--type=")) {
                    value = argument.substr(7);
                } else if (i + 1 < arguments.size()) {
                    value = arguments[++i];
                } else {
                    problem = "option '" + argument + "' needs a project type";
                    return std::nullopt;
                }
                options.projectType = ParseProjectType(value);
                if (options.projectType == 0) {
                    problem = "unknown project type '" + value + "'";
                    return std::nullopt;
                }
            } else {
                problem = "unknown option '" + argument + "'";
                return std::nullopt;
            }
            continue;
        }
        if (havePath) {
            problem = "only one PATH can be counted";
            return std::nullopt;
        }
        options.path = argument;
        havePath = true;
    }
    if (options.projectType == 0) {
        problem = "no project type given (--type)";
        return std::nullopt;
    }
    if (!havePath || options.path.empty()) {
        problem = "no PATH given";
        return std::nullopt;
    }
    return options;
}

}  // namespace mirrel::cli
