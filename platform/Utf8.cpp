/*
 * Decodes the UTF-8 sequence at one offset into its length and code point. A length of 0 means the
 * bytes there are not well-formed.
 */
#include "Utf8.h"

namespace mirrel::platform {

Utf8Sequence ReadUtf8(std::string_view text, std::size_t i, bool surrogatesAllowed) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    // Callers must pass i below text.size(), since the lead byte is read unchecked.
    const unsigned char lead = byte(i);
    if (lead < 0x80) return {1, lead};
    std::size_t length;
    char32_t point;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        // Narrowing the second byte's range refuses overlong forms (E0, F0), surrogates (ED), and
        // points above U+10FFFF (F4).
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED && !surrogatesAllowed) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {};
    }
    // The length is checked before any continuation byte is read, so a sequence cut off by the
    // text's end yields 0.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high) return {};
    for (std::size_t k = 1; k < length; ++k) {
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return {};
        // For C3 A9, point starts at 0x03 and becomes (0x03 << 6) | 0x29 = 0xE9.
        point = (point << 6) | (byte(i + k) & 0x3F);
    }
    return {length, point};
}

}  // namespace mirrel::platform
