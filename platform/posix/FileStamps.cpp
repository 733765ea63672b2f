/*
 * Lists a folder's items with their kinds, and gives stamps for the items the caller picks. A
 * stamp holds size, inode, modify and change times to the nanosecond, owner and group. The kind
 * comes from the directory entry when it says; otherwise fstatat on the open folder asks, without
 * following links. StampOf gives the same stamp for a single path, and a default stamp when lstat
 * fails.
 */
#include "platform/FileStamps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace mirrel::platform {
namespace {

ItemKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return ItemKind::File;
    if (S_ISDIR(mode)) return ItemKind::Directory;
    if (S_ISLNK(mode)) return ItemKind::SymbolicLink;
    return ItemKind::Other;
}

FileStamp StampOfStatus(const struct stat& status) {
    FileStamp stamp;
    stamp.kind = KindOfMode(status.st_mode);
    stamp.size = static_cast<std::uint64_t>(status.st_size);
    stamp.inode = status.st_ino;
    // Each time is kept as seconds plus nanoseconds; tv_nsec stays below 1e9, so it fits in 32
    // bits.
    stamp.modifiedSeconds = status.st_mtim.tv_sec;
    stamp.modifiedNanoseconds = static_cast<std::uint32_t>(status.st_mtim.tv_nsec);
    stamp.changedSeconds = status.st_ctim.tv_sec;
    stamp.changedNanoseconds = static_cast<std::uint32_t>(status.st_ctim.tv_nsec);
    stamp.user = status.st_uid;
    stamp.group = status.st_gid;
    return stamp;
}

}  // namespace

bool HasFileStamps() { return true; }

bool ListFolderItems(const std::string& path, std::vector<FolderItem>& items,
                     const std::function<bool(std::string_view name)>& stampFile) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) return false;
    // The list is cleared only once the folder has opened, so a failed open leaves the caller's
    // items as they were.
    items.clear();
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderItem item{std::string(name), ItemKind::Other};
        switch (entry->d_type) {
            case DT_REG:
                item.kind = ItemKind::File;
                break;
            case DT_DIR:
                item.kind = ItemKind::Directory;
                break;
            case DT_LNK:
                item.kind = ItemKind::SymbolicLink;
                break;
            // If fstatat fails here too, the kind is None.
            case DT_UNKNOWN: {  // file systems that do not say: ask
                struct stat status {};
                item.kind =
                    ::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0
                        ? KindOfMode(status.st_mode)
                        : ItemKind::None;
                break;
            }
            default:
                break;
        }
        // stampFile is asked only about files and items of unknown kind (None). Such an item, once
        // stamped, takes the kind the stamp found.
        if ((item.kind == ItemKind::File || item.kind == ItemKind::None) && stampFile(name)) {
            struct stat status {};
            // A second fstatat is made here, because the one above ran only for DT_UNKNOWN entries
            // and its result was not kept.
            if (::fstatat(::dirfd(folder), entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                item.stamp = StampOfStatus(status);
                item.kind = item.stamp.kind;
            }
        }
        items.push_back(std::move(item));
    }
    ::closedir(folder);
    return true;
}

FileStamp StampOf(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return {};
    return StampOfStatus(status);
}

}  // namespace mirrel::platform
