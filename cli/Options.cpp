/*
 * Parses the mirrel-count command line into Options and holds the usage text. ParseOptions walks
 * the arguments once and hands option values to the smaller parsers here, which report a problem
 * string rather than throwing. -h and -V return as soon as they are seen. The checks on how
 * options combine run only after the walk, so they are reached only when every argument has
 * parsed.
 */
#include "Options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

namespace mirrel::cli {

const char* const kUsage =
    "Usage: mirrel-count (--type TYPE | --ext LIST) [OPTION]... PATH\n"
    "Counts the lines of the source files of one project type in the tree below PATH.\n"
    "\n"
    "  -t, --type TYPE        1 or cpp (C++ || C: .cpp .CPP .h .H), 2 or cs (C#: .cs .CS),\n"
    "                         3 or java (JAVA: .java .JAVA), 4 or vb (VB: .VB .vb),\n"
    "                         5 or asm (Assembler: .asm .ASM)\n"
    "      --ext LIST         count the files with one of these extensions instead, e.g. c,h\n"
    "                         (matched exactly, case and all; a leading \".\" is dropped)\n"
    "      --exclude-dir PATTERN\n"
    "                         do not walk directories whose name matches PATTERN (*, ?, [...]);\n"
    "                         may be given more than once\n"
    "  -r, --reports          print one line per file, the total before it, a TAB and its path,\n"
    "                         then the final total, a TAB and \"Complete!\"\n"
    "  -j, --jobs N           read files with N threads (1 to 32; default: one per processor)\n"
    "  -0, --null             end each line of the output with a NUL byte instead of a newline,\n"
    "                         so that a file name holding a newline cannot be misread\n"
    "      --format FORMAT    tsv, csv or json: one record per file with its own line count and\n"
    "                         any failure, then the total and whether the tree was counted whole\n"
    "      --strict           exit with status 3 when files could not be read\n"
    "  -h, --help             show this help and exit\n"
    "  -V, --version          show the version and exit\n"
    "\n"
    "PATH: a directory is counted with its whole tree; any other path stands for itself.\n"
    "Without --reports or --format the final total alone is printed. Files that cannot be read\n"
    "are named on standard error, one line each, and count 0.\n"
    "Exit status: 0 when the whole tree was counted; 1 when a directory could not be listed\n"
    "(its name and the reason, then \"Failed!\", on standard error; the output printed before\n"
    "stands) or the output could not be written; 2 for a usage error; 3 with --strict when the\n"
    "whole tree was counted but some files could not be read.\n";

namespace {

// "--name VALUE" or "--name=VALUE".
bool IsOption(const std::string& argument, std::string_view name) {
    // Matches "--jobs" and "--jobs=4" but not "--jobsx", so an option that merely shares a prefix
    // is not taken for this one.
    return argument.starts_with(name) &&
           (argument.size() == name.size() || argument[name.size()] == '=');
}

// The value of an option that IsOption matched; steps `i` over a separate value. Nullopt, with
// `problem` set, when the value is missing.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       std::string_view name, std::string& problem) {
    const std::string& argument = arguments[i];
    // A longer argument can only be the "=" form here, since the short names match exactly. For
    // "--jobs=4" the value is "4", and "--jobs=" gives an empty value.
    if (argument.size() > name.size()) return argument.substr(name.size() + 1);
    // Otherwise the next argument is the value, even one starting with '-', and i is advanced so
    // the main loop skips it.
    if (i + 1 < arguments.size()) return arguments[++i];
    problem = "option '" + argument + "' needs a value";
    return std::nullopt;
}

// A pattern is matched against one directory name, so "build/" (as shells complete it) means
// "build", and a pattern with a "/" inside could never match: refused rather than ignored.
std::optional<std::string> ParseDirectoryPattern(std::string pattern, std::string& problem) {
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    // Trailing slashes are trimmed, so "build//" becomes "build". A lone "/" keeps its slash
    // because of the size check and is refused here.
    if (pattern.empty() || pattern.find('/') != std::string::npos) {
        problem = "--exclude-dir takes the pattern of a directory name, not '" + pattern + "'";
        return std::nullopt;
    }
    return pattern;
}

}  // namespace

std::optional<OutputFormat> ParseOutputFormat(const std::string& text) {
    if (text == "tsv") return OutputFormat::Tsv;
    if (text == "csv") return OutputFormat::Csv;
    if (text == "json") return OutputFormat::Json;
    return std::nullopt;
}

std::optional<std::vector<std::string>> ParseExtensionList(const std::string& text,
                                                           std::string& problem) {
    const std::string_view list = text;
    std::vector<std::string> extensions;
    for (std::size_t start = 0;;) {
        // min turns npos into the list's end, so the last item runs to the end of the text. For
        // example, "c,.h" gives the items "c" and ".h" and the extensions c and h.
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        const std::string_view extension = item.starts_with('.') ? item.substr(1) : item;
        // The extension is the text after a name's last ".", so one with a "." never matches.
        if (extension.empty() || extension.find('.') != std::string_view::npos) {
            // Empty items, as in "c,,h" or a trailing comma, are refused here, as is "..", which
            // leaves ".".
            std::string message("'");
            message.append(item).append("' in --ext '").append(text);
            message.append("' is not an extension (such as c or .c)");
            problem = std::move(message);
            return std::nullopt;
        }
        extensions.emplace_back(extension);
        // Returns only after the last item, so a successful list holds at least one extension.
        if (comma == list.size()) return extensions;
        start = comma + 1;
    }
}

