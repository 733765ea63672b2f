#include "cli/git/GitHandOff.h"

#include <unistd.h>

#include <climits>
#include <string>

namespace mirrel::cli {
namespace {

// This program's own folder, from the kernel rather than argv[0], which the caller chooses.
std::string OwnFolder() {
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return {};
    const std::string path(self, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/'));
}

}  // namespace

void HandOffToGit(char** argv) {
    const std::string folder = OwnFolder();
    if (folder.empty()) return;
    for (const std::string& helper :
         {folder + "/mirrel-count-git",
          folder + "/../" MIRREL_LIBEXECDIR "/mirrel/mirrel-count-git"}) {
        if (::access(helper.c_str(), X_OK) == 0) ::execv(helper.c_str(), argv);
    }
}

}  // namespace mirrel::cli
