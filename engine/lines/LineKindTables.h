#pragma once
// The byte classes behind LineKindCounter's fast loops: for each state that runs over many bytes,
// which bytes it can pass over and which ones need a closer look. LF, NUL and 0x1A always do.

#include <array>
#include <cstdint>
#include <string_view>

namespace mirrel::line_kinds {

enum ByteClass : std::uint8_t {
    kQuiet = 0,     // passed over: white space in code, any ordinary byte elsewhere
    kCodeByte = 1,  // passed over, and makes its line a code line
    kSpecial = 2,   // handled one at a time
};

using ByteClasses = std::array<std::uint8_t, 256>;

constexpr bool IsWhiteSpace(unsigned char byte) {
    return byte == ' ' || byte == '\t' || byte == '\r' || byte == '\v' || byte == '\f';
}

constexpr ByteClasses MakeClasses(std::string_view specials, std::uint8_t ordinary) {
    ByteClasses classes{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        classes[byte] =
            IsWhiteSpace(static_cast<unsigned char>(byte)) ? std::uint8_t{kQuiet} : ordinary;
    }
    classes['\n'] = classes[0x00] = classes[0x1A] = kSpecial;
    for (const char special : specials) classes[static_cast<unsigned char>(special)] = kSpecial;
    return classes;
}

// Code, where every byte but white space makes a code line; C# and Java share the C bytes.
inline constexpr ByteClasses kCFamilyCode = MakeClasses("/\"'", kCodeByte);
inline constexpr ByteClasses kCSharpHoleCode = MakeClasses("/\"'{}", kCodeByte);
inline constexpr ByteClasses kVisualBasicCode = MakeClasses("'\":", kCodeByte);
inline constexpr ByteClasses kVisualBasicHoleCode = MakeClasses("'\":{}", kCodeByte);
inline constexpr ByteClasses kAssemblerCode = MakeClasses(";\"'", kCodeByte);

// Comments: only what may end them matters.
inline constexpr ByteClasses kLineCommentSpliced =
    MakeClasses("\\", kQuiet);  // C: backslash-newline
inline constexpr ByteClasses kLineComment = MakeClasses("", kQuiet);
inline constexpr ByteClasses kBlockComment = MakeClasses("*", kQuiet);

// Literals, by what may end them or open a hole.
inline constexpr ByteClasses kDoubleQuotedEscaped = MakeClasses("\"\\", kQuiet);
inline constexpr ByteClasses kSingleQuotedEscaped = MakeClasses("'\\", kQuiet);
inline constexpr ByteClasses kDoubleQuoted = MakeClasses("\"", kQuiet);
inline constexpr ByteClasses kSingleQuoted = MakeClasses("'", kQuiet);
inline constexpr ByteClasses kDoubleQuotedEscapedHoles = MakeClasses("\"\\{", kQuiet);
inline constexpr ByteClasses kDoubleQuotedHoles = MakeClasses("\"{", kQuiet);
inline constexpr ByteClasses kRawDelimited = MakeClasses(")", kQuiet);

// Letters, digits and '_': the bytes of a name or a number, for the look-back at a quote.
constexpr bool IsWordByte(unsigned char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= '0' && byte <= '9') || byte == '_';
}

}  // namespace mirrel::line_kinds
