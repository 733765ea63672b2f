/*
 * Tries to replace this process with mirrel-count-git, first beside this program and then under
 * the libexec folder relative to it.
 */
#include "cli/git/GitHandOff.h"

#include <string>

#include "platform/OwnProgram.h"

namespace mirrel::cli {

void HandOffToGit(char** argv) {
    const std::string folder = platform::OwnFolder();
    // Without this program's own folder no helper path can be built, so it returns and the caller
    // goes on as a build without git.
    if (folder.empty()) return;
    for (const std::string& helper :
         {folder + "/mirrel-count-git",
          folder + "/../" MIRREL_LIBEXECDIR "/mirrel/mirrel-count-git"}) {
        // When this returns, that candidate did not start and the loop tries the next one; after
        // both, the function returns.
        platform::ReplaceProcess(helper, argv);
    }
}

}  // namespace mirrel::cli
