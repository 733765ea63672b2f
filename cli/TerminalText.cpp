#include "TerminalText.h"

#include "Console.h"

namespace mirrel::cli {

std::string SafeForTerminal(std::string_view text) {
    std::string safe(text);
    for (char& c : safe) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return safe;
}

std::string ForStream(std::FILE* stream, std::string_view text) {
    return IsTerminal(stream) ? SafeForTerminal(text) : std::string(text);
}

}  // namespace mirrel::cli
