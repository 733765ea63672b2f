#pragma once
// Messages of mirrel-count on standard error.

#include <string_view>

namespace mirrel::cli {

inline constexpr const char* kProgram = "mirrel-count";

// One line on standard error: "mirrel-count: TEXT", never split by a name that holds a newline,
// and with --null (lineEnd '\0') ended by NUL like the reports.
void PrintErrorLine(std::string_view text, char lineEnd);

}  // namespace mirrel::cli
