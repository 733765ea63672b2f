// The option table: every spelling of an option, the types and the job limit of the engine, and
// the exact message of each refusal.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "cli/options/Options.h"
#include "engine/types/ProjectTypes.h"
#include "engine/walk/JobLimits.h"

namespace mirrel::cli {
namespace {

using Arguments = std::vector<std::string>;

// Parses arguments that must be accepted. On a refusal it records a test failure that carries the
// problem text, then returns a default-constructed Options so the caller's own check still runs.
Options Parsed(const Arguments& arguments) {
    std::string problem;
    const auto options = ParseOptions(arguments, problem);
    EXPECT_TRUE(options) << ::testing::PrintToString(arguments) << ": " << problem;
    return options.value_or(Options{});
}

// Parses arguments that must be refused and returns the problem text ParseOptions wrote. If the
// arguments are wrongly accepted, the failure is recorded and the returned string is whatever
// ParseOptions left in it.
std::string Refusal(const Arguments& arguments) {
    std::string problem;
    EXPECT_FALSE(ParseOptions(arguments, problem)) << ::testing::PrintToString(arguments);
    return problem;
}

// Each case pairs a spelling with a predicate over only the fields that spelling should set. For
// example, "-rj4" bundles -r with -j taking the joined "4", so reports is true and jobs is 4,
// while "-rj" "4" takes the value from the next argument instead.
TEST(Options, EverySpellingOfAnOptionMeansTheSame) {
    // The std::function predicates let each case name different fields, such as projectType, jobs,
    // lineEnd or format, without a shared expected struct.
    const std::vector<std::pair<Arguments, std::function<bool(const Options&)>>> cases = {
        {{"-t", "cpp", "p"}, [](const Options& o) { return o.projectType == 1; }},
        {{"--type=cpp", "p"}, [](const Options& o) { return o.projectType == 1; }},
        {{"--type", "cs", "p"}, [](const Options& o) { return o.projectType == 2; }},
        {{"p", "-t", "3"}, [](const Options& o) { return o.projectType == 3 && o.path == "p"; }},
        {{"-t", "1", "-j", "4", "p"}, [](const Options& o) { return o.jobs == 4; }},
        {{"-t", "1", "--jobs", "4", "p"}, [](const Options& o) { return o.jobs == 4; }},
        {{"-t", "1", "--jobs=4", "p"}, [](const Options& o) { return o.jobs == 4; }},
        // Short options as getopt takes them: a value joined on, and several behind one "-".
        {{"-t1", "-j4", "p"}, [](const Options& o) { return o.projectType == 1 && o.jobs == 4; }},
        {{"-tcpp", "p"}, [](const Options& o) { return o.projectType == 1; }},
        {{"-tall", "p"}, [](const Options& o) { return o.breakdown.allTypes; }},
        {{"-r0", "-t", "1", "p"}, [](const Options& o) { return o.reports && o.lineEnd == '\0'; }},
        {{"-rj", "4", "-t1", "p"}, [](const Options& o) { return o.reports && o.jobs == 4; }},
        {{"-rj4", "-t1", "p"}, [](const Options& o) { return o.reports && o.jobs == 4; }},
        {{"-t", "1", "p"}, [](const Options& o) { return o.jobs == 0; }},
        {{"-t", "1", "-r", "p"}, [](const Options& o) { return o.reports; }},
        {{"-t", "1", "--reports", "p"}, [](const Options& o) { return o.reports; }},
        {{"-t", "1", "-0", "p"}, [](const Options& o) { return o.lineEnd == '\0'; }},
        {{"-t", "1", "--null", "p"}, [](const Options& o) { return o.lineEnd == '\0'; }},
        {{"-t", "1", "--strict", "p"}, [](const Options& o) { return o.strict; }},
        {{"-t", "1", "--split", "p"}, [](const Options& o) { return o.split; }},
        {{"-t", "1", "p"}, [](const Options& o) { return !o.split; }},
        {{"-t", "1", "--format=tsv", "p"},
         [](const Options& o) { return o.format == OutputFormat::Tsv; }},
        {{"-t", "1", "--format", "csv", "p"},
         [](const Options& o) { return o.format == OutputFormat::Csv; }},
        {{"-t", "1", "--format", "json", "p"},
         [](const Options& o) { return o.format == OutputFormat::Json && !o.reports; }},
        {{"--ext", "c,.h", "--ext=cc", "p"},
         [](const Options& o) {
             // --ext collects across repeated options and splits on commas, and a leading dot is
             // dropped. So "c,.h" and then "=cc" gives c, h, cc, and projectType stays 0 because
             // no type was named.
             return o.projectType == 0 && o.extensions == std::vector<std::string>{"c", "h", "cc"};
         }},
        {{"-t", "1", "--exclude-dir", "build/", "--exclude-dir=.*", "p"},
         [](const Options& o) {
             // The trailing slash of "build/" is removed, while ".*" is kept as written because it
             // is a name pattern, not a path.
             return o.excludedDirectories == std::vector<std::string>{"build", ".*"};
         }},
        // A value is taken as it is, even when it looks like an option.
        {{"-t", "1", "--exclude-dir", "-r", "p"},
         [](const Options& o) { return !o.reports && o.excludedDirectories[0] == "-r"; }},
        {{"-t", "1", "--", "-r"}, [](const Options& o) { return !o.reports && o.path == "-r"; }},
        {{"-t", "1", "-"}, [](const Options& o) { return o.path == "-"; }},
        // Help and version win over what follows them, not over an error before them.
        {{"--help", "--bogus"}, [](const Options& o) { return o.action == Options::Action::Help; }},
        {{"-V", "-h"}, [](const Options& o) { return o.action == Options::Action::Version; }},
    };
    // Predicates carry no message, so the argument list is printed on failure to tell which case
    // broke.
    for (const auto& [arguments, holds] : cases) {
        EXPECT_TRUE(holds(Parsed(arguments))) << ::testing::PrintToString(arguments);
    }
}

// The loop runs over the engine's kProjectTypes, so a type added there is checked here unchanged.
// Both its name and its number must parse to its number, and Usage must list it.
TEST(Options, TypesAreTheEnginesByNumberAndByName) {
    for (const ProjectTypeInfo& type : kProjectTypes) {
        EXPECT_EQ(Parsed({"-t", std::string(type.name), "p"}).projectType, type.number);
        EXPECT_EQ(Parsed({"--type=" + std::to_string(type.number), "p"}).projectType, type.number);
        // --help names each of them with its extensions.
        std::string listed = std::to_string(type.number) + " or " + std::string(type.name) + " (" +
                             std::string(type.label) + ":";
        // Each extension is appended as " .ext" and the ")" is added at the find. Usage must
        // therefore list exactly these extensions, in this order, before the parenthesis closes.
        for (const std::string_view extension : type.extensions)
            listed += " ." + std::string(extension);
        EXPECT_NE(Usage().find(listed + ")"), std::string::npos) << listed;
    }
    // One more than the number of entries in kProjectTypes, used as the first number past the
    // known types.
    const std::string beyond = std::to_string(kProjectTypes.size() + 1);
    // The hint given when no name is near enough to suggest. Numbers out of range, "01" and the
    // empty name all get it.
    const std::string none = " (mirrel-count --languages lists the languages)";
    // Names close to a known one get suggestions instead. "CPP" is refused even though "cpp"
    // exists, so matching is by exact text.
    for (const auto& [name, close] : std::vector<std::pair<std::string, std::string>>{
             {"0", none},
             {beyond, none},
             {"01", none},
             {"", none},
             {"CPP", " (close names: cpp cppasm)"},
             {"pyton", " (close names: python)"},
             {"python,rsut", " (close names: rst rust)"}}) {
        // Only the part after the first comma is quoted back: "python,rsut" gives "rsut". For a
        // name without a comma, find returns npos and npos + 1 wraps to 0, so the whole name is
        // quoted.
        const std::string item = name.substr(name.find(',') + 1);
        EXPECT_EQ(Refusal({"-t", name, "p"}), "unknown type or language '" + item + "'" + close);
    }
    // Languages by short name or name, in a list; a type counts on its own.
    const Options languages = Parsed({"-t", "python,sh", "--type=C++", "p"});
    EXPECT_EQ(languages.languages.size(), 3u);
    EXPECT_EQ(languages.projectType, 0);
    // With no -t at all every language is counted; naming a language turns that off.
    EXPECT_TRUE(Parsed({"p"}).everyLanguage);
    EXPECT_FALSE(Parsed({"-t", "c", "p"}).everyLanguage);
    // A type inside a comma list is refused naming that type. A type in a separate -t gets the
    // general message checked next.
    EXPECT_EQ(Refusal({"-t", "python,cpp", "p"}),
              "the project type 'cpp' counts on its own: it cannot be listed with languages");
    EXPECT_EQ(Refusal({"-t", "python", "-t", "cpp", "p"}),
              "a project type counts on its own: it cannot be given with languages");
    EXPECT_EQ(Refusal({"-t", "python", "--ext", "c", "p"}),
              "--type and --ext cannot be combined: --ext names every extension to count");
    EXPECT_EQ(Parsed({"--languages"}).action, Options::Action::Languages);
}

// Accepted values run from 1 to kMaxJobs inclusive, both ends checked; when -j is not given, jobs
// stays 0.
TEST(Options, JobsRunFromOneToTheEnginesLimit) {
    const std::string limit = std::to_string(kMaxJobs);
    EXPECT_EQ(Parsed({"-t", "1", "-j", "1", "p"}).jobs, 1);
    EXPECT_EQ(Parsed({"-t", "1", "-j", limit, "p"}).jobs, kMaxJobs);
    const std::string beyond = std::to_string(kMaxJobs + 1);
    // Zero, one past the limit, a sign, trailing or leading text and the empty string are each
    // refused, with the value quoted back exactly as given.
    for (const std::string& value : {std::string("0"), beyond, std::string("-1"), std::string("4x"),
                                     std::string(" 4"), std::string("+4"), std::string("")}) {
        EXPECT_EQ(Refusal({"-t", "1", "--jobs=" + value, "p"}),
                  "--jobs takes a number from 1 to " + limit + ", not '" + value + "'");
    }
    // The limit shown in --help must be the same constant the parser enforces.
    EXPECT_NE(Usage().find("with N threads (1 to " + limit + ";"), std::string::npos);
}

TEST(Options, RefusalsSayWhatIsWrong) {
    // Each pair gives arguments and the exact refusal text. "--bogus" before "--help" and "-t 9"
    // before "-V" are refused, because help and version win only over what follows them.
    const std::vector<std::pair<Arguments, std::string>> cases = {
        {{"--typecpp", "p"}, "unknown option '--typecpp'"},
        {{"--type:cpp", "p"}, "unknown option '--type:cpp'"},
        {{"--bogus=1", "p"}, "unknown option '--bogus=1'"},
        {{"-x", "p"}, "unknown option '-x'"},
        {{"-t1", "-rx", "p"}, "unknown option '-x' in '-rx'"},
        {{"-t", "1", "-j4r", "p"},
         "--jobs takes a number from 1 to " + std::to_string(kMaxJobs) + ", not '4r'"},
        {{"-t", "1", "--reports=yes", "p"}, "option '--reports' takes no value"},
        {{"-t", "1", "--strict=1", "p"}, "option '--strict' takes no value"},
        {{"-t", "1", "--rep", "p"}, "unknown option '--rep'"},  // no abbreviations
        {{"--bogus", "--help"}, "unknown option '--bogus'"},
        {{"-t", "9", "-V"},
         "unknown type or language '9' (mirrel-count --languages lists the languages)"},
        {{"-t"}, "option '-t' needs a value"},
        {{"-t", "1", "p", "--jobs"}, "option '--jobs' needs a value"},
        {{"-t", "1", "p", "--exclude-dir"}, "option '--exclude-dir' needs a value"},
        {{"-t", "1", "--format=xml", "p"}, "unknown format 'xml' (tsv, csv, json or html)"},
        {{"--ext=tar.gz", "p"}, "'tar.gz' in --ext 'tar.gz' is not an extension (such as c or .c)"},
        {{"--ext", "c,", "p"}, "'' in --ext 'c,' is not an extension (such as c or .c)"},
        {{"-t", "1", "--exclude-dir=a/b", "p"},
         "--exclude-dir takes the pattern of a directory name, not 'a/b'"},
        {{"-t", "1", "p", "q"}, "only one PATH can be counted"},
        {{"-t", "1"}, "no PATH given"},
        {{"-t", "1", ""}, "no PATH given"},
        {{"-t", "1", "--ext", "c", "p"},
         "--type and --ext cannot be combined: --ext names every extension to count"},
        {{"-t", "1", "--format", "csv", "-0", "p"},
         "--format cannot be combined with --reports or --null: it writes names intact"},
        {{"-t1", "-j"}, "option '-j' needs a value"},
        {{"-t1", "-rj"}, "option '-j' needs a value"},
        {{"-t", "1", "--diff", "a", "b", "-0"},
         "--diff writes a table or --format records, not --reports or --null"},
        {{"-t", "1", "--diff", "a", "b", "--top", "3"},
         "--diff writes one row per changed file: it cannot be combined with --by-dir or --top"},
        {{"-t", "1", "--diff", "a", "b", "--by-dir"},
         "--diff writes one row per changed file: it cannot be combined with --by-dir or --top"},
        {{"-t", "1", "--rev", "HEAD", "--diff", "a", "b"},
         "--rev and --diff cannot be combined: --diff names both revisions"},
        {{"-t", "1", "--show-skipped", "p"},
         "--show-skipped goes with --rev, --gitignore, --tracked or a count by language"},
        // --type all with another type, whichever comes first (--ext: BreakdownTest).
        {{"-t", "all", "-t", "cpp", "p"},
         "--type all counts every language: it takes no other --type or --ext"},
        {{"-t", "cpp", "-tall", "p"},
         "--type all counts every language: it takes no other --type or --ext"},
    };
    // Refusal also fails the test if any of these is accepted.
    for (const auto& [arguments, problem] : cases) EXPECT_EQ(Refusal(arguments), problem);
}

// Each option has one entry in --help, and every option in the table has one.
TEST(Options, HelpListsEachOptionOnce) {
    // Holds the long name of every entry line in Usage, once per line it appears on.
    std::vector<std::string> entries;
    std::size_t start = 0;
    // Walks Usage line by line using newline positions; any text after the last newline is not
    // examined.
    for (std::size_t end; (end = Usage().find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = Usage().substr(start, end - start);
        // "  -t, --type TYPE ..." or "      --ext LIST ...": the entry's long name.
        if (!line.starts_with("  -") && !line.starts_with("      --")) continue;
        const std::size_t dashes = line.find("--");
        // The long name stops at a space, '=' or '[', so "--type TYPE" and "--jobs=N" both give
        // the bare option name.
        const std::size_t stop = line.find_first_of(" =[", dashes);
        entries.push_back(line.substr(dashes, stop - dashes));
    }
    // The long names this test requires, each to appear as exactly one entry.
    for (const char* option :
         {"--type",   "--ext",     "--exclude-dir", "--reports", "--jobs",         "--null",
          "--format", "--split",   "--strict",      "--by-dir",  "--top",          "--sort",
          "--rev",    "--diff",    "--gitignore",   "--tracked", "--show-skipped", "--languages",
          "--help",   "--version", "--history",     "--every"}) {
        // A count of 0 means the option is missing from --help; 2 means it is listed twice.
        EXPECT_EQ(std::count(entries.begin(), entries.end(), option), 1) << option;
    }
    // The total must equal the 22 names above, so an entry for an option not in this list also
    // fails.
    EXPECT_EQ(entries.size(), 22u) << ::testing::PrintToString(entries);
}

// A range is joined on with "=", so that "--history PATH" counts PATH's history, as git users
// write "--history" alone; --every takes its value either way.
TEST(Options, HistoryTakesItsRangeOnlyJoinedOn) {
    // "--history" alone takes no value, so "v1..v2" becomes the PATH and the range stays empty.
    const Options alone = Parsed({"--history", "v1..v2"});
    EXPECT_TRUE(alone.git.history.given);
    EXPECT_EQ(alone.git.history.range, "");
    EXPECT_EQ(alone.path, "v1..v2");
    // The joined form sets the range, while --every takes "week" as a separate argument.
    const Options joined = Parsed({"--history=v1..v2", "--every", "week", "p"});
    EXPECT_EQ(joined.git.history.range, "v1..v2");
    EXPECT_EQ(joined.git.history.every, HistoryEvery::Week);
    EXPECT_TRUE(joined.git.Any());  // handed to the git build
    // A number given to --every sets everyN and selects the per-commit mode.
    const Options every = Parsed({"--history", "--every=25", "p"});
    EXPECT_EQ(every.git.history.everyN, 25u);
    EXPECT_EQ(every.git.history.every, HistoryEvery::Commit);
    // "-1" is taken as the value of --every even though it looks like an option, and is then
    // refused with the value quoted.
    EXPECT_EQ(Refusal({"--history", "--split", "--every", "-1", "p"}),
              "--every takes a number of commits from 1, or day, week, month or year, not '-1'");
}

}  // namespace
}  // namespace mirrel::cli
