#include "platform/SystemErrorText.h"

#include <cstring>

namespace mirrel::platform {

std::string SystemErrorText(int code) { return std::strerror(code); }

}  // namespace mirrel::platform
