#pragma once
// Which of the file failure causes a Windows system error code stands for.

#include "platform/FileError.h"

namespace mirrel::platform {

// The cause for a system error code (GetLastError) met while opening a file for reading.
// Read errors are always genericException, whatever their code.
FileErrorCause CauseFromSystemError(unsigned long osError);

}  // namespace mirrel::platform