int ParseProjectType(const std::string& text) {
    // A name's position gives its type number: index 0, "cpp", is type 1 and is also accepted as
    // "1".
    static constexpr std::array<std::string_view, 5> kNames = {"cpp", "cs", "java", "vb", "asm"};
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        if (text == kNames[i] || text == std::to_string(i + 1)) return static_cast<int>(i + 1);
    }
    // 0 also stands for "no type given" in ParseOptions, so no valid type can be 0.
    return 0;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& problem) {
    Options options;
    bool havePath = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-", and every argument after "--", is taken as the PATH.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument == "-h" || argument == "--help") {
                // Arguments after this one are not read and the checks after the loop are skipped;
                // an error in an earlier argument has already returned.
                options.action = Options::Action::Help;
                return options;
            } else if (argument == "-V" || argument == "--version") {
                options.action = Options::Action::Version;
                return options;
            } else if (argument == "-r" || argument == "--reports") {
                options.reports = true;
            } else if (argument == "-0" || argument == "--null") {
                options.lineEnd = '\0';
            } else if (argument == "-j" || IsOption(argument, "--jobs")) {
                // The name tells OptionValue where a "=" value would start. "-j" is matched only
                // exactly, so "-j4" falls through to an unknown option.
                const auto value = OptionValue(arguments, i, argument == "-j" ? "-j" : "--jobs", problem);
                if (!value) return std::nullopt;
                int jobs = 0;
                const char* const end = value->data() + value->size();
                // from_chars takes no leading '+' or whitespace. stop != end refuses trailing text
                // such as "4x", and a number too large for int sets error.
                const auto [stop, error] = std::from_chars(value->data(), end, jobs);
                if (error != std::errc{} || stop != end || jobs < 1 || jobs > 32) {
                    problem = "--jobs takes a number from 1 to 32, not '" + *value + "'";
                    return std::nullopt;
                }
                options.jobs = jobs;
            } else if (argument == "-t" || IsOption(argument, "--type")) {
                const auto value = OptionValue(arguments, i, argument == "-t" ? "-t" : "--type", problem);
                if (!value) return std::nullopt;
                // A later --type replaces an earlier one.
                options.projectType = ParseProjectType(*value);
                if (options.projectType == 0) {
                    problem = "unknown project type '" + *value + "'";
                    return std::nullopt;
                }
            } else if (IsOption(argument, "--format")) {
                const auto value = OptionValue(arguments, i, "--format", problem);
                if (!value) return std::nullopt;
                const auto format = ParseOutputFormat(*value);
                if (!format) {
                    problem = "unknown format '" + *value + "' (tsv, csv or json)";
                    return std::nullopt;
                }
                options.format = *format;
            } else if (IsOption(argument, "--ext")) {
                const auto value = OptionValue(arguments, i, "--ext", problem);
                if (!value) return std::nullopt;
                const auto extensions = ParseExtensionList(*value, problem);
                if (!extensions) return std::nullopt;
                // Repeated --ext lists add up, so "--ext c --ext h" counts the same files as
                // "--ext c,h".
                options.extensions.insert(options.extensions.end(), extensions->begin(),
                                          extensions->end());
            } else if (IsOption(argument, "--exclude-dir")) {
                const auto value = OptionValue(arguments, i, "--exclude-dir", problem);
                if (!value) return std::nullopt;
                const auto pattern = ParseDirectoryPattern(*value, problem);
                if (!pattern) return std::nullopt;
                options.excludedDirectories.push_back(*pattern);
            } else if (argument == "--strict") {
                options.strict = true;
            } else {
                problem = "unknown option '" + argument + "'";
                return std::nullopt;
            }
            continue;
        }
        // A second positional argument is refused rather than replacing the first.
        if (havePath) {
            problem = "only one PATH can be counted";
            return std::nullopt;
        }
        options.path = argument;
        havePath = true;
    }
    // Exactly one of --type and --ext must be given; the next check refuses both.
    if (options.projectType == 0 && options.extensions.empty()) {
        problem = "no project type given (--type or --ext)";
        return std::nullopt;
    }
    if (options.projectType != 0 && !options.extensions.empty()) {
        problem = "--type and --ext cannot be combined: --ext names every extension to count";
        return std::nullopt;
    }
    // Only the plain output may take --reports or --null.
    if (options.format != OutputFormat::Plain && (options.reports || options.lineEnd == '\0')) {
        problem = "--format cannot be combined with --reports or --null: it writes names intact";
        return std::nullopt;
    }
    // An empty argument never looks like an option (its size is not above 1), so it arrives here
    // as the path and is refused.
    if (!havePath || options.path.empty()) {
        problem = "no PATH given";
        return std::nullopt;
    }
    return options;
}

}  // namespace mirrel::cli
