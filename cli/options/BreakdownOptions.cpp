/*
 * Turns the values of --by-dir, --top and --sort into BreakdownOptions for the option table. Each
 * handler refuses a bad value with a problem text. Two checks run once the command line is read:
 * whether --type all came alone, and whether the output waits for the whole tree. TypeOfPath maps
 * a file name to the first project type whose extensions admit it.
 */
#include "BreakdownOptions.h"

#include <charconv>

#include "Options.h"
#include "engine/types/ProjectTypes.h"
#include "platform/Paths.h"

namespace mirrel::cli {
namespace {

constexpr int kMaxDepth = 1000;

// Accepts only a value that is a whole decimal number within [minimum, maximum]. "3" passes; "3x",
// "" and " 3" fail the parse; "-1" parses but fails the minimum.
bool ParseCount(const std::string& value, int minimum, int maximum, int& number) {
    const char* const end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, number);
    return error == std::errc{} && stop == end && number >= minimum && number <= maximum;
}

}  // namespace

bool SetByDirectory(Options& options, const std::string& value, std::string& problem) {
    int depth = 1;
    // A bare --by-dir arrives with an empty value and keeps depth 1, while "--by-dir=5" gives 5.
    if (!value.empty() && !ParseCount(value, 0, kMaxDepth, depth)) {
        problem = "--by-dir takes a depth from 0 to " + std::to_string(kMaxDepth) + ", not '" +
                  value + "'";
        return false;
    }
    options.breakdown.byDirectoryDepth = depth;
    return true;
}

bool SetTop(Options& options, const std::string& value, std::string& problem) {
    if (!ParseCount(value, 1, 1'000'000'000, options.breakdown.top)) {
        problem = "--top takes a number of files from 1, not '" + value + "'";
        return false;
    }
    return true;
}

bool SetSort(Options& options, const std::string& value, std::string& problem) {
    struct Name {
        std::string_view name;
        BreakdownSort sort;
    };
    for (const Name& name :
         {Name{"lines", BreakdownSort::Lines}, Name{"files", BreakdownSort::Files},
          Name{"name", BreakdownSort::Name}}) {
        if (value == name.name) {
            options.breakdown.sort = name.sort;
            options.breakdown.sortGiven = true;
            return true;
        }
    }
    problem = "unknown sort '" + value + "' (lines, files or name)";
    return false;
}

void SetAllTypes(Options& options) { options.breakdown.allTypes = true; }

// It does not look at allTypes itself; the refusal table pairs it with that flag.
bool NamesOnlyAllTypes(const Options& options) {
    return options.projectType == 0 && options.extensions.empty() && options.languages.empty();
}

bool WantsBreakdown(const Options& options) {
    const BreakdownOptions& breakdown = options.breakdown;
    // A page is always built from the whole tree, so html wants the breakdown even without
    // --by-dir or --top.
    return breakdown.byDirectoryDepth >= 0 || breakdown.top > 0 ||
           options.format == OutputFormat::Html;
}

std::string BreakdownUsage() {
    return "      --by-dir[=DEPTH]   the lines and files of each folder down to DEPTH levels "
           "below\n"
           "                         PATH (default 1), largest first\n"
           "      --top N            the N files with the most lines\n"
           "      --sort KEY         order --by-dir and --top by lines (default), files or name\n";
}

int TypeOfPath(std::string_view path) {
    const std::size_t slash = platform::LastPathSeparator(path);
    const std::string_view extension =
        ExtensionOf(slash == std::string_view::npos ? path : path.substr(slash + 1));
    // Table order decides: the first type that admits the extension wins, and a name without a
    // matching extension gives 0.
    for (const ProjectTypeInfo& type : kProjectTypes) {
        if (AdmitExtension(type.number, extension) == Admission::Admitted) return type.number;
    }
    return 0;
}

}  // namespace mirrel::cli
