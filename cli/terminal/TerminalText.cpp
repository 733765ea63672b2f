/*
 * Replaces bytes and characters a terminal could act on, scanning the text one byte or one UTF-8
 * sequence at a time.
 */
#include "TerminalText.h"

#include "Console.h"
#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace mirrel::cli {
namespace {

std::string CodeName(char32_t code) {
    char name[16];
    // At least four hex digits: U+202E gives "<U+202E>"; any char32_t fits in 16 bytes.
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
            // C0 controls and DEL become "?".
            safe += byte < 0x20 || byte == 0x7F ? '?' : static_cast<char>(byte);
            ++i;
            continue;
        }
        // A length of 0 means no valid sequence starts at i.
        if (const platform::Utf8Sequence sequence = platform::ReadUtf8(text, i, false);
            sequence.length != 0) {
            // Plain ASCII is handled above, so this catches only U+0080 to U+009F.
            if (sequence.point <= 0x9F) {  // C1 controls
                safe += '?';
            } else if (platform::IsBidiControl(sequence.point)) {
                safe += CodeName(sequence.point);
            } else {
                // Any other character is copied as its original bytes.
                safe.append(text.substr(i, sequence.length));
            }
            i += sequence.length;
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
