#pragma once
// File names are bytes from anyone's disk. Written raw to a terminal, control characters in them
// could move the cursor, retitle the window, set the clipboard or worse, so text meant for a
// terminal shows each of them as "?": C0 (below 0x20), DEL, and C1 both as characters U+0080 to
// U+009F and as stray bytes 0x80 to 0x9F that some terminals act on. A terminal that lays out
// right-to-left text would let a bidirectional control (U+202E and its kin) turn "exe.cpp" round
// into what looks like another name, so those are shown by their code, as "<U+202E>".
// Output that goes to a pipe or a file keeps the exact bytes.

#include <cstdio>
#include <string>
#include <string_view>

namespace mirrel::cli {

std::string SafeForTerminal(std::string_view text);

// `text` as it should be written to `stream`: made safe when the stream is a terminal.
std::string ForStream(std::FILE* stream, std::string_view text);

// `text` on one line: each line feed shown as "?", so that a name holding one cannot split a
// message in two. Used where the output's lines end in a newline (--null keeps the exact bytes).
std::string OnOneLine(std::string_view text);

}  // namespace mirrel::cli
