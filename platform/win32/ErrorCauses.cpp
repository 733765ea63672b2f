/*
 * Turns a Windows system error code into one of the portable FileErrorCause values. Many codes
 * fold into a single cause: missing files, bad paths, denied access, device faults, full disks and
 * so on. ERROR_SUCCESS alone gives none, and any code not named in the switch becomes
 * genericException.
 */
#include "ErrorCauses.h"

#include "platform/win32/WindowsHeaders.h"

namespace mirrel::platform {

FileErrorCause CauseFromSystemError(unsigned long osError) {
    switch (osError) {
        case ERROR_SUCCESS:
            return FileErrorCause::none;

        // A failed open is reported like a missing file.
        case ERROR_FILE_NOT_FOUND:
        case ERROR_OPEN_FAILED:
            return FileErrorCause::fileNotFound;

        // The name is malformed or too long, or a directory on the way or the drive is missing.
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_BUFFER_OVERFLOW:
        case ERROR_DIRECTORY:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_DEV_NOT_EXIST:
            return FileErrorCause::badPath;

        // Running out of sharing buffer space is counted as too many open files.
        case ERROR_TOO_MANY_OPEN_FILES:
        case ERROR_SHARING_BUFFER_EXCEEDED:
            return FileErrorCause::tooManyOpenFiles;

        case ERROR_ACCESS_DENIED:
        case ERROR_INVALID_ACCESS:
        case ERROR_NETWORK_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD:
            return FileErrorCause::accessDenied;

        // Any of these handle errors means the file object itself is unusable.
        case ERROR_INVALID_HANDLE:
        case ERROR_INVALID_TARGET_HANDLE:
        case ERROR_DIRECT_ACCESS_HANDLE:
            return FileErrorCause::invalidFile;

        // This cause is kept apart because the failure concerns the process's own current
        // directory.
        case ERROR_CURRENT_DIRECTORY:
            return FileErrorCause::removeCurrentDir;

        case ERROR_CANNOT_MAKE:
            return FileErrorCause::directoryFull;

        case ERROR_SEEK:
        case ERROR_NEGATIVE_SEEK:
        case ERROR_SEEK_ON_DEVICE:
            return FileErrorCause::badSeek;

        // The device is not ready or reports a fault.
        case ERROR_NOT_READY:
        case ERROR_BAD_UNIT:
        case ERROR_CRC:
        case ERROR_SECTOR_NOT_FOUND:
        case ERROR_READ_FAULT:
        case ERROR_GEN_FAILURE:
        case ERROR_NO_MEDIA_IN_DRIVE:
        case ERROR_IO_DEVICE:
        case ERROR_ADAP_HDW_ERR:
            return FileErrorCause::hardIO;

        // A sharing violation is kept apart from a lock violation, since a whole file held open is
        // not a locked range.
        case ERROR_SHARING_VIOLATION:
            return FileErrorCause::sharingViolation;

        case ERROR_LOCK_VIOLATION:
        case ERROR_DRIVE_LOCKED:
            return FileErrorCause::lockViolation;

        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return FileErrorCause::diskFull;

        // Reaching the end of the file is its own cause, separate from the device faults above.
        case ERROR_HANDLE_EOF:
            return FileErrorCause::endOfFile;

        // Every unlisted code ends here, so new or rare errors still map to a cause.
        default:
            return FileErrorCause::genericException;
    }
}

}  // namespace mirrel::platform
