/*
 * File stamps are not offered on Windows. ListFolderItems lists nothing and fails, and StampOf
 * gives an empty stamp.
 */
#include "platform/FileStamps.h"

namespace mirrel::platform {

bool HasFileStamps() { return false; }

bool ListFolderItems(const std::string&, std::vector<FolderItem>&,
                     const std::function<bool(std::string_view name)>&) {
    return false;
}

FileStamp StampOf(const std::string&) { return {}; }

}  // namespace mirrel::platform
