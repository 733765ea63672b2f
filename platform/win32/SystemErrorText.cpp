/*
 * Asks Windows for the message text of a system error code, narrows it from wide characters, and
 * strips the trailing line breaks, spaces and full stops. When the system has no text for the
 * code, the result is "system error" followed by the code as an unsigned number.
 */
#include "platform/SystemErrorText.h"

#include <cstring>

#include "platform/WideText.h"
#include "platform/win32/WindowsHeaders.h"

namespace mirrel::platform {

std::string SystemErrorText(int code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // The code is printed unsigned, so -1 reads "system error 4294967295".
    std::string result = length == 0 ? "system error " + std::to_string(static_cast<unsigned>(code))
                                     : NarrowFromWide(WideStringView(text, length));
    LocalFree(text);
    // System messages usually end in ".\r\n"; each trailing newline, carriage return, space or
    // full stop is removed, and an all-blank text ends up empty.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result;
}

// The runtime's own texts are English whatever the locale.
std::string RuntimeErrorText(int code) { return std::strerror(code); }

}  // namespace mirrel::platform
