#include "TerminalText.h"

#include "Console.h"

#include "platform/Paths.h"

namespace mirrel::cli {

std::string SafeForTerminal(std::string_view text) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            safe += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
            ++i;
            continue;
        }
        if (const std::size_t length = platform::Utf8SequenceLength(text, i); length != 0) {
            // U+0080 to U+009F are C2 80 to C2 9F.
            const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
            if (c1) {
                safe += '?';
            } else {
                safe.append(text.substr(i, length));
            }
            i += length;
            continue;
        }
        // A byte that starts no character: an 8-bit terminal may take 0x80 to 0x9F as C1 controls.
        safe += byte <= 0x9F ? '?' : static_cast<char>(byte);
        ++i;
    }
    return safe;
}

std::string ForStream(std::FILE* stream, std::string_view text) {
    return IsTerminal(stream) ? SafeForTerminal(text) : std::string(text);
}

std::string OnOneLine(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (c == '\n') c = '?';
    }
    return line;
}

}  // namespace mirrel::cli
