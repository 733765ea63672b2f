#pragma once
// File names are bytes from anyone's disk. Written raw to a terminal, control characters in them
// could move the cursor, retitle the window or worse, so text meant for a terminal shows each of
// them as "?". Output that goes to a pipe or a file keeps the exact bytes.

#include <cstdio>
#include <string>
#include <string_view>

namespace mirrel::cli {

std::string SafeForTerminal(std::string_view text);

// `text` as it should be written to `stream`: made safe when the stream is a terminal.
std::string ForStream(std::FILE* stream, std::string_view text);

}  // namespace mirrel::cli
