#pragma once
// A file that could not be opened or read, and what the user is told about it.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/FileError.h"

namespace mirrel {

using platform::FileErrorCause;
using platform::FileFailure;

// The longest message, in characters as a user sees them.
inline constexpr std::size_t kMaxMessageChars = 1023;

// The message template of a cause, "%1" standing for the path.
std::string_view MessageTemplate(FileErrorCause cause);

// The cause's message with "%1" replaced by the path ("an unnamed file" when the path is empty),
// cut to kMaxMessageChars characters. The one text every front end shows for a file failure.
std::string FailureMessage(const FileFailure& failure);

}  // namespace mirrel
