#pragma once
// --diff between two directories, in a repository or not: files are paired by their path below
// each directory; a file whose exact bytes moved to another path is renamed. The line diff is
// libgit2's, as for revisions. Folders named .git are not entered, links to folders not followed.

#include <string>
#include <vector>

#include "GitDiff.h"

namespace mirrel::git {

bool DiffDirectories(const DiffRequest& request, std::vector<DiffedFile>& files,
                     std::string& error);

}  // namespace mirrel::git
