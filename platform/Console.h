#pragma once
// The command line and the standard streams as this system hands them over. On Linux they are
// bytes already; on Windows the command line is UTF-16 and a console shows characters, not bytes,
// so text crosses over here (names keep every unit, lone surrogates included).

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace mirrel::platform {

// The arguments after the program's name, as the engine holds text.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

// Makes the standard streams write their bytes unchanged (no CR added before LF on Windows).
void PrepareStandardStreams();

// True when `stream` is a terminal (a console on Windows) that a person reads.
bool IsTerminal(std::FILE* stream);

// The terminal's width in characters; 80 when it cannot be told.
std::size_t TerminalWidth(std::FILE* stream);

// Takes the cursor back to the start of the terminal's line and wipes the line.
void ClearTerminalLine(std::FILE* stream);

// Writes `text`: to a terminal as the characters it stands for, anywhere else as its exact bytes.
// Whatever `stream` holds in its buffer goes out first.
void WriteText(std::FILE* stream, std::string_view text);

}  // namespace mirrel::platform
