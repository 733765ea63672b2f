#pragma once
// What a path names, for the code that decides where to look before it reads: the git commands
// and the command line. The walk itself learns kinds from its listings (DirectoryListing.h).

#include <optional>
#include <string>

namespace mirrel::platform {

enum class ItemKind { None, File, Directory, SymbolicLink, Other };

// What `path` itself is, a symbolic link not followed; None when it names nothing (or its
// status cannot be read).
ItemKind KindOfItem(const std::string& path);

// True when `path` names a directory, symbolic links followed.
bool IsDirectory(const std::string& path);

// True when `path` names anything, symbolic links followed (a link to nothing names nothing).
bool Exists(const std::string& path);

// `path` made absolute with every symbolic link resolved; nothing when some part of it does not
// exist or cannot be reached.
std::optional<std::string> ResolvedExistingPath(const std::string& path);

}  // namespace mirrel::platform
