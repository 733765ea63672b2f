#pragma once
// Counts the lines of a file as text-mode line reading sees them, fed the file's raw bytes block by
// block. The rule, byte for byte:
//  - the first 0x1A ends the file; a CR directly followed by an LF reads as one LF;
//  - a line is read in pieces of at most 128 characters, a piece ending after an LF, after its
//    128th character or at the end of the file; a piece holding a NUL, or shorter than 128
//    characters, or whose 128th character is the LF, completes the line;
//  - a line whose first character is NUL (or an empty read at the end) ends the count.
// Only the state needed to apply the rule is kept, never a line's text, so memory does not grow
// with line length or file size.

#include <cstddef>
#include <cstdint>

namespace mirrel {

class LineRuleCounter {
public:
    // Feeds the next bytes. Returns false once the rule has ended the file: nothing after this
    // point can change the count, and the caller stops reading.
    bool Feed(const unsigned char* data, std::size_t size);

    // Marks the end of the file. Call once, after the last Feed.
    void Finish();

    std::int64_t Lines() const { return m_lines; }
    bool Ended() const { return m_ended; }

    static constexpr unsigned kPieceLength = 128;

private:
    void PutByte(unsigned char byte);
    void PutCharacter(unsigned char character);
    void PutCleanRun(const unsigned char* data, std::size_t size, std::uint64_t lineFeeds);

    std::int64_t m_lines = 0;
    unsigned m_pieceLength = 0;  // characters already taken into the current piece
    bool m_atLineStart = true;   // the next character begins a new line
    bool m_pieceHasNul = false;  // the current piece holds a NUL, so it will complete its line
    bool m_pendingCR = false;    // a CR whose fate depends on the next byte
    bool m_ended = false;
};

// The line count of a whole byte string, as a file of these bytes would count.
std::int64_t CountLinesInBytes(const unsigned char* data, std::size_t size);

}  // namespace mirrel
