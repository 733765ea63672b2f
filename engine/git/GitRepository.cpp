#include "GitRepository.h"

#include <git2.h>

#include <mutex>
#include <optional>

#include "platform/FileKinds.h"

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

std::string ResolvedPath(const std::string& path) {
    // The deepest part that exists is resolved by the system; the rest is appended as written.
    std::string head = path.empty() ? "." : path;
    std::string tail;
    for (;;) {
        if (std::optional<std::string> resolved = platform::ResolvedExistingPath(head)) {
            std::string result = std::move(*resolved);
            if (!tail.empty()) result += (result == "/" ? "" : "/") + tail;
            return result;
        }
        const std::size_t slash = head.find_last_of('/');
        std::string name = slash == std::string::npos ? head : head.substr(slash + 1);
        head = slash == std::string::npos ? "." : (slash == 0 ? "/" : head.substr(0, slash));
        if (name == "..") return {};  // above a part that does not exist: nothing to resolve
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
        const std::size_t slash = start.find_last_of('/');
        start = slash == std::string::npos || slash == 0 ? "/" : start.substr(0, slash);
    }
    git_repository* repository = nullptr;
    if (absolute.empty() || git_repository_open_ext(&repository, start.c_str(), 0, nullptr) != 0) {
        error = "'" + path + "' is not in a git repository";
        return false;
    }
    found.repository.reset(repository);
    found.gitDirectory = git_repository_path(repository);
    const char* workTree = git_repository_workdir(repository);
    found.workTree = workTree != nullptr ? ResolvedPath(workTree) : std::string();
    if (!found.workTree.empty() && found.workTree.back() != '/') found.workTree += '/';
    found.inside.clear();
    if (!found.workTree.empty()) {
        const std::string withSlash = absolute == "/" ? absolute : absolute + "/";
        if (withSlash.compare(0, found.workTree.size(), found.workTree) != 0) {
            error = "'" + path + "' is not in the working tree of its repository";
            return false;
        }
        if (withSlash.size() > found.workTree.size()) {
            found.inside = absolute.substr(found.workTree.size());
        }
    }
    if (found.inside == ".git" || found.inside.starts_with(".git/")) {
        error = "'" + path + "' is inside the .git folder, not in the working tree";
        return false;
    }
    return true;
}

TreeHandle RevisionTree(git_repository* repository, const std::string& revision,
                        std::string& error) {
    git_object* object = nullptr;
    if (revision.empty() || revision.front() == '-') {
        error = "'" + revision + "' is not a revision";
        return nullptr;
    }
    if (git_revparse_single(&object, repository, revision.c_str()) != 0) {
        error = LastError("unknown revision '" + revision + "'");
        return nullptr;
    }
    git_object* tree = nullptr;
    const int peeled = git_object_peel(&tree, object, GIT_OBJECT_TREE);
    git_object_free(object);
    if (peeled != 0) {
        error = LastError("revision '" + revision + "' has no tree");
        return nullptr;
    }
    return TreeHandle(reinterpret_cast<git_tree*>(tree));
}

}  // namespace mirrel::git
