/*
 * The POSIX side of the console. Arguments pass through as given, the standard streams need no
 * preparing, and text is written out as raw bytes.
 */
#include "platform/Console.h"

#include <sys/ioctl.h>
#include <unistd.h>

namespace mirrel::platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    // argv[0], the program's own name, is left out.
    return {argv + 1, argv + argc};
}

void PrepareStandardStreams() {}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

std::size_t TerminalWidth(std::FILE* stream) {
    winsize size{};
    // Falls back to 80 columns when the stream is no terminal or reports a width of 0.
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

void ClearTerminalLine(std::FILE* stream) { std::fputs("\r\033[K", stream); }

void WriteText(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
}

}  // namespace mirrel::platform
