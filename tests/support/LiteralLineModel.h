#pragma once
// The line rule written out the slow, obvious way: translate the bytes to characters, then read
// lines piece by piece exactly as a buffered text stream does, keeping each line's text. Tests and
// fuzz targets compare the fast state machine (engine/LineRule.h) against this.
// Header-only and free of the engine, so that a bug in the engine cannot leak into the model.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirrel::testing {

// Text-mode translation: the first 0x1A ends the file; CR LF becomes LF; every other byte,
// a lone CR and NUL included, is one character of the same value.
inline std::vector<unsigned char> LiteralTextModeCharacters(const unsigned char* data,
                                                            std::size_t size) {
    std::vector<unsigned char> characters;
    characters.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        const unsigned char byte = data[i];
        if (byte == 0x1A) break;
        if (byte == 0x0D && i + 1 < size && data[i + 1] == 0x0A) continue;  // the LF follows
        characters.push_back(byte);
    }
    return characters;
}

// The number of lines that reading the characters line by line yields.
inline std::int64_t LiteralCountLines(const unsigned char* data, std::size_t size) {
    constexpr std::size_t kPiece = 128;
    const std::vector<unsigned char> characters = LiteralTextModeCharacters(data, size);
    std::size_t next = 0;  // the next character to take
    std::int64_t lines = 0;
    for (;;) {
        // Read one line: pieces until one of them completes it.
        std::basic_string<unsigned char> line;
        for (;;) {
            std::basic_string<unsigned char> piece;
            while (piece.size() < kPiece && next < characters.size()) {
                const unsigned char character = characters[next++];
                piece.push_back(character);
                if (character == 0x0A) break;
            }
            line += piece;
            if (piece.empty()) break;
            const std::size_t beforeNul = piece.find(static_cast<unsigned char>(0));
            const std::size_t charactersBeforeNul =
                beforeNul == std::basic_string<unsigned char>::npos ? piece.size() : beforeNul;
            if (charactersBeforeNul < kPiece) break;
            if (piece.size() == kPiece && piece[kPiece - 1] == 0x0A) break;
            // 128 characters, no NUL, no LF at the end: the line goes on.
        }
        const std::size_t nul = line.find(static_cast<unsigned char>(0));
        if (nul != std::basic_string<unsigned char>::npos) line.resize(nul);
        if (line.empty()) return lines;  // no line: the reading ends
        ++lines;
    }
}

inline std::int64_t LiteralCountLines(std::string_view bytes) {
    return LiteralCountLines(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

}  // namespace mirrel::testing
