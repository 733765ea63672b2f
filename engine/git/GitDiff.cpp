/*
 * Lists the changed files between two revisions, or between a revision and the working tree, and
 * counts their lines. DiffSides hands two folders to DiffDirectories. Otherwise it resolves the
 * sides to trees and lists the changed entries, either through ListWorkTreeChanges or libgit2's
 * tree diff. It then reads the admitted files' bytes, pairs deletions with additions as renames
 * through PairRenames, and line-diffs the rest with CompareSides. A working tree on side A is
 * diffed as side B, and each result is turned round at the end.
 */
#include "GitDiff.h"

#include <git2.h>

#include <algorithm>
#include <map>
#include <new>
#include <utility>

#include "DirectoryDiff.h"
#include "GitRepository.h"
#include "ObjectStore.h"
#include "RenamePairs.h"
#include "WorkFile.h"
#include "WorkTreeDiff.h"
#include "engine/lines/LineKinds.h"
#include "engine/lines/LineRule.h"
#include "engine/progress/FileFailure.h"
#include "platform/FileKinds.h"

namespace mirrel::git {
namespace {

struct DiffCloser {
    void operator()(git_diff* diff) const { git_diff_free(diff); }
};

// The part after the last slash, for example "src/a/b.cpp" gives "b.cpp"; a path without a slash
// is returned whole.
std::string_view NameOf(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether a folder on the way to `path` is excluded.
bool InExcludedFolder(std::string_view path, const DiffRequest& request) {
    if (!request.excludedFolder) return false;
    // Only the segments before a slash are tested, so the file's own name never counts as a
    // folder. For "src/gen/x.c" the rule sees "src" and then "gen".
    for (std::size_t start = 0;;) {
        const std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) return false;
        if (request.excludedFolder(path.substr(start, slash - start))) return true;
        start = slash + 1;
    }
}

bool Admitted(std::string_view path, const DiffRequest& request) {
    return request.admit(NameOf(path)) && !InExcludedFolder(path, request);
}

bool Admitted(const char* path, const DiffRequest& request) {
    // A null path from a diff delta is never admitted.
    return path != nullptr && Admitted(std::string_view(path), request);
}

bool IsFileMode(std::uint16_t mode) {
    // Only plain and executable blobs are files here; links, submodules and trees are not.
    return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE;
}

// One side of one file: where its bytes come from, and the bytes once read.
struct Side {
    // Whether the file exists on this side at all; an absent side is never read and compares as
    // empty.
    bool present = false;
    // Read from disk below the working tree rather than from the object store by `id`.
    bool inWorkTree = false;
    git_oid id{};
    std::string bytes;   // as compared: a working-tree file in the form git stores it
    std::string stored;  // a working-tree file's own bytes, when git converts them
    // Set only when Clean changed the bytes; `stored` is then the form lines are counted from.
    bool converted = false;
};

// A working-tree file's bytes in the form git would store them (its attributes' and
// core.autocrlf's conversions), for the line diff; its own bytes stay for the line count.
std::string Clean(git_repository* repository, const std::string& path, Side& side) {
    git_filter_list* filters = nullptr;
    // Filters run in the to-object-store direction, the form git would write the file in.
    if (git_filter_list_load(&filters, repository, nullptr, path.c_str(), GIT_FILTER_TO_ODB,
                             GIT_FILTER_DEFAULT) != 0) {
        return LastError(path + ": its conversion cannot be read");
    }
    // No filters apply to this path, so the bytes already are in stored form and nothing changes.
    if (filters == nullptr) return {};
    git_buf clean = GIT_BUF_INIT;
    const int applied =
        git_filter_list_apply_to_buffer(&clean, filters, side.bytes.data(), side.bytes.size());
    git_filter_list_free(filters);
    if (applied != 0) return LastError(path + ": it cannot be converted");
    std::string converted(clean.ptr, clean.size);
    git_buf_dispose(&clean);
    // For example, with CRLF conversion "a\r\n" becomes "a\n". The original moves to `stored` so
    // the line count still sees the file's own bytes, while the diff sees the cleaned ones.
    if (converted != side.bytes) {
        side.stored = std::move(side.bytes);
        side.bytes = std::move(converted);
        side.converted = true;
    }
    return {};
}

struct Change {
    DiffedFile file;
    Side a, b;
};

// Reads a side's bytes; the failure's text when they cannot be had.
std::string ReadSide(git_odb* odb, std::mutex& packLock, const std::string& workTree,
                     const std::string& path, Side& side) {
    // Both readers append, so bytes from an earlier read must not remain.
    side.bytes.clear();
    try {
        // A blob is streamed piece by piece into `bytes`, with `packLock` shared by all reads of
        // the repository's packs.
        if (!side.inWorkTree) {
            const ObjectProblem problem = ReadBlob(
                odb, side.id,
                [&side](const unsigned char* data, std::size_t size) {
                    side.bytes.append(reinterpret_cast<const char*>(data), size);
                },
                packLock);
            return problem == ObjectProblem::None ? std::string()
                                                  : path + ": " + ObjectProblemText(problem);
        }
        return ReadWorkFile(workTree + path, side.bytes);
    } catch (const std::bad_alloc&) {
        // Assigning a new string, not clearing, gives back the memory already taken.
        side.bytes = std::string();
        return path + ": out of memory";
    }
}

// Swaps A and B for a diff that was run the other way round. A renamed file's `path` and `oldPath`
// also swap, so `path` stays the name on the true B side.
void TurnRound(DiffedFile& file) {
    std::swap(file.linesA, file.linesB);
    std::swap(file.splitA, file.splitB);
    std::swap(file.added, file.removed);
    if (file.status == DiffedFile::Status::Added) {
        file.status = DiffedFile::Status::Deleted;
    } else if (file.status == DiffedFile::Status::Deleted) {
        file.status = DiffedFile::Status::Added;
    } else if (file.status == DiffedFile::Status::Renamed) {
        std::swap(file.path, file.oldPath);
    }
}

// Whether `inside` is in `tree` (a file or a folder).
bool InTree(git_tree* tree, const std::string& inside) {
    git_tree_entry* entry = nullptr;
    // Any lookup failure, not just a missing path, counts as not in the tree.
    if (git_tree_entry_bypath(&entry, tree, inside.c_str()) != 0) return false;
    git_tree_entry_free(entry);
    return true;
}

}  // namespace

bool CompareSides(const std::string& a, const std::string& b, const DiffRequest& request,
                  DiffedFile& file, std::string& error, const std::string* storedA,
                  const std::string* storedB) {
    git_patch* patch = nullptr;
    if (git_patch_from_buffers(&patch, a.data(), a.size(), nullptr, b.data(), b.size(), nullptr,
                               nullptr) != 0) {
        error = LastError("'" + file.path + "' cannot be compared");
        return false;
    }
    // libgit2 sets the binary flag when it takes either buffer for binary. Such a file gets no
    // line diff.
    file.binary = (git_patch_get_delta(patch)->flags & GIT_DIFF_FLAG_BINARY) != 0;
    std::size_t added = 0, removed = 0;
    // If the line stats fail, `added` and `removed` keep their 0.
    if (!file.binary && git_patch_line_stats(nullptr, &added, &removed, patch) == 0) {
        file.added = static_cast<std::int64_t>(added);
        file.removed = static_cast<std::int64_t>(removed);
    }
    git_patch_free(patch);
    // Lines are counted from the unconverted bytes when given, while the diff above used the
    // converted ones.
    const std::string& countedA = storedA != nullptr ? *storedA : a;
    const std::string& countedB = storedB != nullptr ? *storedB : b;
    const auto* bytesA = reinterpret_cast<const unsigned char*>(countedA.data());
    const auto* bytesB = reinterpret_cast<const unsigned char*>(countedB.data());
    file.linesA = CountLinesInBytes(bytesA, countedA.size());
    file.linesB = CountLinesInBytes(bytesB, countedB.size());
    if (request.split) {
        file.splitA = SplitLinesInBytes(request.projectType, bytesA, countedA.size());
        file.splitB = SplitLinesInBytes(request.projectType, bytesB, countedB.size());
    }
    return true;
}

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
    // Reached only for a value outside the four statuses.
    return {};
}

