#pragma once
// One repository opened with libgit2, kept out of every header: the git sources and the diff
// reach it through this file only. Paths inside a repository use "/" and no leading "/".

#include <memory>
#include <string>

struct git_repository;
struct git_tree;

namespace mirrel::git {

struct RepositoryCloser {
    void operator()(git_repository* repository) const;
};
struct TreeCloser {
    void operator()(git_tree* tree) const;
};
using RepositoryHandle = std::unique_ptr<git_repository, RepositoryCloser>;
using TreeHandle = std::unique_ptr<git_tree, TreeCloser>;

// Sets libgit2 up once for the process; FindRepository does it too.
void InitialiseLibrary();

// libgit2's last error as one line, after `what` ("cannot read 'x': object not found").
std::string LastError(const std::string& what);

// A repository found from a path inside it (the path or any folder above it), and where the path
// stands in it.
struct FoundRepository {
    RepositoryHandle repository;
    std::string gitDirectory;  // to open the same repository again on another thread
    std::string workTree;      // absolute, ending in "/"; empty for a bare repository
    std::string inside;        // the path's place in the repository: "" for its top, "src/a"
                               // (in a bare repository, below the repository's folder)
};

// Opens the repository that holds `path` (which need not exist as long as a folder above it does).
// False with `error` set when there is none.
bool FindRepository(const std::string& path, FoundRepository& found, std::string& error);

// The tree of `revision` (anything that names a commit, a tag or a tree). Null with `error` set
// when it names nothing or its objects are missing (a shallow clone).
TreeHandle RevisionTree(git_repository* repository, const std::string& revision,
                        std::string& error);

enum class ObjectProblem;
// The end of a file's failure line for an object it could not have ("its object is missing from
// the repository").
std::string ObjectProblemText(ObjectProblem problem);

// `path` made absolute and free of "." "..", symbolic links resolved as far as it exists.
std::string ResolvedPath(const std::string& path);

}  // namespace mirrel::git
