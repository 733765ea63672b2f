#pragma once
// Which of the file failure causes an errno value stands for.

#include "platform/FileError.h"

namespace mirrel::platform {

// The cause for an errno reported while opening a file. Read errors are always genericException.
FileErrorCause CauseFromOpenErrno(int osError);

}  // namespace mirrel::platform