bool DiffSides(const DiffRequest& request, std::vector<DiffedFile>& files, std::string& error) {
    // Two folders need no repository; they are compared purely by their files.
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
    // Every folder side must be in the same repository as `where`, and that repository must have a
    // working tree.
    for (const std::string* side : {&request.a, &request.b}) {
        if (!platform::IsDirectory(*side)) continue;
        FoundRepository other;
        if (!FindRepository(*side, other, error)) return false;
        if (other.gitDirectory != found.gitDirectory) {
            error = "'" + *side + "' is not in the repository of '" + request.where + "'";
            return false;
        }
        if (other.workTree.empty()) {
            error = "'" + *side + "' is in a bare repository, which has no working tree";
            return false;
        }
    }
    TreeHandle treeA, treeB;
    if (!(treeA = RevisionTree(repository, revisionA, error))) return false;
    if (!bIsTree && !(treeB = RevisionTree(repository, sideB, error))) return false;
    // `where` must name something on at least one side, in a revision's tree or on disk for the
    // working tree.
    if (!found.inside.empty() && !InTree(treeA.get(), found.inside) &&
        !(bIsTree ? platform::Exists(found.workTree + found.inside)
                  : InTree(treeB.get(), found.inside))) {
        error = "'" + found.inside + "' is not in revision '" + revisionA + "'" +
                (bIsTree ? " or in the working tree" : " or in revision '" + sideB + "'");
        return false;
    }

    // The changed entries, without renames: only trees are read for it.
    git_diff_options options = GIT_DIFF_OPTIONS_INIT;
    // git_strarray takes non-const pointers. `found.inside` outlives every use of `options`.
    char* pathspec = const_cast<char*>(found.inside.c_str());
    if (!found.inside.empty()) options.pathspec = {&pathspec, 1};
    git_diff* raw = nullptr;
    // Cleared here so that a failure below can be told apart as a broken or missing object, rather
    // than another libgit2 error.
    ResetObjectProblem();
    int made;
    std::vector<Change> changes;
    bool quick = false;  // the working tree's changes listed without libgit2's diff
    if (!bIsTree) {
        made = git_diff_tree_to_tree(&raw, repository, treeA.get(), treeB.get(), &options);
    } else {
        // Files that are new in the working tree count as added, unless git ignores them.
        options.flags |= GIT_DIFF_INCLUDE_UNTRACKED | GIT_DIFF_RECURSE_UNTRACKED_DIRS;
        std::vector<WorkTreeChange> listed;
        const WorkTreeOutcome outcome = ListWorkTreeChanges(
            repository, treeA.get(), found.workTree, found.inside, options,
            [&request](std::string_view path) { return Admitted(path, request); }, listed);
        // Listed means the quick scan succeeded and filled `listed`. TreeFailed is reported like a
        // failed diff. Any other outcome falls back to libgit2's diff against the working tree.
        if (outcome == WorkTreeOutcome::Listed) {
            made = 0;
            quick = true;
            for (WorkTreeChange& item : listed) {
                Change change;
                change.file.path = std::move(item.path);
                change.file.status = item.aFile && item.bFile ? DiffedFile::Status::Modified
                                     : item.aFile             ? DiffedFile::Status::Deleted
                                                              : DiffedFile::Status::Added;
                change.a.present = item.aFile;
                change.a.id = item.aId;
                change.b.present = item.bFile;
                change.b.inWorkTree = true;
                changes.push_back(std::move(change));
            }
        } else if (outcome == WorkTreeOutcome::TreeFailed) {
            made = -1;
        } else {
            made = git_diff_tree_to_workdir_with_index(&raw, repository, treeA.get(), &options);
        }
    }
    if (made != 0) {
        const ObjectProblem problem = LastObjectProblem();
        error = problem == ObjectProblem::None
                    ? LastError("the two sides cannot be compared")
                    : "the two sides cannot be compared: a tree " +
                          std::string(problem == ObjectProblem::Missing ? "is missing"
                                      : problem == ObjectProblem::OutOfMemory
                                          ? "could not be read: out of memory"
                                          : "in the repository is damaged");
        return false;
    }
    // On the quick path `raw` stays null, and a null unique_ptr never calls its deleter.
    std::unique_ptr<git_diff, DiffCloser> diff(raw);

    // The admitted files on each side; a file that is one only on one side is added or deleted.
    const std::size_t count = quick ? 0 : git_diff_num_deltas(diff.get());
    for (std::size_t i = 0; i < count; ++i) {
        const git_diff_delta* delta = git_diff_get_delta(diff.get(), i);
        // A side counts only when it is a plain file and admitted. A file that became a link, or
        // moved into an excluded folder, is then just added or deleted.
        const bool aFile =
            delta->status != GIT_DELTA_ADDED && delta->status != GIT_DELTA_UNTRACKED &&
            IsFileMode(delta->old_file.mode) && Admitted(delta->old_file.path, request);
        const bool bFile = delta->status != GIT_DELTA_DELETED && IsFileMode(delta->new_file.mode) &&
                           Admitted(delta->new_file.path, request);
        // Every other delta status is passed over.
        switch (delta->status) {
            case GIT_DELTA_ADDED:
            case GIT_DELTA_UNTRACKED:
            case GIT_DELTA_DELETED:
            case GIT_DELTA_MODIFIED:
            case GIT_DELTA_TYPECHANGE:
                break;
            default:
                continue;
        }
        if (!aFile && !bFile) continue;
        Change change;
        change.file.path = bFile ? delta->new_file.path : delta->old_file.path;
        change.file.status = aFile && bFile ? DiffedFile::Status::Modified
                             : aFile        ? DiffedFile::Status::Deleted
                                            : DiffedFile::Status::Added;
        // The fields in order: present, inWorkTree, id, bytes, stored, converted.
        change.a = {aFile, false, delta->old_file.id, {}, {}, false};
        // With the working tree on B, its bytes are read from disk, not by the delta's id.
        change.b = {bFile, bIsTree, delta->new_file.id, {}, {}, false};
        changes.push_back(std::move(change));
    }

    git_odb* odb = nullptr;
    if (git_repository_odb(&odb, repository) != 0) {
        error = LastError("the objects of the repository cannot be read");
        return false;
    }
    std::unique_ptr<git_odb, void (*)(git_odb*)> odbHandle(odb, git_odb_free);
    std::mutex packLock;
    for (Change& change : changes) {
        for (Side* side : {&change.a, &change.b}) {
            // Once one side has failed, the other side of that file is not read.
            if (!side->present || !change.file.failure.empty()) continue;
            change.file.failure = ReadSide(odb, packLock, found.workTree, change.file.path, *side);
            // Only working-tree files are converted; blobs are already in stored form.
            if (change.file.failure.empty() && side->inWorkTree) {
                change.file.failure = Clean(repository, change.file.path, *side);
            }
        }
    }

    // Renames among the admitted files read whole, as git pairs them.
    std::vector<std::size_t> deletedAt, addedAt;
    std::vector<RenameCandidate> deleted, added;
    for (std::size_t i = 0; i < changes.size(); ++i) {
        const Change& change = changes[i];
        // A file with a failed side takes no part in rename pairing.
        if (!change.file.failure.empty()) continue;
        if (change.file.status == DiffedFile::Status::Deleted) {
            deletedAt.push_back(i);
            deleted.push_back({change.file.path, change.a.bytes});
        } else if (change.file.status == DiffedFile::Status::Added) {
            addedAt.push_back(i);
            added.push_back({change.file.path, change.b.bytes});
        }
    }
    // Sorts a candidate list by path and reorders its index vector the same way, so each candidate
    // still points back to its change.
    const auto byPath = [&](std::vector<std::size_t>& at, std::vector<RenameCandidate>& list) {
        std::vector<std::size_t> order(list.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](std::size_t x, std::size_t y) { return list[x].path < list[y].path; });
        std::vector<std::size_t> sortedAt;
        std::vector<RenameCandidate> sorted;
        for (const std::size_t i : order) {
            sortedAt.push_back(at[i]);
            sorted.push_back(list[i]);
        }
        at = std::move(sortedAt);
        list = std::move(sorted);
    };
    byPath(deletedAt, deleted);
    byPath(addedAt, added);
    std::vector<bool> gone(changes.size());
    // `from` and `to` index the sorted lists, and `deletedAt` and `addedAt` map them back to
    // `changes`.
    for (const auto& [from, to] : PairRenames(deleted, added)) {
        Change& source = changes[deletedAt[from]];
        Change& target = changes[addedAt[to]];
        target.file.status = DiffedFile::Status::Renamed;
        target.file.oldPath = source.file.path;
        // The target keeps its own path, which is B's name, and takes the source's A side, so it
        // is diffed against the old bytes. The source is marked so it is not reported as deleted.
        target.a = std::move(source.a);
        gone[deletedAt[from]] = true;
    }

    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (gone[i]) continue;
        Change& change = changes[i];
        DiffedFile& file = change.file;
        if (file.failure.empty()) {
            // A file whose bytes did not change after all (its stat did) is no change.
            if (file.status == DiffedFile::Status::Modified && change.a.bytes == change.b.bytes &&
                change.b.inWorkTree) {
                continue;
            }
            if (!CompareSides(change.a.bytes, change.b.bytes, request, file, error,
                              change.a.converted ? &change.a.stored : nullptr,
                              change.b.converted ? &change.b.stored : nullptr)) {
                return false;
            }
        }
        // The bytes are no longer needed once counted, so they are released before the next file.
        change.a = Side();
        change.b = Side();
        if (reversed) TurnRound(file);
        files.push_back(std::move(file));
    }
    // Sorting happens after turning round, so a reversed rename sorts under the name it then
    // carries. stable_sort keeps the order of entries that share a path.
    std::stable_sort(files.begin(), files.end(),
                     [](const DiffedFile& x, const DiffedFile& y) { return x.path < y.path; });
    return true;
}

}  // namespace mirrel::git
