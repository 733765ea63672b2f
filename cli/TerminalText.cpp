#include "TerminalText.h"

#include "Console.h"

namespace mirrel::cli {
namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at text[i] (2 to 4), or 0 when none starts there.
// Overlong forms and surrogates are not well-formed, so their bytes are judged one by one.
std::size_t MultiByteLength(std::string_view text, std::size_t i) {
    const auto at = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = at(i);
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > text.size() || at(i + 1) < low || at(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k) {
        if (!IsContinuation(at(i + k))) return 0;
    }
    return length;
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
        if (const std::size_t length = MultiByteLength(text, i); length != 0) {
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
