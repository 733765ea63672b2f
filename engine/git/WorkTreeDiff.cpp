#include "WorkTreeDiff.h"

#include <git2.h>

#include <memory>
#include <unordered_map>

#include "platform/FileStamps.h"

namespace mirrel::git {
namespace {

bool IsFileMode(std::uint32_t mode) {
    return mode == GIT_FILEMODE_BLOB || mode == GIT_FILEMODE_BLOB_EXECUTABLE;
}

bool IsBelow(std::string_view path, const std::string& inside) {
    return inside.empty() || (path.starts_with(inside) &&
                              (path.size() == inside.size() || path[inside.size()] == '/'));
}

// Whether the file's stamp is the one its index entry keeps, and the entry was written after the
// file last changed (an entry written in the same instant as the file may hide a later change).
bool Unchanged(const git_index_entry& entry, const platform::FileStamp& stamp,
               const platform::FileStamp& indexStamp) {
    if (stamp.kind != platform::ItemKind::File) return false;
    const auto seconds = [](std::int64_t value) { return static_cast<std::int32_t>(value); };
    if (entry.mtime.seconds > seconds(indexStamp.modifiedSeconds) ||
        (entry.mtime.seconds == seconds(indexStamp.modifiedSeconds) &&
         entry.mtime.nanoseconds >= indexStamp.modifiedNanoseconds)) {
        return false;
    }
    return entry.file_size == static_cast<std::uint32_t>(stamp.size) &&
           entry.mtime.seconds == seconds(stamp.modifiedSeconds) &&
           entry.mtime.nanoseconds == stamp.modifiedNanoseconds &&
           entry.ctime.seconds == seconds(stamp.changedSeconds) &&
           entry.ctime.nanoseconds == stamp.changedNanoseconds &&
           entry.ino == static_cast<std::uint32_t>(stamp.inode) && entry.uid == stamp.user &&
           entry.gid == stamp.group;
}

struct IndexCloser {
    void operator()(git_index* index) const { git_index_free(index); }
};
struct DiffCloser {
    void operator()(git_diff* diff) const { git_diff_free(diff); }
};

}  // namespace

WorkTreeOutcome ListWorkTreeChanges(git_repository* repository, git_tree* tree,
                                    const std::string& workTree, const std::string& inside,
                                    const git_diff_options& options,
                                    const std::function<bool(std::string_view path)>& admitted,
                                    std::vector<WorkTreeChange>& changes) {
    using platform::ItemKind;
    // libgit2 reads PATH as a pattern: a name with pattern characters is left to it.
    if (!platform::HasFileStamps() || inside.find_first_of("*?[\\") != std::string::npos) {
        return WorkTreeOutcome::NotHere;
    }
    git_index* rawIndex = nullptr;
    if (git_repository_index(&rawIndex, repository) != 0) return WorkTreeOutcome::NotHere;
    std::unique_ptr<git_index, IndexCloser> index(rawIndex);
    if (git_index_read(rawIndex, false) != 0) git_error_clear();  // as libgit2's diff does
    if (git_index_has_conflicts(rawIndex) ||
        (git_index_caps(rawIndex) & GIT_INDEX_CAPABILITY_IGNORE_CASE) != 0) {
        return WorkTreeOutcome::NotHere;
    }
    const std::size_t count = git_index_entrycount(rawIndex);
    for (std::size_t i = 0; i < count; ++i) {
        // Entries git is told not to look at (assume-unchanged, sparse, intent-to-add).
        const git_index_entry* entry = git_index_get_byindex(rawIndex, i);
        if ((entry->flags & (GIT_INDEX_ENTRY_EXTENDED | GIT_INDEX_ENTRY_VALID)) != 0) {
            return WorkTreeOutcome::NotHere;
        }
    }

    git_diff* rawStaged = nullptr;
    if (git_diff_tree_to_index(&rawStaged, repository, tree, rawIndex, &options) != 0) {
        return WorkTreeOutcome::TreeFailed;
    }
    std::unique_ptr<git_diff, DiffCloser> staged(rawStaged);
    std::unordered_map<std::string_view, const git_diff_delta*> stagedAt;
    for (std::size_t i = 0, n = git_diff_num_deltas(rawStaged); i < n; ++i) {
        const git_diff_delta* delta = git_diff_get_delta(rawStaged, i);
        stagedAt.emplace(delta->old_file.path, delta);
    }
    const auto stagedDeletion = [&](const std::string& path) {
        const auto at = stagedAt.find(path);
        return at != stagedAt.end() && at->second->status == GIT_DELTA_DELETED;
    };
    const auto ignored = [&](const std::string& path) {
        int answer = 0;
        return git_ignore_path_is_ignored(&answer, repository, path.c_str()) == 0 && answer != 0;
    };

    // The working tree below `inside`, as git walks it: no links followed, no .git, no other
    // repository, no folder that git ignores and holds nothing of. What each index entry's path
    // names now goes to `found`; files that git does not track and does not ignore are new.
    std::vector<platform::FileStamp> found(count);
    std::vector<std::string> untracked;
    const auto visit = [&](const std::string& path, const platform::FolderItem& item,
                           std::vector<std::string>& folders) {
        const ItemKind kind = item.kind;
        std::size_t at = 0;
        const bool tracked = git_index_find(&at, rawIndex, path.c_str()) == 0;
        if (kind == ItemKind::Directory) {
            if (tracked) {
                found[at].kind = kind;
                if (git_index_get_byindex(rawIndex, at)->mode == GIT_FILEMODE_COMMIT) return;
            }
            if (git_index_find_prefix(&at, rawIndex, (path + "/").c_str()) == 0) {
                folders.push_back(path);
            } else if (platform::KindOfItem(workTree + path + "/.git") == ItemKind::None &&
                       !ignored(path)) {
                folders.push_back(path);
            }
        } else if (tracked) {
            if (kind == ItemKind::File && admitted(path)) {
                found[at] =
                    item.stamp.kind == kind ? item.stamp : platform::StampOf(workTree + path);
            } else {
                found[at].kind = kind;
            }
        } else if (kind == ItemKind::File && admitted(path) && !stagedDeletion(path) &&
                   !ignored(path)) {
            untracked.push_back(path);
        }
    };
    std::vector<std::string> folders;
    platform::FolderItem top;
    top.kind = inside.empty() ? ItemKind::Directory : platform::KindOfItem(workTree + inside);
    if (inside.empty()) {
        folders.push_back("");
    } else if (top.kind != ItemKind::None) {
        visit(inside, top, folders);  // a folder, or PATH names a file
    }
    // Only files of an admitted name are stamped: only they are compared.
    const auto admittedName = [&](std::string_view name) { return admitted(name); };
    std::vector<platform::FolderItem> items;
    while (!folders.empty()) {
        const std::string folder = std::move(folders.back());
        folders.pop_back();
        if (!platform::ListFolderItems(workTree + folder, items, admittedName)) {
            return WorkTreeOutcome::NotHere;
        }
        for (const platform::FolderItem& item : items) {
            if (item.name == ".git") continue;
            visit(folder.empty() ? item.name : folder + "/" + item.name, item, folders);
        }
    }

    // Each admitted path of the index below `inside`: the revision's file (the index's own
    // unless the index changed it) against the working tree's.
    const platform::FileStamp indexStamp = platform::StampOf(git_index_path(rawIndex));
    for (std::size_t i = 0; i < count; ++i) {
        const git_index_entry* entry = git_index_get_byindex(rawIndex, i);
        const std::string_view path = entry->path;
        if (!IsBelow(path, inside) || !admitted(path)) continue;
        const auto change = stagedAt.find(path);
        WorkTreeChange listed{std::string(path), false, {}, found[i].kind == ItemKind::File};
        if (change == stagedAt.end()) {
            listed.aFile = IsFileMode(entry->mode);
            listed.aId = entry->id;
        } else if (change->second->status != GIT_DELTA_ADDED) {
            listed.aFile = IsFileMode(change->second->old_file.mode);
            listed.aId = change->second->old_file.id;
        }
        if (!listed.aFile && !listed.bFile) continue;
        if (change == stagedAt.end() && listed.aFile && listed.bFile &&
            Unchanged(*entry, found[i], indexStamp)) {
            continue;
        }
        changes.push_back(std::move(listed));
    }
    // Files the index no longer holds: deleted, also when the working tree still has them.
    for (const auto& [path, delta] : stagedAt) {
        if (delta->status == GIT_DELTA_DELETED && IsFileMode(delta->old_file.mode) &&
            admitted(path)) {
            changes.push_back({std::string(path), true, delta->old_file.id, false});
        }
    }
    for (std::string& path : untracked) changes.push_back({std::move(path), false, {}, true});
    return WorkTreeOutcome::Listed;
}

}  // namespace mirrel::git
