#pragma once
// A working tree's file read whole for the line diff, opened and read as the walk reads a file
// (ReadOnlyFile.h): a path too long, a file that would block or cannot be read is a failure with
// the walk's own message, never an empty file.

#include <string>

namespace mirrel::git {

// The bytes of the file at `path` in `bytes`; empty on success, else the failure's one line.
std::string ReadWorkFile(const std::string& path, std::string& bytes);

}  // namespace mirrel::git
