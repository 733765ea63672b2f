#include "GitDiff.h"

#include <git2.h>

#include <utility>

#include "DirectoryDiff.h"
#include "GitRepository.h"
#include "engine/lines/CountFileLines.h"
#include "engine/lines/LineRule.h"
#include "platform/FileKinds.h"

namespace mirrel::git {
namespace {

struct DiffCloser {
    void operator()(git_diff* diff) const { git_diff_free(diff); }
};
struct PatchCloser {
    void operator()(git_patch* patch) const { git_patch_free(patch); }
};

std::string_view NameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether a folder on the way to `path` is excluded.
bool InExcludedFolder(std::string_view path, const DiffRequest& request) {
    if (!request.excludedFolder) return false;
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) return false;
        if (request.excludedFolder(path.substr(start, slash - start))) return true;
        start = slash + 1;
    }
}

bool Admitted(const char* path, const DiffRequest& request) {
    return path != nullptr && request.admit(NameOf(path)) && !InExcludedFolder(path, request);
}

bool IsFileMode(std::uint16_t mode) {
    return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE ||
           mode == GIT_FILEMODE_UNREADABLE;
}

// One side's lines of a file: from the object database, or from the working tree.
std::int64_t SideLines(git_repository* repository, const git_diff_file& file, bool inWorkTree,
                       const std::string& workTree) {
    if (inWorkTree) return CountFileLines(workTree + file.path).lines;
    git_blob* blob = nullptr;
    if (git_blob_lookup(&blob, repository, &file.id) != 0) return 0;
    const std::int64_t lines =
        CountLinesInBytes(static_cast<const unsigned char*>(git_blob_rawcontent(blob)),
                          static_cast<std::size_t>(git_blob_rawsize(blob)));
    git_blob_free(blob);
    return lines;
}

void TurnRound(DiffedFile& file) {
    std::swap(file.linesA, file.linesB);
    std::swap(file.added, file.removed);
    if (file.status == DiffedFile::Status::Added) {
        file.status = DiffedFile::Status::Deleted;
    } else if (file.status == DiffedFile::Status::Deleted) {
        file.status = DiffedFile::Status::Added;
    } else if (file.status == DiffedFile::Status::Renamed) {
        std::swap(file.path, file.oldPath);
    }
}

}  // namespace

std::string_view StatusName(DiffedFile::Status status) {
    switch (status) {
        case DiffedFile::Status::Added:
            return "added";
        case DiffedFile::Status::Deleted:
            return "deleted";
        case DiffedFile::Status::Modified:
            return "modified";
        case DiffedFile::Status::Renamed:
            return "renamed";
    }
    return {};
}

bool DiffSides(const DiffRequest& request, std::vector<DiffedFile>& files, std::string& error) {
    if (platform::IsDirectory(request.a) && platform::IsDirectory(request.b)) {
        return DiffDirectories(request, files, error);
    }
    FoundRepository found;
    if (!FindRepository(request.where, found, error)) return false;
    git_repository* const repository = found.repository.get();
    // A working tree on the A side is compared as B and the result turned round at the end.
    const bool reversed = platform::IsDirectory(request.a);
    const std::string& revisionA = reversed ? request.b : request.a;
    const std::string& sideB = reversed ? request.a : request.b;
    const bool bIsTree = platform::IsDirectory(sideB);
    for (const std::string* side : {&request.a, &request.b}) {
        if (!platform::IsDirectory(*side)) continue;
        FoundRepository other;
        if (!FindRepository(*side, other, error)) return false;
        if (other.gitDirectory != found.gitDirectory) {
            error = "'" + *side + "' is not in the repository of '" + request.where + "'";
            return false;
        }
    }
    TreeHandle treeA, treeB;
    if (!(treeA = RevisionTree(repository, revisionA, error))) return false;
    if (!bIsTree && !(treeB = RevisionTree(repository, sideB, error))) return false;

    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    char* pathspec = const_cast<char*>(found.inside.c_str());
    if (!found.inside.empty()) options.pathspec = {&pathspec, 1};
    git_diff* raw = nullptr;
    int made;
    if (!bIsTree) {
        made = git_diff_tree_to_tree(&raw, repository, treeA.get(), treeB.get(), &options);
    } else {
        // Files that are new in the working tree count as added, unless git ignores them.
        options.flags |= GIT_DIFF_INCLUDE_UNTRACKED | GIT_DIFF_RECURSE_UNTRACKED_DIRS |
                         GIT_DIFF_SHOW_UNTRACKED_CONTENT;
        made = git_diff_tree_to_workdir_with_index(&raw, repository, treeA.get(), &options);
    }
    if (made != 0) {
        error = LastError("the two sides cannot be compared");
        return false;
    }
    std::unique_ptr<git_diff, DiffCloser> diff(raw);
    git_diff_find_options find = GIT_DIFF_FIND_OPTIONS_INIT;
    find.flags = GIT_DIFF_FIND_RENAMES;
    if (git_diff_find_similar(diff.get(), &find) != 0) {
        error = LastError("renames cannot be found");
        return false;
    }

    const std::size_t count = git_diff_num_deltas(diff.get());
    for (std::size_t i = 0; i < count; ++i) {
        const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
        DiffedFile file;
        bool hasA = true, hasB = true;
        switch (delta->status) {
            case GIT_DELTA_ADDED:
            case GIT_DELTA_UNTRACKED:  // new in the working tree
                file.status = DiffedFile::Status::Added;
                hasA = false;
                break;
            case GIT_DELTA_DELETED:
                file.status = DiffedFile::Status::Deleted;
                hasB = false;
                break;
            case GIT_DELTA_MODIFIED:
            case GIT_DELTA_TYPECHANGE:
                file.status = DiffedFile::Status::Modified;
                break;
            case GIT_DELTA_RENAMED:
                file.status = DiffedFile::Status::Renamed;
                break;
            default:
                continue;
        }
        // Symbolic links and submodules are not files here either.
        if ((hasA && !IsFileMode(delta->old_file.mode)) ||
            (hasB && !IsFileMode(delta->new_file.mode))) {
            continue;
        }
        const char* const oldPath = delta->old_file.path;
        const char* const newPath = delta->new_file.path;
        if (!(hasA && Admitted(oldPath, request)) && !(hasB && Admitted(newPath, request))) {
            continue;
        }
        file.path = hasB ? newPath : oldPath;
        if (file.status == DiffedFile::Status::Renamed) file.oldPath = oldPath;

        git_patch* rawPatch = nullptr;
        if (git_patch_from_diff(&rawPatch, diff.get(), i) != 0) {
            error = LastError("'" + file.path + "' cannot be compared");
            return false;
        }
        std::unique_ptr<git_patch, PatchCloser> patch(rawPatch);
        file.binary = (git_patch_get_delta(patch.get())->flags & GIT_DIFF_FLAG_BINARY) != 0;
        std::size_t added = 0, removed = 0;
        if (!file.binary && git_patch_line_stats(nullptr, &added, &removed, patch.get()) == 0) {
            file.added = static_cast<std::int64_t>(added);
            file.removed = static_cast<std::int64_t>(removed);
        }
        if (hasA) file.linesA = SideLines(repository, delta->old_file, false, found.workTree);
        if (hasB) file.linesB = SideLines(repository, delta->new_file, bIsTree, found.workTree);
        if (reversed) TurnRound(file);
        files.push_back(std::move(file));
    }
    return true;
}

}  // namespace mirrel::git
