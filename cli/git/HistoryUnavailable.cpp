// --history in a build without libgit2.

#include <cstdio>

#include "GitCommands.h"
#include "HistoryWriter.h"

namespace mirrel::cli {

int RunHistory(const Options&, std::FILE*, bool) {
    std::fputs("mirrel-count: git options are not available in this build\n", stderr);
    return kExitGitProblem;
}

}  // namespace mirrel::cli
