/*
 * Reads the argument list into an Options value. ParseOptions walks the arguments once, handing
 * each option to its entry in kOptions and each other argument to PATH or to --diff's B. It then
 * finishes the git options, asks HistoryRefusal and checks kRefusedCombinations in order. Each
 * handler writes straight into the Options being built and reports a refusal through `problem`;
 * the first refusal ends the parse. Help, version and the language list end it early with the
 * action set. The help text is built from the same tables of formats, project types and job
 * limits.
 */
#include "Options.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>

#include "engine/languages/LanguageTable.h"
#include "engine/types/ProjectTypes.h"
#include "engine/walk/JobLimits.h"

namespace mirrel::cli {
namespace {

// Pairs a --format value with the format it selects; kFormats lists them in the order that the
// help and the errors name them.
struct FormatName {
    std::string_view name;
    OutputFormat format;
};

constexpr FormatName kFormats[] = {
    {"tsv", OutputFormat::Tsv},
    {"csv", OutputFormat::Csv},
    {"json", OutputFormat::Json},
    {"html", OutputFormat::Html},
};

// "tsv, csv or json".
std::string FormatNames() {
    std::string names;
    for (std::size_t i = 0; i < std::size(kFormats); ++i) {
        // Joins the names with ", " and puts " or " before the last, so the four names give "tsv,
        // csv, json or html".
        if (i > 0) names += i + 1 < std::size(kFormats) ? ", " : " or ";
        names += kFormats[i].name;
    }
    return names;
}

// The project types as --help lists them, two to a line:
// "1 or cpp (C++ || C: .cpp .CPP .h .H), 2 or cs (C#: .cs .CS),".
std::string TypeList() {
    std::string list;
    for (std::size_t i = 0; i < kProjectTypes.size(); ++i) {
        const ProjectTypeInfo& type = kProjectTypes[i];
        // Each even index after the first starts a new line, indented to the help's text column,
        // so the types sit two per line.
        if (i > 0) list += i % 2 == 0 ? ",\n                         " : ", ";
        list += std::to_string(type.number) + " or ";
        list.append(type.name).append(" (").append(type.label).append(":");
        for (const std::string_view extension : type.extensions)
            list.append(" .").append(extension);
        list += ")";
    }
    return list;
}

std::string UsageText() {
    return "Usage: mirrel-count [--type TYPE | --ext LIST] [OPTION]... PATH\n"
           "Counts the lines of the source files in the tree below PATH: of every language, a "
           "table\n"
           "with a row per language, or of one project type, or of the languages or extensions "
           "given.\n"
           "\n"
           "  -t, --type TYPE        " +
           TypeList() +
           ",\n"
           "                         or all: every language, as without --type,\n"
           "                         or a comma list of languages, e.g. python,sh (the types keep "
           "their\n"
           "                         exact extensions; the language C++ is c++, which counts .cc "
           "too)\n"
           "      --languages        list the languages: name, short name, extensions, file "
           "names,\n"
           "                         the programs of a \"#!\" line and the comment syntax; then "
           "exit\n"
           "      --ext LIST         count the files with one of these extensions instead, e.g. "
           "c,h\n"
           "                         (matched exactly, case and all; a leading \".\" is dropped)\n"
           "      --exclude-dir PATTERN\n"
           "                         do not walk directories whose name matches PATTERN (*, ?, "
           "[...]);\n"
           "                         may be given more than once\n"
           "  -r, --reports          print one line per file, the total before it, a TAB and its "
           "path,\n"
           "                         then the final total, a TAB and \"Complete!\"\n"
           "  -j, --jobs N           read files with N threads (1 to " +
           std::to_string(kMaxJobs) +
           "; default: one per processor)\n"
           "  -0, --null             end each line of the output with a NUL byte instead of a "
           "newline,\n"
           "                         so that a file name holding a newline cannot be misread\n"
           "      --format FORMAT    tsv, csv or json: one record per file with its own line count "
           "and\n"
           "                         any failure, then the total and whether the tree was counted "
           "whole;\n"
           "                         html: one page for a browser: the languages, the folders, a "
           "treemap\n"
           "      --split            split the lines into code, comment and blank: three more\n"
           "                         columns (TAB-separated) after each total, or three more\n"
           "                         fields in every record of --format, three more columns in\n"
           "                         the tables of --by-dir and --top and on the page\n"
           "      --strict           exit with status 3 when files could not be read\n" +
           BreakdownUsage() + std::string(kGitUsage) + std::string(kHistoryUsage) +
           "  -h, --help             show this help and exit\n"
           "  -V, --version          show the version and exit\n"
           "\n"
           "PATH: a directory is counted with its whole tree; any other path stands for itself.\n"
           "Without --type or --ext every file of a language is counted, and each language's "
           "files,\n"
           "lines, code, comment and blank lines are printed, largest first, then the total; "
           "files\n"
           "that are not text, say they are generated or lie in a vendored folder have rows of "
           "their own.\n"
           "With a type or --ext and without --reports or --format the final total alone is "
           "printed.\n"
           "Files that cannot be read are named on standard error, one line each, and count 0.\n"
           "Exit status: 0 when the whole tree was counted; 1 when a directory could not be "
           "listed\n"
           "(its name and the reason, then \"Failed!\", on standard error; the output printed "
           "before\n"
           "stands) or the output could not be written; 2 for a usage error; 3 with --strict when "
           "the\n"
           "whole tree was counted but some files could not be read.\n";
}

const ProjectTypeInfo* FindProjectType(std::string_view name) {
    for (const ProjectTypeInfo& type : kProjectTypes) {
        // A type is found by its short name or by its number written in decimal, so "--type 2" and
        // that type's short name find the same entry.
        if (name == type.name || name == std::to_string(type.number)) return &type;
    }
    return nullptr;
}

// "unknown type or language 'pyton' (close names: python)": a project type's short name that
// differs only in case or by one slip comes first.
std::string UnknownType(std::string_view name) {
    std::string problem = "unknown type or language '";
    problem.append(name).append("' (");
    std::vector<std::string_view> close;
    for (const ProjectTypeInfo& type : kProjectTypes) {
        const bool near = name.size() == type.name.size() &&
                          std::ranges::mismatch(name, type.name, [](char a, char b) {
                              // A type name counts as close only if it has the same length and
                              // matches letter for letter once case is ignored. OR-ing 0x20 lowers
                              // an ASCII capital, so "CPP" is close to "cpp".
                              return (a | 0x20) == (b | 0x20);
                          }).in1 == name.end();
        if (near) close.push_back(type.name);
    }
    // Language names from the table follow the types; when neither gives any, the message points
    // to --languages instead.
    for (const std::string_view language : CloseLanguageNames(name)) close.push_back(language);
    if (close.empty()) return problem + "mirrel-count --languages lists the languages)";
    problem += "close names:";
    for (const std::string_view candidate : close) problem.append(" ").append(candidate);
    return problem + ")";
}

// A project type (its short name or number), all, or a comma list of languages of the table.
bool SetType(Options& options, const std::string& value, std::string& problem) {
    // This check comes before the type table, so "all" is never looked up as a type or a language.
    if (value == kAllTypesName) {
        SetAllTypes(options);
        return true;
    }
    if (const ProjectTypeInfo* type = FindProjectType(value)) {
        options.projectType = type->number;
        return true;
    }
    std::vector<std::uint16_t> languages;
    for (std::size_t start = 0;;) {
        // Splits at each comma. The last item runs to the end, because find returns npos there and
        // min clamps it to the size; "python,sh" gives python, then sh.
        const std::size_t comma = std::min(value.find(',', start), value.size());
        const std::string_view item = std::string_view(value).substr(start, comma - start);
        // A type name inside a comma list is refused outright, because a type cannot be mixed with
        // languages.
        if (FindProjectType(item)) {
            problem = "the project type '" + std::string(item) +
                      "' counts on its own: it cannot be listed with languages";
            return false;
        }
        const auto language = FindLanguage(item);
        if (!language) {
            problem = UnknownType(item);
            return false;
        }
        languages.push_back(*language);
        if (comma == value.size()) break;
        start = comma + 1;
    }
    // Items are appended only after every one is found, so a refused list adds nothing. A repeated
    // --type adds to the languages already listed.
    options.languages.insert(options.languages.end(), languages.begin(), languages.end());
    return true;
}

bool SetJobs(Options& options, const std::string& value, std::string& problem) {
    int jobs = 0;
    const char* const end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, jobs);
    // The whole value must be digits within 1 to kMaxJobs, so "0", "4x" and a value too big for
    // int all fail.
    if (error != std::errc{} || stop != end || jobs < 1 || jobs > kMaxJobs) {
        problem =
            "--jobs takes a number from 1 to " + std::to_string(kMaxJobs) + ", not '" + value + "'";
        return false;
    }
    options.jobs = jobs;
    return true;
}

bool SetFormat(Options& options, const std::string& value, std::string& problem) {
    for (const FormatName& format : kFormats) {
        if (value == format.name) {
            options.format = format.format;
            return true;
        }
    }
    problem = "unknown format '" + value + "' (" + FormatNames() + ")";
    return false;
}

// "c,h" or ".c,.h". The extension is the text after a name's last ".", so one with a "." inside
// could never match.
bool AddExtensions(Options& options, const std::string& value, std::string& problem) {
    const std::string_view list = value;
    std::vector<std::string> extensions;
    for (std::size_t start = 0;;) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string_view item = list.substr(start, comma - start);
        // Only one leading '.' is dropped, so "..c" keeps a '.' and is refused.
        const std::string_view extension = item.starts_with('.') ? item.substr(1) : item;
        if (extension.empty() || extension.find('.') != std::string_view::npos) {
            // Built in steps: GCC 12 warns wrongly (-Wrestrict) about "'" + std::string(item).
            std::string message("'");
            message.append(item).append("' in --ext '").append(value);
            problem = message.append("' is not an extension (such as c or .c)");
            return false;
        }
        extensions.emplace_back(extension);
        if (comma == list.size()) break;
        start = comma + 1;
    }
    // Items are collected locally and appended at the end, so one bad item leaves
    // options.extensions as it was, and repeated --ext options add up.
    options.extensions.insert(options.extensions.end(), extensions.begin(), extensions.end());
    return true;
}

