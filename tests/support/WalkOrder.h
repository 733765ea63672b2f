#pragma once
// The order the walk must report files in, derived from the listings alone: a directory's own
// files in listing order, then its subdirectories in reverse listing order, each with its whole
// subtree. Links to directories are followed, as the walk follows them.

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/TestTree.h"

namespace mirrel::testing {

inline void WalkOrder(const std::string& directory, std::vector<std::string>& files,
                      const std::function<bool(const std::string& name)>& admit) {
    std::vector<std::string> subdirectories;
    for (const std::string& name : ListingOrder(directory)) {
        const std::string path = directory + "/" + name;
        struct stat status {};
        if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            subdirectories.push_back(path);
        } else if (admit(name)) {
            files.push_back(path);
        }
    }
    std::for_each(subdirectories.rbegin(), subdirectories.rend(),
                  [&](const std::string& subdirectory) { WalkOrder(subdirectory, files, admit); });
}

inline std::vector<std::string> WalkOrder(const std::string& directory,
                                          const std::function<bool(const std::string&)>& admit) {
    std::vector<std::string> files;
    WalkOrder(directory, files, admit);
    return files;
}

}  // namespace mirrel::testing
