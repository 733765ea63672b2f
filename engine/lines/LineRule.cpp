#include "LineRule.h"

#include <cstring>

#include "CleanRunScan.h"

namespace mirrel {
namespace {

constexpr unsigned char kNul = 0x00;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kEndOfFile = 0x1A;


// The last LF of a block that holds one. memrchr is glibc's; elsewhere a plain backward loop.
const unsigned char* LastLineFeed(const unsigned char* data, std::size_t size) {
#ifdef __GLIBC__
    return static_cast<const unsigned char*>(memrchr(data, kLineFeed, size));
#else
    while (data[--size] != kLineFeed) {
    }
    return data + size;
#endif
}

}  // namespace

void LineRuleCounter::PutCharacter(unsigned char character) {
    if (m_atLineStart) {
        if (character == kNul) {  // the line reads as empty: the count ends here
            m_ended = true;
            return;
        }
        ++m_lines;
        m_atLineStart = false;
        m_pieceLength = 0;
        m_pieceHasNul = false;
    }
    if (character == kNul) m_pieceHasNul = true;
    if (character == kLineFeed) {
        m_atLineStart = true;
        return;
    }
    if (++m_pieceLength == kPieceLength) {
        m_pieceLength = 0;
        if (m_pieceHasNul) m_atLineStart = true;  // a full piece with a NUL completes the line early
        m_pieceHasNul = false;
    }
}

void LineRuleCounter::PutByte(unsigned char byte) {
    if (m_pendingCR) {
        m_pendingCR = false;
        if (byte == kLineFeed) {
            PutCharacter(kLineFeed);
            return;
        }
        PutCharacter(kCarriageReturn);
        if (m_ended) return;
    }
    if (byte == kEndOfFile) {
        m_ended = true;
    } else if (byte == kCarriageReturn) {
        m_pendingCR = true;
    } else {
        PutCharacter(byte);
    }
}

// A run without NUL and 0x1A, entered with no pending CR and no NUL in the current piece. Such a
// run cannot end the count, and piece boundaries inside it only matter for where the last line's
// current piece stands, so it reduces to counting line starts.
void LineRuleCounter::PutCleanRun(const unsigned char* data, std::size_t size,
                                  std::uint64_t lineFeeds) {
    const bool trailingCR = data[size - 1] == kCarriageReturn;
    if (trailingCR) --size;  // it may pair with an LF in the next block
    if (size > 0) {
        if (lineFeeds == 0) {
            if (m_atLineStart) {
                ++m_lines;
                m_atLineStart = false;
                m_pieceLength = 0;
                m_pieceHasNul = false;
            }
            // No LF, so every CR here is an ordinary character.
            m_pieceLength = static_cast<unsigned>((m_pieceLength + size) % kPieceLength);
        } else {
            const unsigned char* lastLineFeed = LastLineFeed(data, size);
            const std::size_t tail = size - static_cast<std::size_t>(lastLineFeed - data) - 1;
            // A line starts at the first byte when one was due, and after every LF but a last one.
            m_lines += static_cast<std::int64_t>(lineFeeds) - (tail == 0 ? 1 : 0) +
                       (m_atLineStart ? 1 : 0);
            m_atLineStart = tail == 0;
            m_pieceLength = static_cast<unsigned>(tail % kPieceLength);
            m_pieceHasNul = false;
        }
    }
    m_pendingCR = trailingCR;
}

bool LineRuleCounter::Feed(const unsigned char* data, std::size_t size) {
    while (size > 0 && !m_ended) {
        if (m_pendingCR || (m_pieceHasNul && !m_atLineStart)) {
            // Settle the CR, or walk to the end of a piece that holds a NUL (at most 128 bytes).
            PutByte(*data++);
            --size;
            continue;
        }
        const CleanRun run = ScanCleanRun(data, size);
        if (run.length > 0) {
            PutCleanRun(data, run.length, run.lineFeeds);
            data += run.length;
            size -= run.length;
        }
        if (size > 0 && !m_pendingCR) {  // a NUL or 0x1A
            PutByte(*data++);
            --size;
        }
    }
    return !m_ended;
}

void LineRuleCounter::Finish() {
    if (m_pendingCR && !m_ended) {
        m_pendingCR = false;
        PutCharacter(kCarriageReturn);  // a CR at the very end stays a character
    }
}

std::int64_t CountLinesInBytes(const unsigned char* data, std::size_t size) {
    LineRuleCounter counter;
    counter.Feed(data, size);
    counter.Finish();
    return counter.Lines();
}

}  // namespace mirrel