// A pattern is matched against one directory name, so "build/" (as shells complete it) means
// "build", and a pattern with a "/" inside could never match: refused rather than ignored.
bool AddExcludedDirectory(Options& options, const std::string& value, std::string& problem) {
    std::string pattern = value;
    while (pattern.size() > 1 && pattern.back() == '/') pattern.pop_back();
    // Trailing slashes go, but a lone "/" stays and is refused by the '/' check, as is an empty
    // value; "build//" becomes "build".
    if (pattern.empty() || pattern.find('/') != std::string::npos) {
        problem = "--exclude-dir takes the pattern of a directory name, not '" + pattern + "'";
        return false;
    }
    options.excludedDirectories.push_back(pattern);
    return true;
}

// One row of the option table: how the option is spelled and how its value is taken. apply
// receives an empty value when none is given.
struct OptionSpec {
    std::string_view shortName;  // "-t"; empty when there is none
    std::string_view longName;   // "--type"
    bool takesValue;             // "-t VALUE", "-tVALUE", "--type VALUE" or "--type=VALUE"
    // Applies the option; false, with `problem` set, when its value is refused.
    bool (*apply)(Options& options, const std::string& value, std::string& problem);
    // Such an option never takes the next argument as its value, so in "--by-dir 2" the 2 is read
    // as a PATH.
    bool optionalValue = false;  // "--long" or "--long=VALUE" only
};

