#pragma once
// The system's own short description of one of its error codes.

#include <string>

namespace mirrel::platform {

// The text for `code` (an errno value on Linux, a GetLastError value on Windows), without a final
// full stop or line end, e.g. "No such file or directory".
std::string SystemErrorText(int code);

}  // namespace mirrel::platform
