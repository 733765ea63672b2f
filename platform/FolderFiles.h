#pragma once
// The files of a folder's whole tree as they stand, for comparing two folders file by file (the
// --diff of two directories). Unlike the walk (DirectoryListing.h) there is no order to keep: the
// caller pairs files by their path below each folder.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mirrel::platform {

struct FolderFile {
    std::string below;  // the path below the folder, "/" between folders
    std::string path;   // the path to open
};

// Every regular file below `folder` that `keepFile` keeps by its name; a link to a file counts as
// the file. Links to folders, folders that may not be entered and each folder that `skipFolder`
// names (by its name) are passed over. False, with `error` set to the reason, when the tree cannot
// be listed.
bool ListFolderFiles(const std::string& folder,
                     const std::function<bool(std::string_view name)>& skipFolder,
                     const std::function<bool(std::string_view name)>& keepFile,
                     std::vector<FolderFile>& files, std::string& error);

// All the bytes of the file at `path`; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace mirrel::platform
