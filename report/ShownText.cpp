/*
 * Copies text one decoded character at a time: valid UTF-8 is kept, an undecodable byte, a C0
 * control or DEL becomes U+FFFD, and a bidirectional control becomes its code point in brackets.
 */
#include "ShownText.h"

#include <cstdio>

#include "platform/Utf8.h"

namespace mirrel::report {

std::string ShownText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const platform::Utf8Sequence sequence = platform::ReadUtf8(text, i, false);
        // A byte that starts no valid sequence is replaced alone and decoding resumes at the next
        // byte, so one bad byte costs one replacement.
        if (sequence.length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const std::string_view bytes = text.substr(i, sequence.length);
        i += sequence.length;
        if (platform::IsBidiControl(sequence.point)) {
            char code[16];
            std::snprintf(code, sizeof code, "[U+%04X]", static_cast<unsigned>(sequence.point));
            out += code;
        } else if (sequence.point < 0x20 || sequence.point == 0x7F) {
            out += "\xEF\xBF\xBD";
        } else {
            out += bytes;
        }
    }
    return out;
}

}  // namespace mirrel::report
