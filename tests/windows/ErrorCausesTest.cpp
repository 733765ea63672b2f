// The system's error codes, classified into the causes whose messages the user sees.

#include <gtest/gtest.h>

#include "platform/win32/WindowsHeaders.h"
#include "platform/win32/ErrorCauses.h"

namespace mirrel::platform {
namespace {

// Every cause, and so every message, is reached by at least one code.
TEST(ErrorCauses, EachSystemErrorCodeFindsItsCause) {
    using C = FileErrorCause;
    // Each row pairs a system error code with the cause it must map to; several rows can share a
    // cause, and the last row uses 12345, a number with no named cause, to check that unlisted
    // codes fall through to genericException.
    const struct {
        // unsigned long matches the width of the system's DWORD error codes, so the ERROR_
        // constants go in without narrowing.
        unsigned long code;
        FileErrorCause cause;
    } cases[] = {
        {ERROR_SUCCESS, C::none},
        {ERROR_FILE_NOT_FOUND, C::fileNotFound},
        {ERROR_OPEN_FAILED, C::fileNotFound},
        {ERROR_PATH_NOT_FOUND, C::badPath},
        {ERROR_INVALID_DRIVE, C::badPath},
        {ERROR_INVALID_NAME, C::badPath},
        {ERROR_BAD_PATHNAME, C::badPath},
        {ERROR_FILENAME_EXCED_RANGE, C::badPath},
        {ERROR_BAD_NETPATH, C::badPath},
        {ERROR_BAD_NET_NAME, C::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, C::tooManyOpenFiles},
        {ERROR_SHARING_BUFFER_EXCEEDED, C::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, C::accessDenied},
        {ERROR_NETWORK_ACCESS_DENIED, C::accessDenied},
        {ERROR_INVALID_HANDLE, C::invalidFile},
        {ERROR_CURRENT_DIRECTORY, C::removeCurrentDir},
        {ERROR_CANNOT_MAKE, C::directoryFull},
        {ERROR_SEEK, C::badSeek},
        {ERROR_NEGATIVE_SEEK, C::badSeek},
        {ERROR_NOT_READY, C::hardIO},
        {ERROR_CRC, C::hardIO},
        {ERROR_NO_MEDIA_IN_DRIVE, C::hardIO},
        {ERROR_IO_DEVICE, C::hardIO},
        {ERROR_SHARING_VIOLATION, C::sharingViolation},
        {ERROR_LOCK_VIOLATION, C::lockViolation},
        {ERROR_DRIVE_LOCKED, C::lockViolation},
        {ERROR_DISK_FULL, C::diskFull},
        {ERROR_HANDLE_DISK_FULL, C::diskFull},
        {ERROR_HANDLE_EOF, C::endOfFile},
        {ERROR_NOT_ENOUGH_MEMORY, C::genericException},
        {ERROR_INVALID_PARAMETER, C::genericException},
        {12345, C::genericException},
    };
    // No loop exit on failure: EXPECT_EQ lets every row run, so one run reports all codes that map
    // wrongly.
    for (const auto& c : cases) {
        // The streamed code names the failing row, since the rows are otherwise alike in the
        // output.
        EXPECT_EQ(CauseFromSystemError(c.code), c.cause) << "error code " << c.code;
    }
}

}  // namespace
}  // namespace mirrel::platform
