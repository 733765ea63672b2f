#include "TerminalText.h"

#include "Console.h"
#include "platform/Paths.h"

namespace mirrel::cli {
namespace {

// The code point of the bidirectional formatting character that the UTF-8 `sequence` encodes,
// or 0: U+061C, U+200E, U+200F, U+202A to U+202E and U+2066 to U+2069.
char32_t BidiControl(std::string_view sequence) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(sequence[i]); };
    if (sequence.size() == 2) return at(0) == 0xD8 && at(1) == 0x9C ? U'\u061C' : 0;
    if (sequence.size() != 3 || at(0) != 0xE2) return 0;
    const char32_t code = 0x2000 + ((at(1) & 0x3F) << 6) + (at(2) & 0x3F);
    const bool bidi = code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
                      (code >= 0x2066 && code <= 0x2069);
    return bidi ? code : 0;
}

std::string CodeName(char32_t code) {
    char name[16];
    std::snprintf(name, sizeof name, "<U+%04X>", static_cast<unsigned>(code));
    return name;
}

}  // namespace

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
            const std::string_view sequence = text.substr(i, length);
            // U+0080 to U+009F are C2 80 to C2 9F.
            const bool c1 = byte == 0xC2 && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
            if (c1) {
                safe += '?';
            } else if (const char32_t bidi = BidiControl(sequence); bidi != 0) {
                safe += CodeName(bidi);
            } else {
                safe.append(sequence);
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
