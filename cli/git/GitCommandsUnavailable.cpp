// The git options in a build without libgit2.

#include <cstdio>

#include "GitCommands.h"

namespace mirrel::cli {
namespace {

// The one message for every git option, whether it comes through Prepare's problem or straight to
// stderr.
constexpr const char* kUnavailable = "git options are not available in this build";

}  // namespace

// Empty, since this build keeps no state; the defaulted constructor leaves m_parts null and no
// member here reads it.
struct GitWalk::Parts {};

GitWalk::GitWalk() = default;
GitWalk::~GitWalk() = default;

bool GitWalk::Prepare(const Options& options, const std::string&, SkipReport,
                      std::string& problem) {
    // A run without git options passes, so this build still counts the plain file system; any git
    // option fails with the one message.
    if (!options.git.Any()) return true;
    problem = kUnavailable;
    return false;
}

// A null source and an unchanged root give the plain walk, the only case Prepare lets through.
EntrySource* GitWalk::Source() const { return nullptr; }
std::string GitWalk::Root(const std::string& root) const { return root; }
std::string GitWalk::TreeRoot() const { return {}; }

int RunGitDiff(const Options&, std::FILE*, bool) {
    // Printed directly with the program name, since RunGitDiff has no problem string to hand back.
    std::fprintf(stderr, "mirrel-count: %s\n", kUnavailable);
    return kExitGitProblem;
}

}  // namespace mirrel::cli
