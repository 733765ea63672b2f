#pragma once
// A revision against the working tree, as git diff REV sees it, without libgit2's scan of the
// working tree: the revision's tree against the index by libgit2, then each admitted file of the
// working tree against its index entry by its stamp (size, times, inode, owner) alone, read only
// where the stamp differs or cannot be trusted (written in the same instant as the index). The
// callers compare the bytes of every file listed, so a file listed whose bytes turn out the same
// is no change.

#include <git2/diff.h>
#include <git2/oid.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirrel::git {

struct WorkTreeChange {
    std::string path;    // in the repository
    bool aFile = false;  // a regular file in the revision, with this object
    git_oid aId{};
    bool bFile = false;  // a regular file in the working tree
};

enum class WorkTreeOutcome {
    Listed,      // `changes` holds every admitted path that may differ
    NotHere,     // this repository or system needs libgit2's own scan (conflicts, sparse
                 // entries, a case-insensitive index, no file stamps on this system, ...)
    TreeFailed,  // libgit2 could not compare the tree with the index: its error is set
};

// `inside` is a path in the repository ("" for all of it); `admitted` tells the files counted by
// their path in the repository.
WorkTreeOutcome ListWorkTreeChanges(git_repository* repository, git_tree* tree,
                                    const std::string& workTree, const std::string& inside,
                                    const git_diff_options& options,
                                    const std::function<bool(std::string_view path)>& admitted,
                                    std::vector<WorkTreeChange>& changes);

}  // namespace mirrel::git
