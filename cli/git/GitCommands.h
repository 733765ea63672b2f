#pragma once
// Runs what the git options ask for. Built with libgit2 when it was found (GitCommands.cpp);
// without it every git option is answered as not available (GitCommandsUnavailable.cpp).

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cli/options/Options.h"
#include "engine/walk/EntrySource.h"

namespace mirrel::cli {

// Exit status of a git option that cannot be honoured: the same as a usage error.
inline constexpr int kExitGitProblem = 2;

// Called with each entry that the walk passes over, and why (--show-skipped).
using SkipReport = std::function<void(const std::string& path, std::string_view reason)>;

// The entry source of a count that reads git: a revision's tree, or the file system filtered as
// git sees it.
class GitWalk {
public:
    GitWalk();
    ~GitWalk();

    // Sets the source up for `options` and the walk's `root` pattern. False with `problem` set
    // (one line) when they cannot be honoured. Without git options it does nothing.
    bool Prepare(const Options& options, const std::string& root, SkipReport onSkip,
                 std::string& problem);

    // The source to walk; null for the plain walk.
    EntrySource* Source() const;
    // The root pattern to walk: a revision's own, or `root` as it was.
    std::string Root(const std::string& root) const;
    // The name a revision's files stand below, for a breakdown's folders; empty for a walk of
    // the file system.
    std::string TreeRoot() const;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// --diff: writes the files that differ and the totals; the exit status.
int RunGitDiff(const Options& options, std::FILE* out, bool toTerminal);

}  // namespace mirrel::cli
