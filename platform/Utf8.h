#pragma once
// The one reader of UTF-8 sequences: path lengths as a user sees them (Paths.h) and the conversion
// to the system's UTF-16 names (WideText.h) both take their sequences from here.

#include <cstddef>
#include <string_view>

namespace mirrel::platform {

struct Utf8Sequence {
    std::size_t length = 0;  // 1 to 4; 0 when the byte there starts no well-formed sequence
    char32_t point = 0;      // the code point, when length is not 0
};

// The sequence that starts at text[i] (i < text.size()). Overlong forms are never well-formed;
// UTF-16 surrogates (ED A0..BF ..) are only with `surrogatesAllowed`, the form in which Windows
// names keep the halves of a pair that pair with nothing.
Utf8Sequence ReadUtf8(std::string_view text, std::size_t i, bool surrogatesAllowed);

// Unicode's bidirectional controls (ALM, LRM, RLM, LRE..RLO, LRI..PDI): in a name they would turn
// the text after them around, so that "rtl<U+202E>gnp.exe" shows as "rtlexe.png". Every place
// that shows a name (the terminal, the page, JSON) shows these by their code instead.
constexpr bool IsBidiControl(char32_t point) {
    return point == 0x061C || point == 0x200E || point == 0x200F ||
           (point >= 0x202A && point <= 0x202E) || (point >= 0x2066 && point <= 0x2069);
}

}  // namespace mirrel::platform