// FindShort and FindLong search this table from the top. The lambdas ignore the value and only set
// a field or an action.
constexpr OptionSpec kOptions[] = {
    {"-h", "--help", false,
     [](Options& o, const std::string&, std::string&) {
         o.action = Options::Action::Help;
         return true;
     }},
    {"-V", "--version", false,
     [](Options& o, const std::string&, std::string&) {
         o.action = Options::Action::Version;
         return true;
     }},
    {"", "--languages", false,
     [](Options& o, const std::string&, std::string&) {
         o.action = Options::Action::Languages;
         return true;
     }},
    {"-r", "--reports", false,
     [](Options& o, const std::string&, std::string&) {
         o.reports = true;
         return true;
     }},
    {"-0", "--null", false,
     [](Options& o, const std::string&, std::string&) {
         // The NUL line end is also how ReportsOrNull and HistoryRefusal tell that --null was
         // given.
         o.lineEnd = '\0';
         return true;
     }},
    {"-j", "--jobs", true, SetJobs},
    {"-t", "--type", true, SetType},
    {"", "--format", true, SetFormat},
    {"", "--ext", true, AddExtensions},
    {"", "--exclude-dir", true, AddExcludedDirectory},
    {"", "--rev", true, SetRevision},
    {"", "--diff", true, SetDiffFrom},
    {"", "--gitignore", false, SetGitignore},
    {"", "--tracked", false, SetTracked},
    {"", "--show-skipped", false, SetShowSkipped},
    {"", "--history", false, SetHistory, true},
    {"", "--every", true, SetEvery},
    {"", "--strict", false,
     [](Options& o, const std::string&, std::string&) {
         o.strict = true;
         return true;
     }},
    {"", "--split", false,
     [](Options& o, const std::string&, std::string&) {
         o.split = true;
         return true;
     }},
    {"", "--by-dir", false, SetByDirectory, true},
    {"", "--top", true, SetTop},
    {"", "--sort", true, SetSort},
};

