#pragma once
// A text whose line count depends on state carried across every kind of boundary: lines of every
// length around the 128-character piece, CR LF and lone CR, a NUL inside a line. Fed through short
// reads, injected errors or odd block sizes, it shows any state the counter drops on the way.

#include <cstddef>
#include <string>

namespace mirrel::testing {

inline std::string AwkwardText(std::size_t approximateSize) {
    std::string text;
    for (std::size_t i = 0; text.size() < approximateSize; ++i) {
        text.append(120 + i % 17, static_cast<char>('a' + i % 26));
        if (i % 5 == 1) text[text.size() - 60] = '\0';
        if (i % 7 == 3) text += '\r';
        text += i % 3 == 0 ? "\r\n" : "\n";
    }
    return text;
}

}  // namespace mirrel::testing
