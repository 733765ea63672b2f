#pragma once
// Why a file could not be opened or read, and the message the user is shown for it.

#include <string>
#include <string_view>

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

// One failed open or read: the cause, the system's error code and the path it concerns.
struct FileException {
    FileErrorCause m_cause = FileErrorCause::none;
    int m_lOsError = 0;
    std::string m_strFileName;

    // The cause's message with "%1" replaced by the path ("an unnamed file" when the path is empty),
    // cut to kMaxMessageChars characters.
    std::string GetErrorMessage() const;
};

inline constexpr std::size_t kMaxMessageChars = 1023;

// The message template of a cause, "%1" standing for the path.
std::string_view MessageTemplate(FileErrorCause cause);

}  // namespace mirrel::platform
