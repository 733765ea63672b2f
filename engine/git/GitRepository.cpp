#include "GitRepository.h"

#include <git2.h>

#include <mutex>
#include <optional>

#include "ObjectStore.h"
#include "platform/FileKinds.h"
#include "platform/FolderFiles.h"
#include "platform/Paths.h"

namespace mirrel::git {

void InitialiseLibrary() {
    static std::once_flag once;
    std::call_once(once, [] {
        git_libgit2_init();
        // Counting only reads: a second hash of every object read would double the cost of
        // reading it (git itself checks objects when it receives them, not on each read).
        git_libgit2_opts(GIT_OPT_ENABLE_STRICT_HASH_VERIFICATION, 0);
    });
}

void RepositoryCloser::operator()(git_repository* repository) const {
    git_repository_free(repository);
}
void TreeCloser::operator()(git_tree* tree) const { git_tree_free(tree); }

std::string LastError(const std::string& what) {
    const git_error* error = git_error_last();
    std::string text = what;
    if (error != nullptr && error->message != nullptr) {
        text += ": ";
        text += error->message;
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '.')) text.pop_back();
    for (char& c : text) {
        if (c == '\n') c = ' ';
    }
    return text;
}

namespace {

// A path in the form libgit2 gives and takes: "/" between folders, also on Windows ("C:/src/a").
std::string GitForm(std::string path) {
    for (char& c : path) {
        if (platform::IsPathSeparator(c)) c = '/';
    }
    return path;
}

// Where the folder part of `path` (in GitForm) ends: a root ("/", "C:/") keeps its "/". Npos when
// `path` has no folder part.
std::size_t FolderEnd(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return slash;
    const bool root = slash == 0 || (slash == 2 && path[1] == ':') ||
                      path.find_first_not_of('/') == std::string::npos;
    return root ? slash + 1 : slash;
}

}  // namespace

std::string ResolvedPath(const std::string& path) {
    // The deepest part that exists is resolved by the system; the rest is appended as written.
    std::string head = path.empty() ? "." : GitForm(path);
    std::string tail;
    for (;;) {
        if (std::optional<std::string> resolved = platform::ResolvedExistingPath(head)) {
            std::string result = GitForm(std::move(*resolved));
            if (!tail.empty()) result += (result.ends_with('/') ? "" : "/") + tail;
            return result;
        }
        const std::size_t end = FolderEnd(head);
        const std::size_t slash = head.find_last_of('/');
        std::string name = slash == std::string::npos ? head : head.substr(slash + 1);
        std::string parent = end == std::string::npos ? "." : head.substr(0, end);
        // A root or a current folder the system cannot resolve (a drive that is not there, a
        // folder that was removed) has nothing left to take away.
        if (parent == head || name == "..") return {};
        head = std::move(parent);
        if (!name.empty() && name != ".") tail = tail.empty() ? name : name + "/" + tail;
    }
}

bool FindRepository(const std::string& path, FoundRepository& found, std::string& error) {
    InitialiseLibrary();
    const std::string absolute = ResolvedPath(path);
    // A place that is gone from the working tree may still be in a revision: the search starts
    // at the deepest folder that exists.
    std::string start = absolute;
    while (!start.empty() && !platform::Exists(start)) {
        const std::size_t end = FolderEnd(start);
        std::string parent = end == std::string::npos ? std::string() : start.substr(0, end);
        start = parent == start ? std::string() : std::move(parent);
    }
    git_repository* repository = nullptr;
    if (start.empty() || git_repository_open_ext(&repository, start.c_str(), 0, nullptr) != 0) {
        error = "'" + path + "' is not in a git repository";
        return false;
    }
    found.repository.reset(repository);
    found.gitDirectory = git_repository_path(repository);
    if (!UseCheckedObjects(repository, git_repository_commondir(repository), error)) return false;
    const char* workTree = git_repository_workdir(repository);
    found.workTree = workTree != nullptr ? ResolvedPath(workTree) : std::string();
    if (!found.workTree.empty() && found.workTree.back() != '/') found.workTree += '/';
    found.inside.clear();
    // In a bare repository a path below its folder names that path inside the revision.
    std::string top = found.workTree;
    if (top.empty()) {
        top = ResolvedPath(found.gitDirectory);
        if (!top.empty() && top.back() != '/') top += '/';
    }
    const std::string withSlash = absolute.ends_with('/') ? absolute : absolute + "/";
    if (withSlash.compare(0, top.size(), top) != 0) {
        error = "'" + path + "' is not in the working tree of its repository";
        return false;
    }
    if (withSlash.size() > top.size()) found.inside = absolute.substr(top.size());
    if (!found.workTree.empty() && (found.inside == ".git" || found.inside.starts_with(".git/"))) {
        error = "'" + path + "' is inside the .git folder, not in the working tree";
        return false;
    }
    return true;
}

