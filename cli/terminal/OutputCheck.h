#pragma once
// Whether what mirrel-count wrote reached its place: a full disk, a closed pipe or a file system
// that refuses the bytes must end the run with a message and status 1, never as a success.

#include <cstdio>

namespace mirrel::cli {

// Exit status of a run whose output could not be written.
inline constexpr int kExitWriteFailed = 1;

// Flushes `stream`; true when everything written to it went out. Otherwise says so on standard
// error, one line: "mirrel-count: cannot write the output: No space left on device".
bool OutputWritten(std::FILE* stream);

}  // namespace mirrel::cli
