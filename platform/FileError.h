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

// The cause for an errno reported while opening a file. Read errors are always genericException.
FileErrorCause CauseFromOpenErrno(int osError);

// One failed open or read: the cause, the system's error code and the path it concerns. The
// engine turns it into what the user is told (engine/FileFailure.h).
struct FileException {
    FileErrorCause m_cause = FileErrorCause::none;
    int m_lOsError = 0;
    std::string m_strFileName;
};

}  // namespace mirrel::platform
