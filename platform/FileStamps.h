#pragma once
// A folder's items and a file's stamp (size, times, inode, owner) as git's index keeps them, so
// that the git commands can tell a file of the working tree unchanged without reading it.
// Symbolic links are never followed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileKinds.h"

namespace mirrel::platform {

struct FileStamp {
    ItemKind kind = ItemKind::None;  // None: it names nothing
    std::uint64_t size = 0;
    std::uint64_t inode = 0;
    std::int64_t modifiedSeconds = 0, changedSeconds = 0;
    std::uint32_t modifiedNanoseconds = 0, changedNanoseconds = 0;
    std::uint32_t user = 0, group = 0;
};

struct FolderItem {
    std::string name;
    ItemKind kind = ItemKind::None;
    FileStamp stamp;  // of the files asked for; its kind None otherwise
};

// True where stamps can be had (not on Windows: its files carry no such stamps as git's index
// keeps, and the caller compares the files another way).
bool HasFileStamps();

// The items of the folder at `path`, "." and ".." left out, in the order it lists them, with the
// stamp of each file whose name `stampFile` takes (read beside the listing, which is cheaper than
// by the whole path). False when it cannot be listed.
bool ListFolderItems(const std::string& path, std::vector<FolderItem>& items,
                     const std::function<bool(std::string_view name)>& stampFile);

// The stamp of what `path` itself names.
FileStamp StampOf(const std::string& path);

}  // namespace mirrel::platform
