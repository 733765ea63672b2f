#pragma once
// The options of mirrel-count that read git: a revision's tree, the change between two sides,
// and directory walks that keep only what git keeps. Parsed with the rest (Options.h); run by
// GitCommands.h.

#include <string>
#include <string_view>

#include "HistoryOptions.h"

namespace mirrel::cli {

struct Options;

struct GitOptions {
    std::string revision;      // --rev: count this revision's tree instead of the directory
    std::string diffFrom;      // --diff A
    std::string diffTo;        // ... B: the first PATH after --diff
    bool gitignore = false;    // --gitignore: pass over what git ignores
    bool tracked = false;      // --tracked: only the files in the index
    bool showSkipped = false;  // --show-skipped: name each entry passed over, and why
    // Set once a revision's tree is opened: the name its files stand below ("HEAD:src", or
    // "HEAD:" at the top), where a breakdown's folders start instead of PATH.
    std::string treeRoot;
    HistoryOptions history;  // --history, --every (HistoryOptions.h)

    bool Any() const {
        return !revision.empty() || !diffFrom.empty() || gitignore || tracked || showSkipped ||
               history.given;
    }
    // A revision's file name below treeRoot ("HEAD:src/a.cpp" gives "a.cpp"); the name as it is
    // when there is no treeRoot.
    std::string_view InTree(std::string_view path) const;
    // With --diff the first PATH is its B: true (and B taken) when `firstPath` is that.
    bool TakesPath(const std::string& firstPath);
};

// The --help lines of these options.
extern const std::string_view kGitUsage;

// Each option's own parser, for the option table.
bool SetRevision(Options& options, const std::string& value, std::string& problem);
bool SetDiffFrom(Options& options, const std::string& value, std::string& problem);
bool SetGitignore(Options& options, const std::string& value, std::string& problem);
bool SetTracked(Options& options, const std::string& value, std::string& problem);
bool SetShowSkipped(Options& options, const std::string& value, std::string& problem);

// Once the command line is read: takes B of --diff from `path` when only one PATH was given, and
// chooses where the diff looks. False, with `problem` set, when --diff has no B.
bool FinishGitOptions(GitOptions& git, std::string& path, bool& havePath, std::string& problem);

}  // namespace mirrel::cli
