/*
 * Parses --history and --every into HistoryOptions and, once the command line is read, checks them
 * against the other options. --history may come once, and its range may be empty, which keeps the
 * first-parent history of HEAD. --every takes either a period name or a whole count.
 * HistoryRefusal runs before the general refusal table in ParseOptions, so its message is the one
 * shown when both would refuse.
 */
#include "HistoryOptions.h"

#include <charconv>

#include "Options.h"

namespace mirrel::cli {

const std::string_view kHistoryUsage =
    "      --history[=RANGE]  count every commit of the first-parent history of HEAD of the git\n"
    "                         repository that holds PATH, oldest first, or of RANGE: A..B (the\n"
    "                         commits after A up to B) or a revision (its history): a record\n"
    "                         per commit with its dates, files, lines and a column per language\n"
    "                         (per folder with --by-dir=DEPTH); only what changed is read\n"
    "      --every N|PERIOD   with --history: every Nth commit, or the last commit of each day,\n"
    "                         week, month or year; the first and the last are always counted\n";

bool SetHistory(Options& options, const std::string& value, std::string& problem) {
    HistoryOptions& history = options.git.history;
    if (history.given) {
        problem = "--history is given once: a count reads one history";
        return false;
    }
    // Only "--history=RANGE" brings a value, because the option table marks this option's value as
    // optional. A range such as "-x" is refused rather than read as a revision.
    if (!value.empty() && value.front() == '-') {
        problem = "--history takes a range such as v1.0..main, not '" + value + "'";
        return false;
    }
    history.given = true;
    history.range = value;
    return true;
}

bool SetEvery(Options& options, const std::string& value, std::string& problem) {
    HistoryOptions& history = options.git.history;
    constexpr std::pair<std::string_view, HistoryEvery> kPeriods[] = {
        {"day", HistoryEvery::Day},
        {"week", HistoryEvery::Week},
        {"month", HistoryEvery::Month},
        {"year", HistoryEvery::Year},
    };
    for (const auto& [name, period] : kPeriods) {
        if (value == name) {
            history.everyGiven = true;
            history.every = period;
            // A period resets the count to 1, so an earlier --every 5 leaves no trace; a later
            // --every overrides an earlier one either way.
            history.everyN = 1;
            return true;
        }
    }
    std::size_t count = 0;
    const char* const end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, count);
    // from_chars takes no sign or spaces, so "+3", " 3" and "3x" fail, and so does "0".
    if (error != std::errc{} || stop != end || count < 1) {
        problem = "--every takes a number of commits from 1, or day, week, month or year, not '" +
                  value + "'";
        return false;
    }
    history.everyGiven = true;
    history.every = HistoryEvery::Commit;
    history.everyN = count;
    return true;
}

std::string HistoryRefusal(const Options& options) {
    const HistoryOptions& history = options.git.history;
    if (!history.given) {
        // Without --history, a lone --every is the only refusal; every other option is free.
        return history.everyGiven ? "--every samples the commits of --history: give --history"
                                  : std::string();
    }
    const GitOptions& git = options.git;
    const std::pair<bool, std::string_view> kRefused[] = {
        {!git.revision.empty(), "--rev"},
        {!git.diffFrom.empty(), "--diff"},
        {git.gitignore, "--gitignore"},
        {git.tracked, "--tracked"},
        {git.showSkipped, "--show-skipped"},
        {options.reports, "--reports"},
        {options.lineEnd == '\0', "--null"},
        {!options.extensions.empty(), "--ext"},
        {!options.excludedDirectories.empty(), "--exclude-dir"},
        {options.breakdown.top > 0, "--top"},
        {options.breakdown.sortGiven, "--sort"},
    };
    // The first given option in the table's order is the one named, e.g. --rev before --ext when
    // both came.
    for (const auto& [given, name] : kRefused) {
        if (given) {
            return std::string(name) +
                   " cannot be combined with --history: a history is a record per commit of "
                   "its whole tree";
        }
    }
    // A depth of -1 (no --by-dir) and any depth from 1 pass; only 0 is refused.
    if (options.breakdown.byDirectoryDepth == 0) {
        return "--by-dir with --history takes a depth from 1: the folders of the columns";
    }
    return {};
}

}  // namespace mirrel::cli
