#pragma once
// The hot loops of LineKindCounter: the runs of code, block comment, line comment and literal
// text between the bytes that change its state. They look at 32 or 64 bytes at a time where the
// CPU allows and end the lines they cross on their own, so that the state machine sees only the
// bytes that matter.

#include <array>
#include <cstddef>
#include <cstdint>

#include "LineKindTables.h"
#include "LineSplit.h"

namespace mirrel::line_kinds {

// The lines so far and what the current line holds.
struct LineTally {
    std::int64_t kinds[3] = {};  // lines of code, comment, blank
    bool hasCode = false;
    bool hasComment = false;
    std::uint64_t lineStart = 0;  // offset of the current line's first byte in the file

    void EndLine() {
        // Code over comment over blank, without a branch (the kind of a line is hard to
        // predict), and at fixed places, so that a local tally's figures stay in registers.
        kinds[0] += hasCode;
        kinds[1] += !hasCode & hasComment;
        kinds[2] += !hasCode & !hasComment;
        hasCode = false;
        hasComment = false;
    }

    LineSplit Split() const { return LineSplit{kinds[0], kinds[1], kinds[2]}; }
};

// A byte class table with its special and quiet bytes as nibble masks: a byte (h, l) below 0x80
// is in the set when low[l] & high[h] is not zero. Special bytes are always below 0x80, and so
// are the quiet bytes of the code tables, the only ones the vector loops ask about.
struct ScanSet {
    const ByteClasses* classes;
    std::array<std::uint8_t, 16> specialLow{};
    std::array<std::uint8_t, 16> specialHigh{};
    std::array<std::uint8_t, 16> quietLow{};
    std::array<std::uint8_t, 16> quietHigh{};
    bool whiteSpaceQuiet = true;  // no white space byte is special
};

constexpr ScanSet MakeScanSet(const ByteClasses& classes) {
    ScanSet set{&classes};
    for (unsigned high = 0; high < 8; ++high) {
        set.specialHigh[high] = set.quietHigh[high] = static_cast<std::uint8_t>(1u << high);
    }
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        const auto bit = static_cast<std::uint8_t>(1u << (byte >> 4));
        if (classes[byte] == kSpecial) set.specialLow[byte & 15] |= bit;
        if (classes[byte] == kQuiet) set.quietLow[byte & 15] |= bit;
        if (IsWhiteSpace(static_cast<unsigned char>(byte)) && classes[byte] != kQuiet)
            set.whiteSpaceQuiet = false;
    }
    return set;
}

// What RunCode may pass over by itself, without handing the stop to the state machine: a //
// comment that ends at an LF in the block, a /* comment closed in the block, and a literal in " or
// ' closed on its line with only plain escapes inside. Any other case stops as before, at its first
// byte, so that the state machine reads it from the start. Where a line splice cannot occur, the
// "..." literals of a chunk are found from its masks at once, one open at its end carried into
// the next chunk.
struct InlineLiterals {
    bool splices = false;  // C: a backslash may carry a // comment or a literal over the line end
    std::array<unsigned char, 3> quotePrefixes{};  // a byte before a " that makes another kind
                                                   // of literal (R"(...)", r#"..."#, @"...")
    bool digitSeparators = false;                  // C++: a ' after a word may be 1'000 or L'a'
    bool singleQuotes = true;    // ' opens a literal the loop may pass ('a is no lifetime)
    bool blockComments = false;  // /* opens a comment that the first */ closes
};

// Code: passes over code and white space, noting code in the tally, as far as the next special
// byte. An LF is passed over too when `lineFeedsStayInCode` (its line is ended and the next one
// begins in code); then so are the literals `inlineLiterals` names. `base` is the file offset of
// data[0]. Returns where it stopped.
std::size_t RunCode(const unsigned char* data, std::size_t i, std::size_t size, const ScanSet& set,
                    bool lineFeedsStayInCode, std::uint64_t base, LineTally& tally,
                    const InlineLiterals* inlineLiterals = nullptr);

// Inside a block comment: passes over its text and the lines it ends, as far as a "*/" (at its
// '*'), a '*' that is the block's last byte, a NUL or a 0x1A.
std::size_t RunBlockComment(const unsigned char* data, std::size_t i, std::size_t size,
                            std::uint64_t base, LineTally& tally);

// The next special byte of the set at or after i, or size.
std::size_t FindSpecial(const unsigned char* data, std::size_t i, std::size_t size,
                        const ScanSet& set);

// The same loops a byte at a time, for the tests to compare the vector versions against.
std::size_t RunCodePortable(const unsigned char* data, std::size_t i, std::size_t size,
                            const ScanSet& set, bool lineFeedsStayInCode, std::uint64_t base,
                            LineTally& tally);
std::size_t RunBlockCommentPortable(const unsigned char* data, std::size_t i, std::size_t size,
                                    std::uint64_t base, LineTally& tally);

}  // namespace mirrel::line_kinds
