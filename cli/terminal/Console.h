#pragma once
// The console as mirrel-count uses it: the command line, the standard streams and the terminal.
// The system's side is in platform/Console.h.

#include "platform/Console.h"

namespace mirrel::cli {

using platform::ClearTerminalLine;
using platform::CommandLineArguments;
using platform::IsTerminal;
using platform::PrepareStandardStreams;
using platform::TerminalWidth;
using platform::WriteText;

}  // namespace mirrel::cli
