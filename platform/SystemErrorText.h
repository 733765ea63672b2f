#pragma once
// The system's own short description of one of its error codes.

#include <string>

namespace mirrel::platform {

// The text for `code` (an errno value on Linux, a GetLastError value on Windows), without a final
// full stop or line end, e.g. "No such file or directory".
std::string SystemErrorText(int code);

// The text for an errno value that the C runtime set (a failed write to a standard stream, say),
// in the same form. On Linux the same as SystemErrorText; on Windows the runtime's codes are not
// the system's.
std::string RuntimeErrorText(int code);

}  // namespace mirrel::platform
