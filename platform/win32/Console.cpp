#include "platform/Console.h"

#include <fcntl.h>
#include <io.h>

#include "platform/WideText.h"

// clang-format off
#include "platform/win32/WindowsHeaders.h"  // before shellapi.h, which needs it
#include <shellapi.h>
// clang-format on

namespace mirrel::platform {
namespace {

// The console behind `stream`, or null when it goes to a file, a pipe or a device.
HANDLE ConsoleOf(std::FILE* stream) {
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

std::vector<std::string> CommandLineArguments(int, char**) {
    // The narrow argv has been through the ANSI code page and lost what it cannot hold.
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i) arguments.push_back(NarrowFromWide(wide[i]));
    LocalFree(wide);
    return arguments;
}

void PrepareStandardStreams() {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

bool IsTerminal(std::FILE* stream) { return ConsoleOf(stream) != nullptr; }

std::size_t TerminalWidth(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    const HANDLE console = ConsoleOf(stream);
    if (console != nullptr && GetConsoleScreenBufferInfo(console, &info)) {
        const int width = info.srWindow.Right - info.srWindow.Left + 1;
        if (width > 0) return static_cast<std::size_t>(width);
    }
    return 80;
}

// A console that takes no escape sequences still knows carriage return and spaces.
void ClearTerminalLine(std::FILE* stream) {
    // Built in steps: GCC 12 warns wrongly (-Wrestrict) about "\r" + std::string(...).
    std::string blank = "\r";
    blank.append(TerminalWidth(stream) - 1, ' ');
    blank += '\r';
    WriteText(stream, blank);
}

void WriteText(std::FILE* stream, std::string_view text) {
    const HANDLE console = ConsoleOf(stream);
    if (console == nullptr) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    std::fflush(stream);
    const WideString wide = WideFromNarrow(text);
    DWORD written = 0;
    WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace mirrel::platform
