/*
 * Maps the errno of a failed open onto the portable failure causes, several related values to each
 * cause. Any errno not listed becomes genericException.
 */
#include "ErrorCauses.h"

#include <cerrno>

namespace mirrel::platform {

FileErrorCause CauseFromOpenErrno(int osError) {
    switch (osError) {
        // 0 means the open did not fail.
        case 0:
            return FileErrorCause::none;
        case ENOENT:
            return FileErrorCause::fileNotFound;
        case EACCES:
        case EPERM:
            return FileErrorCause::accessDenied;
        // Problems with the path itself: it is too long, a part of it is no folder, or it meets
        // too many links on the way.
        case ENAMETOOLONG:
        case ENOTDIR:
        case ELOOP:
            return FileErrorCause::badPath;
        case EMFILE:
        case ENFILE:
            return FileErrorCause::tooManyOpenFiles;
        case EBADF:
            return FileErrorCause::invalidFile;
        case EIO:
        case ENXIO:
            return FileErrorCause::hardIO;
        case ENOSPC:
            return FileErrorCause::diskFull;
        case EBUSY:
        case ETXTBSY:
            return FileErrorCause::sharingViolation;
        case ENOLCK:
        case EDEADLK:
            return FileErrorCause::lockViolation;
        default:
            return FileErrorCause::genericException;
    }
}

}  // namespace mirrel::platform