const OptionSpec* FindShort(char name) {
    for (const OptionSpec& option : kOptions) {
        // Compares the letter after '-'; an entry with an empty short name never matches.
        if (option.shortName.size() == 2 && option.shortName[1] == name) return &option;
    }
    return nullptr;
}

const OptionSpec* FindLong(std::string_view name) {
    for (const OptionSpec& option : kOptions) {
        if (name == option.longName) return &option;
    }
    return nullptr;
}

// "--long", "--long=VALUE" or "--long VALUE"; `i` moves past a value taken from the next argument.
bool TakeLongOption(const std::vector<std::string>& arguments, std::size_t& i, Options& options,
                    std::string& problem) {
    const std::string& argument = arguments[i];
    const std::size_t equals = argument.find('=');
    // The name is the part before the first '=', so "--ext=c,h" looks up --ext, and any later '='
    // belongs to the value.
    const std::string_view name = std::string_view(argument).substr(0, equals);
    const OptionSpec* const option = FindLong(name);
    if (option == nullptr) {
        problem = "unknown option '" + argument + "'";
        return false;
    }
    std::string value;
    if (equals != std::string::npos) {
        // A flag given "=VALUE" is refused. An option with an optional value keeps everything
        // after '=', even an empty text.
        if (!option->takesValue && !option->optionalValue) {
            problem = "option '" + std::string(name) + "' takes no value";
            return false;
        }
        value = argument.substr(equals + 1);
    } else if (option->takesValue) {
        // An option that needs a value and ends the list is refused rather than given an empty
        // value.
        if (i + 1 == arguments.size()) {
            problem = "option '" + argument + "' needs a value";
            return false;
        }
        // Takes the next argument whatever it looks like, so "--ext -x" gives the value "-x", and
        // the handler decides what to do with it.
        value = arguments[++i];
    }
    return option->apply(options, value, problem);
}

// One or more short options in one argument, as "-r0": the first that takes a value takes the
// rest of the argument ("-j4", "-rj4") or, when nothing is left, the next argument ("-j 4").
bool TakeShortOptions(const std::vector<std::string>& arguments, std::size_t& i, Options& options,
                      std::string& problem) {
    const std::string& argument = arguments[i];
    // Starts after the '-' and applies each letter in turn; "-r0" sets reports, then the NUL line
    // end.
    for (std::size_t at = 1; at < argument.size(); ++at) {
        const OptionSpec* const option = FindShort(argument[at]);
        if (option == nullptr) {
            problem =
                at == 1 ? "unknown option '" + argument + "'"
                        : "unknown option '-" + argument.substr(at, 1) + "' in '" + argument + "'";
            return false;
        }
        std::string value;
        if (option->takesValue) {
            if (at + 1 < argument.size()) {
                value = argument.substr(at + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                problem = "option '" + std::string(option->shortName) + "' needs a value";
                return false;
            }
        }
        if (!option->apply(options, value, problem)) return false;
        // A value ends the group, having taken the rest. So does a help, version or language-list
        // action, which leaves the later letters unread.
        if (option->takesValue || options.action != Options::Action::Count) return true;
    }
    return true;
}

// A combination of options that cannot be honoured together, and what the refusal says.
struct RefusedCombination {
    bool (*holds)(const Options& options);
    std::string_view problem;
};

bool ReportsOrNull(const Options& o) { return o.reports || o.lineEnd == '\0'; }

// Both --rev and --diff read revisions instead of walking a directory.
bool RevisionWalk(const Options& o) { return !o.git.revision.empty() || !o.git.diffFrom.empty(); }

// Checked in this order once the whole command line is read; the first that holds is the refusal.
constexpr RefusedCombination kRefusedCombinations[] = {
    {[](const Options& o) { return o.breakdown.allTypes && !NamesOnlyAllTypes(o); },
     "--type all counts every language: it takes no other --type or --ext"},
    {[](const Options& o) {
         // Holds for a named type or a language list beside --ext. "--type all --ext c" has
         // already met the first row, because --type all sets neither field.
         return (o.projectType != 0 || !o.languages.empty()) && !o.extensions.empty();
     },
     "--type and --ext cannot be combined: --ext names every extension to count"},
    {[](const Options& o) { return o.projectType != 0 && !o.languages.empty(); },
     "a project type counts on its own: it cannot be given with languages"},
    {[](const Options& o) { return o.format != OutputFormat::Plain && ReportsOrNull(o); },
     "--format cannot be combined with --reports or --null: it writes names intact"},
    {[](const Options& o) { return !o.git.revision.empty() && !o.git.diffFrom.empty(); },
     "--rev and --diff cannot be combined: --diff names both revisions"},
    {[](const Options& o) { return RevisionWalk(o) && (o.git.gitignore || o.git.tracked); },
     "--gitignore and --tracked are for directory walks: a revision holds only the files git "
     "keeps"},
    {[](const Options& o) {
         // Refused only when none of the four things this names is there to report skipped
         // entries.
         return o.git.showSkipped && o.git.revision.empty() && !o.git.gitignore && !o.git.tracked &&
                !CountsLanguages(o);
     },
     "--show-skipped goes with --rev, --gitignore, --tracked or a count by language"},
    {[](const Options& o) {
         // Html passes here because WantsBreakdown counts the page as a breakdown, which --sort
         // then orders.
         return o.breakdown.sortGiven && o.breakdown.byDirectoryDepth < 0 && o.breakdown.top == 0 &&
                o.format != OutputFormat::Html;
     },
     "--sort orders the folders of --by-dir and the files of --top: give one of them"},
    {[](const Options& o) { return WantsBreakdown(o) && ReportsOrNull(o); },
     "--by-dir, --top and --format html cannot be combined with --reports or --null"},
    {[](const Options& o) { return !o.git.diffFrom.empty() && ReportsOrNull(o); },
     "--diff writes a table or --format records, not --reports or --null"},
    {[](const Options& o) {
         const BreakdownOptions& b = o.breakdown;
         // --by-dir=0 counts as given here, since the off value is -1.
         return !o.git.diffFrom.empty() && (b.byDirectoryDepth >= 0 || b.top > 0);
     },
     "--diff writes one row per changed file: it cannot be combined with --by-dir or --top"},
};

}  // namespace

