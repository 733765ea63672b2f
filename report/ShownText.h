#pragma once
// Text from outside (a file name, a commit's message) made safe to show.

#include <string>
#include <string_view>

namespace mirrel::report {

// Text from a repository as a person may see it: bytes that are not UTF-8 and control characters
// as U+FFFD, and the bidirectional controls, which would turn what follows them round, as their
// code ("[U+202E]").
std::string ShownText(std::string_view text);

}  // namespace mirrel::report