std::string ObjectProblemText(ObjectProblem problem) {
    switch (problem) {
        case ObjectProblem::Missing:
            return "its object is missing from the repository";
        case ObjectProblem::Corrupt:
            return "its object in the repository is damaged";
        case ObjectProblem::OutOfMemory:
            return "out of memory";
        case ObjectProblem::Unreadable:
            return "its object in the repository cannot be read";
        case ObjectProblem::None:
            break;
    }
    return {};
}

namespace {

// The commits where a shallow history ends, as .git/shallow lists them.
std::string ShallowEnd(git_repository* repository) {
    std::string ends;
    std::string shallow;
    if (!platform::ReadWholeFile(std::string(git_repository_commondir(repository)) + "shallow",
                                 shallow)) {
        return ends;
    }
    for (std::size_t start = 0; start + 40 <= shallow.size();) {
        std::size_t end = shallow.find('\n', start);
        if (end == std::string::npos) end = shallow.size();
        if (!ends.empty()) ends += ", ";
        ends += shallow.substr(start, 12);
        start = end + 1;
    }
    return ends;
}

}  // namespace

TreeHandle RevisionTree(git_repository* repository, const std::string& revision,
                        std::string& error) {
    git_object* object = nullptr;
    if (revision.empty() || revision.front() == '-') {
        error = "'" + revision + "' is not a revision";
        return nullptr;
    }
    ResetObjectProblem();
    if (git_revparse_single(&object, repository, revision.c_str()) != 0) {
        const ObjectProblem problem = LastObjectProblem();
        if (problem != ObjectProblem::None && problem != ObjectProblem::Missing) {
            error = "revision '" + revision + "' cannot be read: " +
                    (problem == ObjectProblem::OutOfMemory ? "out of memory"
                                                           : "an object of it is damaged");
        } else if (git_repository_head_unborn(repository) == 1) {
            error = "unknown revision '" + revision + "': the repository has no commits yet";
        } else if (git_repository_is_shallow(repository) == 1) {
            error = "unknown revision '" + revision +
                    "': the history is shallow and ends at commit " + ShallowEnd(repository);
        } else {
            error = "unknown revision '" + revision + "'";
        }
        return nullptr;
    }
    git_object* tree = nullptr;
    ResetObjectProblem();
    const int peeled = git_object_peel(&tree, object, GIT_OBJECT_TREE);
    const git_object_t type = git_object_type(object);
    git_object_free(object);
    if (peeled != 0) {
        const ObjectProblem problem = LastObjectProblem();
        if (problem != ObjectProblem::None) {
            error = "revision '" + revision + "' cannot be read: " +
                    (problem == ObjectProblem::Missing ? "its tree is missing from the repository"
                     : problem == ObjectProblem::OutOfMemory ? "out of memory"
                                                             : "its tree is damaged");
        } else {
            error = "revision '" + revision + "' has no tree: it names " +
                    (type == GIT_OBJECT_BLOB ? "a file" : "no commit or tree");
        }
        return nullptr;
    }
    return TreeHandle(reinterpret_cast<git_tree*>(tree));
}

}  // namespace mirrel::git