const std::string& Usage() {
    // Built on the first call and kept for the rest of the run, so later calls return the same
    // string.
    static const std::string usage = UsageText();
    return usage;
}

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments,
                                    std::string& problem) {
    Options options;
    // havePath tells an empty PATH argument apart from no PATH at all: "" sets it, yet it is still
    // refused at the end.
    bool havePath = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // After "--" every argument is a PATH, even one that starts with '-'.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        // A lone "-" is one character long, so it is taken as a PATH, not an option.
        if (!optionsEnded && argument.size() > 1 && argument[0] == '-') {
            // A second '-' picks the long form; otherwise the argument is a group of short
            // letters.
            const bool taken = argument[1] == '-'
                                   ? TakeLongOption(arguments, i, options, problem)
                                   : TakeShortOptions(arguments, i, options, problem);
            if (!taken) return std::nullopt;
            // Help, version and the language list return at once, so later arguments are neither
            // read nor checked, and no PATH is required.
            if (options.action != Options::Action::Count) return options;
            continue;
        }
        // A second PATH is accepted only while --diff waits for its B: the earlier PATH becomes B
        // and this one becomes the folder compared.
        if (havePath && options.git.TakesPath(options.path)) {
            options.path = argument;
            continue;
        }
        if (havePath) {
            problem = "only one PATH can be counted";
            return std::nullopt;
        }
        options.path = argument;
        havePath = true;
    }
    // Computed from the final lists, after every --type and --ext, so it has to come after the
    // loop. --type all leaves all three empty and so sets it too.
    options.everyLanguage =
        options.projectType == 0 && options.extensions.empty() && options.languages.empty();
    // This must come before the PATH check. With --diff A B alone, B was stored as PATH and is
    // moved to diffTo here, and PATH becomes the folder compared.
    if (!FinishGitOptions(options.git, options.path, havePath, problem)) return std::nullopt;
    problem = HistoryRefusal(options);
    if (!problem.empty()) return std::nullopt;
    // Walked in table order, and only the first refusal is returned, so a command line with two
    // conflicts names just one.
    for (const RefusedCombination& refusal : kRefusedCombinations) {
        if (refusal.holds(options)) {
            problem = refusal.problem;
            return std::nullopt;
        }
    }
    // Checked last, so a refused combination is reported even when PATH is missing; an empty
    // argument given as PATH is refused here too.
    if (!havePath || options.path.empty()) {
        problem = "no PATH given";
        return std::nullopt;
    }
    return options;
}

}  // namespace mirrel::cli
