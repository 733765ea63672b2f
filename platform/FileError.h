#pragma once
// Why a file could not be opened or read, and the message the user is shown for it.

#include <string>

namespace mirrel::platform {

enum class FileErrorCause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
};

// One failed open or read: the cause, the system's error code and the path it concerns. The
// engine turns it into what the user is told (engine/FileFailure.h).
struct FileFailure {
    FileErrorCause cause = FileErrorCause::none;
    int systemError = 0;  // the system's error code
    std::string path;     // as passed for a failed open; the file's absolute path for a failed read
    // What a source that is not the file system knows better (a git object that is missing or
    // damaged): shown after the path in place of the cause's message when set.
    std::string reason = {};
};

}  // namespace mirrel::platform
