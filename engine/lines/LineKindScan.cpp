#include "LineKindScan.h"

#include <algorithm>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MIRREL_HAVE_AVX2_PATH 1
#endif

namespace mirrel::line_kinds {
namespace {

constexpr unsigned char kLineFeed = 0x0A;

// Handles the special byte at p of a block comment: true to go on, false to stop there.
bool PassInBlockComment(const unsigned char* data, std::size_t p, std::size_t size,
                        std::uint64_t base, LineTally& tally) {
    const unsigned char byte = data[p];
    if (byte == kLineFeed) {
        tally.EndLine();
        tally.hasComment = true;
        tally.lineStart = base + p + 1;
        return true;
    }
    return byte == '*' && p + 1 < size && data[p + 1] != '/';
}

constexpr ScanSet kLineCommentEndSet = MakeScanSet(kLineComment);
constexpr ScanSet kLineCommentSplicedEndSet = MakeScanSet(kLineCommentSpliced);
constexpr ScanSet kDoubleQuotedEndSet = MakeScanSet(kDoubleQuotedEscaped);
constexpr ScanSet kSingleQuotedEndSet = MakeScanSet(kSingleQuotedEscaped);

std::size_t FindSpecialFast(const unsigned char* data, std::size_t i, std::size_t size,
                            const ScanSet& set);

std::size_t RunBlockCommentFast(const unsigned char* data, std::size_t i, std::size_t size,
                                std::uint64_t base, LineTally& tally);

// The /* at p in code: past its */ when the comment closes in this block, else p with the tally
// as it was (the state machine reads it then, from its first byte).
std::size_t PassBlockComment(const unsigned char* data, std::size_t p, std::size_t size,
                             std::uint64_t base, LineTally& tally) {
    LineTally inside = tally;
    inside.hasComment = true;
    const std::size_t end = RunBlockCommentFast(data, p + 2, size, base, inside);
    if (end + 1 >= size || data[end] != '*' || data[end + 1] != '/') return p;
    tally = inside;
    return end + 2;
}

// The stop at p, a '/', '"' or '\'' in code: where code goes on when RunCode can pass over what
// it opens (see InlineLiterals), else p.
std::size_t PassLiteral(const unsigned char* data, std::size_t p, std::size_t size,
                        std::uint64_t base, LineTally& tally, const InlineLiterals& rules) {
    const unsigned char byte = data[p];
    if (byte == '/') {
        if (p + 2 >= size) return p;
        if (data[p + 1] == '*' && rules.blockComments)
            return PassBlockComment(data, p, size, base, tally);
        if (data[p + 1] != '/') return p;
        const std::size_t end = FindSpecialFast(
            data, p + 2, size, rules.splices ? kLineCommentSplicedEndSet : kLineCommentEndSet);
        if (end == size || data[end] != kLineFeed) return p;
        tally.hasComment = true;
        tally.EndLine();
        tally.lineStart = base + end + 1;
        return end + 1;
    }
    if (byte != '"' && byte != '\'') return p;
    if (p == 0) return p;  // the byte before is in another block
    const unsigned char before = data[p - 1];
    if (byte == '"' && (before == rules.quotePrefixes[0] || before == rules.quotePrefixes[1] ||
                        before == rules.quotePrefixes[2])) {
        return p;
    }
    if (byte == '\'' && (!rules.singleQuotes || (rules.digitSeparators && IsWordByte(before)))) {
        return p;
    }
    if (p + 2 >= size) return p;
    if (data[p + 1] == byte) {  // "" is empty, but """ opens a text block or a raw literal
        if (data[p + 2] == byte) return p;
        tally.hasCode = true;
        return p + 2;
    }
    const ScanSet& set = byte == '"' ? kDoubleQuotedEndSet : kSingleQuotedEndSet;
    for (std::size_t at = p + 1;;) {
        at = FindSpecialFast(data, at, size, set);
        if (at + 1 >= size) return p;
        if (data[at] == byte) {
            tally.hasCode = true;
            return at + 1;
        }
        if (data[at] != '\\') return p;  // an LF, NUL or 0x1A: the state machine decides
        const unsigned char escaped = data[at + 1];
        if (IsWhiteSpace(escaped) || escaped == kLineFeed || escaped == 0x00 || escaped == 0x1A) {
            return p;  // perhaps a line splice
        }
        at += 2;
    }
}

#ifdef MIRREL_HAVE_AVX2_PATH
__attribute__((target("avx2"))) __m256i Table(const std::array<std::uint8_t, 16>& nibbles) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbles.data())));
}

// Membership of 32 bytes in a nibble-mask set.
__attribute__((target("avx2"))) std::uint32_t InSet(__m256i low, __m256i high, __m256i lowTable,
                                                    __m256i highTable) {
    const __m256i hits =
        _mm256_and_si256(_mm256_shuffle_epi8(lowTable, low), _mm256_shuffle_epi8(highTable, high));
    return ~static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(hits, _mm256_setzero_si256())));
}

__attribute__((target("avx2"))) __m256i SplitNibbles(const unsigned char* data, __m256i& low,
                                                     __m256i& high) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    low = _mm256_and_si256(bytes, nibble);
    high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    return bytes;
}

// Bits below `to` (0 <= to <= 64).
std::uint64_t BitsBelow64(unsigned to) {
    return to >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << to) - 1;
}

// The lines that lie whole between two of the chunk's LFs (`lineFeeds`, at least one) hold no
// marker: each is code or blank. One is blank when the byte after its white space is the next LF:
// adding a bit just past each LF to the white space (`~solid`) runs its carry to the next byte
// that is not white space.
struct LinesBetween {
    std::int64_t code;
    std::int64_t blank;
};
inline LinesBetween LinesBetweenLineFeeds(std::uint64_t lineFeeds, std::uint64_t solid) {
    const std::uint64_t landing = ~solid + (lineFeeds << 1);
    const auto blank = static_cast<std::int64_t>(__builtin_popcountll(landing & solid & lineFeeds));
    const auto inside = static_cast<std::int64_t>(__builtin_popcountll(lineFeeds)) - 1;
    return {inside - blank, blank};
}

// The special, code and LF bytes of 64 bytes, one bit each.
struct ChunkMasks {
    std::uint64_t special = 0;
    std::uint64_t code = 0;
    std::uint64_t lineFeeds = 0;
};

// Adds the masks of the 32 bytes at `at` to `masks`, at bit `shift`.
__attribute__((target("avx2"))) inline void AddHalf(const unsigned char* at, unsigned shift,
                                                    __m256i specialLow, __m256i specialHigh,
                                                    __m256i quietLow, __m256i quietHigh,
                                                    bool lineFeedsStayInCode, ChunkMasks& masks) {
    __m256i low, high;
    const __m256i bytes = SplitNibbles(at, low, high);
    const std::uint32_t special = InSet(low, high, specialLow, specialHigh);
    const std::uint32_t code = ~(special | InSet(low, high, quietLow, quietHigh));
    masks.special |= static_cast<std::uint64_t>(special) << shift;
    masks.code |= static_cast<std::uint64_t>(code) << shift;
    if (lineFeedsStayInCode) {
        const auto lineFeeds = static_cast<std::uint32_t>(_mm256_movemask_epi8(
            _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(kLineFeed)))));
        masks.lineFeeds |= static_cast<std::uint64_t>(lineFeeds) << shift;
    }
}

// Passes the chunks from i on that hold nothing but code, white space and (where they stay in
// code) LFs, the most common kind, with the tally's figures in locals so that this short loop keeps
// them in registers. Stops at the first chunk with a stop in it, its masks left in `stopped`, or
// where fewer than 64 bytes are left.
template <bool kLineFeedsStayInCode>
__attribute__((target("avx2"))) inline std::size_t PassPlainChunks(
    const unsigned char* data, std::size_t i, std::size_t size, __m256i specialLow,
    __m256i specialHigh, __m256i quietLow, __m256i quietHigh, std::uint64_t base, LineTally& tally,
    ChunkMasks& stopped) {
    std::int64_t code = tally.kinds[0], comment = tally.kinds[1], blank = tally.kinds[2];
    bool hasCode = tally.hasCode, hasComment = tally.hasComment;
    std::size_t lastLineFeed = 0;  // one past the last LF passed, 0 for none
    for (; i + 64 <= size; i += 64) {
        ChunkMasks m;
        AddHalf(data + i, 0, specialLow, specialHigh, quietLow, quietHigh, kLineFeedsStayInCode, m);
        AddHalf(data + i + 32, 32, specialLow, specialHigh, quietLow, quietHigh,
                kLineFeedsStayInCode, m);
        if ((m.special & ~m.lineFeeds) != 0) {
            stopped = m;
            break;
        }
        if (m.lineFeeds == 0) {
            hasCode |= m.code != 0;
            continue;
        }
        const auto first = static_cast<unsigned>(__builtin_ctzll(m.lineFeeds));
        hasCode |= (m.code & ((std::uint64_t{1} << first) - 1)) != 0;
        code += hasCode;
        comment += !hasCode & hasComment;
        blank += !hasCode & !hasComment;
        hasComment = false;
        const LinesBetween between = LinesBetweenLineFeeds(m.lineFeeds, m.code | m.special);
        code += between.code;
        blank += between.blank;
        const auto last = 63 - static_cast<unsigned>(__builtin_clzll(m.lineFeeds));
        lastLineFeed = i + last + 1;
        hasCode = ((m.code >> last) >> 1) != 0;
    }
    tally.kinds[0] = code;
    tally.kinds[1] = comment;
    tally.kinds[2] = blank;
    tally.hasCode = hasCode;
    tally.hasComment = hasComment;
    if (lastLineFeed != 0) tally.lineStart = base + lastLineFeed;
    return i;
}

// The first LF, NUL or 0x1A at or after i (what ends a // comment where no splice can), or size.
__attribute__((target("avx2"))) inline std::size_t FindLineEnd(const unsigned char* data,
                                                               std::size_t i, std::size_t size) {
    for (; i + 32 <= size; i += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
        const __m256i ends = _mm256_or_si256(
            _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(kLineFeed))),
            _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()),
                            _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(0x1A))));
        const auto mask = static_cast<std::uint32_t>(_mm256_movemask_epi8(ends));
        if (mask != 0) return i + static_cast<unsigned>(__builtin_ctz(mask));
    }
    while (i < size && data[i] != kLineFeed && data[i] != 0x00 && data[i] != 0x1A) ++i;
    return i;
}

// Bit k set when an odd number of the bits up to k are: for the quotes of a line, the bytes from
// an opening quote up to the byte before its closing one.
// A carry-less product with all ones: one instruction for the six shifts and XORs.
__attribute__((target("avx2,pclmul"))) inline std::uint64_t PrefixXor(std::uint64_t bits) {
    const __m128i product =
        _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(bits)), _mm_set1_epi8(-1), 0);
    return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}

// The bytes after an odd run of backslashes, the ones a backslash escapes.
inline std::uint64_t EscapedBy(std::uint64_t backslashes) {
    constexpr std::uint64_t kEven = 0x5555555555555555;
    const std::uint64_t starts = backslashes & ~(backslashes << 1);
    // A run that starts on an even bit ends past it on an odd one when its length is odd; the
    // carry out of the addition lands just past each run.
    const std::uint64_t evenEnds = (backslashes + (starts & kEven)) & ~backslashes;
    const std::uint64_t oddEnds = (backslashes + (starts & ~kEven)) & ~backslashes;
    return (evenEnds & ~kEven) | (oddEnds & kEven);
}

// The bytes of a chunk a "..." literal reading needs, one bit each.
struct QuoteMasks {
    std::uint64_t quotes;
    std::uint64_t backslashes;
    std::uint64_t prefixes;    // bytes that make a '"' right after them another kind of literal
    std::uint64_t endsText;    // NUL and 0x1A
    std::uint64_t whiteSpace;  // ' ', '\t', '\v', '\f', '\r' (and LF)
};

__attribute__((target("avx2"))) std::uint64_t Equal64(const unsigned char* at,
                                                      unsigned char value) {
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(value));
    const auto low = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), wanted)));
    const auto high = static_cast<std::uint32_t>(_mm256_movemask_epi8(
        _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), wanted)));
    return low | (std::uint64_t{high} << 32);
}

__attribute__((target("avx2"))) std::uint64_t WhiteSpace64(const unsigned char* at) {
    std::uint64_t bits = 0;
    for (unsigned half = 0; half < 2; ++half) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * half));
        // '\t' to '\r' are 9 to 13: bytes - 9 at most 4, unsigned.
        const __m256i shifted = _mm256_sub_epi8(bytes, _mm256_set1_epi8(9));
        const __m256i controls =
            _mm256_cmpeq_epi8(_mm256_min_epu8(shifted, _mm256_set1_epi8(4)), shifted);
        const __m256i spaces = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' '));
        const auto mask =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(controls, spaces)));
        bits |= std::uint64_t{mask} << (32 * half);
    }
    return bits;
}

// `m` the chunk's masks in the code set `set`: where its white space is all quiet, the white
// space is what is neither code nor special, and the LFs.
__attribute__((target("avx2"))) QuoteMasks QuoteChunk(const unsigned char* at,
                                                      const InlineLiterals& rules,
                                                      const ScanSet& set, const ChunkMasks& m) {
    // Most languages have no prefix, which the rules give as NULs: a NUL stops the reading of
    // the chunk by itself, so no quote after one is passed.
    std::uint64_t prefixes = 0;
    for (const unsigned char prefix : rules.quotePrefixes)
        if (prefix != 0) prefixes |= Equal64(at, prefix);
    return {Equal64(at, '"'), Equal64(at, '\\'), prefixes, Equal64(at, 0x00) | Equal64(at, 0x1A),
            set.whiteSpaceQuiet ? ~(m.code | m.special) | m.lineFeeds : WhiteSpace64(at)};
}

// The chunk at data + i holds stops from bit `begin` on, where the code loop stands in code. Every
// "..." literal from there that PassLiteral would pass (closed on its line and in the chunk, with
// no escaped white space, quote prefix or third quote) is found here at once: quotes outside
// literals pair up by a prefix XOR once the escaped ones are taken out. Returns the first bit from
// which the chunk must be read stop by stop again (64 when none), and marks the literals' quotes
// as code in `code`. Up to that bit, the stops are the literals' bytes. `openAtEnd` when the bit
// is instead the opening quote of a literal that goes on in the next chunk.
__attribute__((target("avx2,pclmul"))) unsigned PassQuotedInChunk(
    const QuoteMasks& q, std::uint64_t specials, std::uint64_t stops, std::uint64_t lineFeeds,
    unsigned begin, std::uint64_t& code, bool& openAtEnd) {
    const std::uint64_t from = ~BitsBelow64(begin);
    const std::uint64_t quotes = q.quotes & specials & from;
    const std::uint64_t backslashes = q.backslashes & from;
    const std::uint64_t escaped = EscapedBy(backslashes);
    const std::uint64_t real = quotes & ~escaped;
    const std::uint64_t inside = PrefixXor(real);
    const std::uint64_t openings = real & inside;
    constexpr std::uint64_t kLastTwo = std::uint64_t{3} << 62;
    // Where a literal does not pass as PassLiteral would: the chunk is read again from its
    // opening quote.
    const std::uint64_t badInLiteral =
        (inside & (lineFeeds | q.endsText | (escaped & q.whiteSpace) | (backslashes >> 63 << 63))) |
        (real & kLastTwo) | (openings & ((q.prefixes << 1) | (begin == 0 ? 1u : 0u))) |
        (openings & (q.quotes >> 1) & (q.quotes >> 2));
    unsigned cut = 64;
    if (badInLiteral != 0) {
        const auto bad = static_cast<unsigned>(__builtin_ctzll(badInLiteral));
        const std::uint64_t before = openings & BitsBelow64(bad + 1);
        cut = before != 0 ? 63 - static_cast<unsigned>(__builtin_clzll(before)) : begin;
    }
    // A backslash in code escapes nothing: from there the chunk is read again at the next quote.
    const std::uint64_t inCode = backslashes & ~inside;
    if (inCode != 0) {
        const std::uint64_t next =
            quotes & ~BitsBelow64(static_cast<unsigned>(__builtin_ctzll(inCode)));
        if (next != 0) cut = std::min(cut, static_cast<unsigned>(__builtin_ctzll(next)));
    }
    const std::uint64_t others = stops & from & ~(quotes | inside);
    if (others != 0) cut = std::min(cut, static_cast<unsigned>(__builtin_ctzll(others)));
    // A literal still open at the chunk's end, with all before it passed: the loop stops at its
    // opening quote and looks for the closing one in the next chunk.
    openAtEnd = cut == 64 && (inside >> 63) != 0;
    if (openAtEnd) cut = 63 - static_cast<unsigned>(__builtin_clzll(openings));
    code |= real & BitsBelow64(cut);
    return cut;
}

// Code: 64 bytes a chunk, so that the lines and stops of a chunk are sorted out by one pass of
// scalar work; the tally's figures stay in registers. One copy with LFs passed over and one
// without, so that the loop tests nothing for them.
// kQuotesByMasks: "..." literals are found from the chunk's masks (PassQuotedInChunk), where
// inlineLiterals is set. Not for C: its backslashes before line ends in macros stop that reading in
// code too often for the masks to pay, so its loop stays without them.
template <bool kLineFeedsStayInCode, bool kQuotesByMasks>
__attribute__((target("avx2,pclmul"))) std::size_t RunCodeAvx2(
    const unsigned char* data, std::size_t i, std::size_t size, const ScanSet& set,
    std::uint64_t base, LineTally& shared, const InlineLiterals* inlineLiterals) {
    // A local copy stays in registers: the tally could alias the bytes, as far as the compiler
    // knows.
    LineTally tally = shared;
    const __m256i specialLow = Table(set.specialLow), specialHigh = Table(set.specialHigh);
    const __m256i quietLow = Table(set.quietLow), quietHigh = Table(set.quietHigh);
    // A "..." literal open at the end of the last chunk: its opening quote, and the tally as it
    // stood there, for PassLiteral to read it from the start when this chunk cannot close it.
    bool inLiteral = false;
    std::size_t openAt = 0;
    LineTally openTally;
    QuoteMasks quoteMasks{};  // the current chunk's, once haveQuoteMasks
    while (i + 64 <= size) {
        ChunkMasks m;
        if (kQuotesByMasks && inLiteral) {
            AddHalf(data + i, 0, specialLow, specialHigh, quietLow, quietHigh, kLineFeedsStayInCode,
                    m);
            AddHalf(data + i + 32, 32, specialLow, specialHigh, quietLow, quietHigh,
                    kLineFeedsStayInCode, m);
        } else {
            i = PassPlainChunks<kLineFeedsStayInCode>(data, i, size, specialLow, specialHigh,
                                                      quietLow, quietHigh, base, tally, m);
            if (i + 64 > size) break;
        }
        const std::uint64_t solid = m.code | m.special;
        const std::uint64_t stopsAll = m.special & ~m.lineFeeds;
        // The chunk from `begin` on: after a literal passed inside the chunk, its masks still
        // hold for the bytes beyond it.
        unsigned begin = 0;
        std::size_t next;
        bool haveQuoteMasks = false;
        if (kQuotesByMasks && inLiteral) {
            inLiteral = false;
            quoteMasks = QuoteChunk(data + i, *inlineLiterals, set, m);
            haveQuoteMasks = true;
            const std::uint64_t escaped = EscapedBy(quoteMasks.backslashes);
            const std::uint64_t closing = quoteMasks.quotes & ~escaped;
            const unsigned close =
                closing != 0 ? static_cast<unsigned>(__builtin_ctzll(closing)) : 64;
            const std::uint64_t bad =
                m.lineFeeds | quoteMasks.endsText | (escaped & quoteMasks.whiteSpace);
            if (close >= 62 || (bad & BitsBelow64(close)) != 0) {
                tally = openTally;
                next = PassLiteral(data, openAt, size, base, tally, *inlineLiterals);
                if (next == openAt) {
                    shared = tally;
                    return openAt;
                }
                i = next;
                continue;
            }
            begin = close + 1;
        }
        for (;;) {
            std::uint64_t stops = stopsAll & ~BitsBelow64(begin);
            bool openAtEnd = false;
            if (kQuotesByMasks && stops != 0 &&
                data[i + static_cast<unsigned>(__builtin_ctzll(stops))] == '"') {
                if (!haveQuoteMasks) {
                    quoteMasks = QuoteChunk(data + i, *inlineLiterals, set, m);
                    haveQuoteMasks = true;
                }
                const unsigned cut = PassQuotedInChunk(quoteMasks, m.special, stops, m.lineFeeds,
                                                       begin, m.code, openAtEnd);
                stops &= ~BitsBelow64(cut);
            }
            const unsigned limit = stops != 0 ? static_cast<unsigned>(__builtin_ctzll(stops)) : 64;
            const std::uint64_t range = BitsBelow64(limit) & ~BitsBelow64(begin);
            const std::uint64_t lineFeeds = m.lineFeeds & range;
            std::uint64_t codeAfter = m.code & range;
            if (lineFeeds != 0) {
                // The first line may have begun before: it carries the tally's flags.
                const auto first = static_cast<unsigned>(__builtin_ctzll(lineFeeds));
                tally.hasCode |= (codeAfter & BitsBelow64(first)) != 0;
                tally.EndLine();
                const LinesBetween between = LinesBetweenLineFeeds(lineFeeds, solid);
                tally.kinds[0] += between.code;
                tally.kinds[2] += between.blank;
                const unsigned from = 64 - static_cast<unsigned>(__builtin_clzll(lineFeeds));
                tally.lineStart = base + i + from;
                codeAfter &= ~BitsBelow64(from);
            }
            tally.hasCode |= codeAfter != 0;
            if (stops == 0) {
                next = i + 64;
                break;
            }
            const std::size_t stop = i + limit;
            if (kQuotesByMasks && openAtEnd) {
                openAt = stop;
                openTally = tally;
                tally.hasCode = true;
                inLiteral = true;
                next = i + 64;
                break;
            }
            if (kQuotesByMasks && limit < 62 && data[stop] == '/' && data[stop + 1] == '/') {
                // A // comment ends at the first LF after it, found in the chunk's masks or by a
                // search on from the chunk's end; a NUL or 0x1A before it is left to PassLiteral
                // and the state machine.
                const std::uint64_t endsText =
                    haveQuoteMasks ? quoteMasks.endsText
                                   : Equal64(data + i, 0x00) | Equal64(data + i, 0x1A);
                const std::uint64_t after = (m.lineFeeds | endsText) & ~BitsBelow64(limit + 2);
                const std::size_t end = after != 0
                                            ? i + static_cast<unsigned>(__builtin_ctzll(after))
                                            : FindLineEnd(data, i + 64, size);
                if (end < size && data[end] == kLineFeed) {
                    tally.hasComment = true;
                    tally.EndLine();
                    tally.lineStart = base + end + 1;
                    next = end + 1;
                    if (next >= i + 64) break;
                    begin = static_cast<unsigned>(next - i);
                    continue;
                }
            }
            next = inlineLiterals != nullptr
                       ? PassLiteral(data, stop, size, base, tally, *inlineLiterals)
                       : stop;
            if (next == stop) {
                shared = tally;
                return stop;
            }
            if (next >= i + 64) break;  // past the literal, in a later chunk
            begin = static_cast<unsigned>(next - i);
        }
        i = next;
    }
    if (kQuotesByMasks && inLiteral) {
        tally = openTally;
        i = PassLiteral(data, openAt, size, base, tally, *inlineLiterals);
        if (i == openAt) {
            shared = tally;
            return openAt;
        }
    }
    shared = tally;
    return RunCodePortable(data, i, size, set, kLineFeedsStayInCode, base, shared);
}

__attribute__((target("avx2"))) std::uint32_t Equal(__m256i bytes, unsigned char value) {
    return static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(static_cast<char>(value)))));
}

// The stops and LFs of a block comment's 64 bytes at data + i.
struct CommentMasks {
    std::uint64_t stops;
    std::uint64_t lineFeeds;
};

// Needs the byte after the chunk: a "*/" whose '*' is the chunk's last byte stops it too. The
// '*' and the '/' after it are compared in place (the second load one byte on), so that the
// stops of each half come out of one movemask.
__attribute__((target("avx2"))) CommentMasks CommentChunk(const unsigned char* at) {
    std::uint64_t stops = 0, lineFeeds = 0;
    for (unsigned half = 0; half < 2; ++half) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * half));
        const __m256i next =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 * half + 1));
        const __m256i closes = _mm256_and_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('*')),
                                                _mm256_cmpeq_epi8(next, _mm256_set1_epi8('/')));
        const __m256i ends = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()),
                                             _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(0x1A)));
        const auto stop =
            static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(closes, ends)));
        stops |= std::uint64_t{stop} << (32 * half);
        lineFeeds |= std::uint64_t{Equal(bytes, kLineFeed)} << (32 * half);
    }
    return {stops, lineFeeds};
}

__attribute__((target("avx2"))) std::size_t RunBlockCommentAvx2(const unsigned char* data,
                                                                std::size_t i, std::size_t size,
                                                                std::uint64_t base,
                                                                LineTally& shared) {
    // A local copy stays in registers: the tally could alias the bytes, as far as the compiler
    // knows.
    LineTally tally = shared;
    // The last chunk of the block has no byte after it: the portable loop reads it.
    for (; i + 65 <= size; i += 64) {
        const CommentMasks masks = CommentChunk(data + i);
        const unsigned limit =
            masks.stops != 0 ? static_cast<unsigned>(__builtin_ctzll(masks.stops)) : 64;
        const std::uint64_t lineFeeds = masks.lineFeeds & BitsBelow64(limit);
        if (lineFeeds != 0) {
            tally.EndLine();  // the first line may hold code before the comment
            tally.kinds[1] += __builtin_popcountll(lineFeeds) - 1;
            tally.hasComment = true;
            tally.lineStart = base + i + 64 - static_cast<unsigned>(__builtin_clzll(lineFeeds));
        }
        if (masks.stops != 0) {
            shared = tally;
            return i + limit;
        }
    }
    shared = tally;
    return RunBlockCommentPortable(data, i, size, base, shared);
}

__attribute__((target("avx2"))) std::size_t FindSpecialAvx2(const unsigned char* data,
                                                            std::size_t i, std::size_t size,
                                                            const ScanSet& set) {
    const __m256i specialLow = Table(set.specialLow), specialHigh = Table(set.specialHigh);
    for (; i + 32 <= size; i += 32) {
        __m256i low, high;
        SplitNibbles(data + i, low, high);
        const std::uint32_t special = InSet(low, high, specialLow, specialHigh);
        if (special != 0) return i + static_cast<unsigned>(__builtin_ctz(special));
    }
    const ByteClasses& classes = *set.classes;
    while (i < size && classes[data[i]] != kSpecial) ++i;
    return i;
}

bool HaveAvx2() {
    __builtin_cpu_init();
    // The quote pairing's PrefixXor takes a carry-less product, which every AVX2 processor has.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul");
}

const bool kAvx2 = HaveAvx2();
#endif

std::size_t FindSpecialFast(const unsigned char* data, std::size_t i, std::size_t size,
                            const ScanSet& set) {
#ifdef MIRREL_HAVE_AVX2_PATH
    if (kAvx2) return FindSpecialAvx2(data, i, size, set);
#endif
    const ByteClasses& classes = *set.classes;
    while (i < size && classes[data[i]] != kSpecial) ++i;
    return i;
}

std::size_t RunBlockCommentFast(const unsigned char* data, std::size_t i, std::size_t size,
                                std::uint64_t base, LineTally& tally) {
#ifdef MIRREL_HAVE_AVX2_PATH
    if (kAvx2) return RunBlockCommentAvx2(data, i, size, base, tally);
#endif
    return RunBlockCommentPortable(data, i, size, base, tally);
}

}  // namespace

std::size_t RunCodePortable(const unsigned char* data, std::size_t i, std::size_t size,
                            const ScanSet& set, bool lineFeedsStayInCode, std::uint64_t base,
                            LineTally& shared) {
    LineTally tally = shared;
    const ByteClasses& classes = *set.classes;
    unsigned seen = 0;
    for (; i < size; ++i) {
        const unsigned byteClass = classes[data[i]];
        if (byteClass != kSpecial) {
            seen |= byteClass;
            continue;
        }
        if (!lineFeedsStayInCode || data[i] != kLineFeed) break;
        if (seen != 0) tally.hasCode = true;
        seen = 0;
        tally.EndLine();
        tally.lineStart = base + i + 1;
    }
    if (seen != 0) tally.hasCode = true;
    shared = tally;
    return i;
}

std::size_t RunBlockCommentPortable(const unsigned char* data, std::size_t i, std::size_t size,
                                    std::uint64_t base, LineTally& tally) {
    for (; i < size; ++i) {
        if (kBlockComment[data[i]] == kSpecial && !PassInBlockComment(data, i, size, base, tally)) {
            break;
        }
    }
    return i;
}

#ifdef MIRREL_HAVE_AVX2_PATH
std::size_t RunCode(const unsigned char* data, std::size_t i, std::size_t size, const ScanSet& set,
                    bool lineFeedsStayInCode, std::uint64_t base, LineTally& tally,
                    const InlineLiterals* inlineLiterals) {
    if (!kAvx2) return RunCodePortable(data, i, size, set, lineFeedsStayInCode, base, tally);
    if (!lineFeedsStayInCode)
        return RunCodeAvx2<false, false>(data, i, size, set, base, tally, nullptr);
    if (inlineLiterals != nullptr && !inlineLiterals->splices)
        return RunCodeAvx2<true, true>(data, i, size, set, base, tally, inlineLiterals);
    return RunCodeAvx2<true, false>(data, i, size, set, base, tally, inlineLiterals);
}

std::size_t RunBlockComment(const unsigned char* data, std::size_t i, std::size_t size,
                            std::uint64_t base, LineTally& tally) {
    return kAvx2 ? RunBlockCommentAvx2(data, i, size, base, tally)
                 : RunBlockCommentPortable(data, i, size, base, tally);
}

std::size_t FindSpecial(const unsigned char* data, std::size_t i, std::size_t size,
                        const ScanSet& set) {
    if (kAvx2) return FindSpecialAvx2(data, i, size, set);
    const ByteClasses& classes = *set.classes;
    while (i < size && classes[data[i]] != kSpecial) ++i;
    return i;
}
#else
std::size_t RunCode(const unsigned char* data, std::size_t i, std::size_t size, const ScanSet& set,
                    bool lineFeedsStayInCode, std::uint64_t base, LineTally& tally,
                    const InlineLiterals*) {
    return RunCodePortable(data, i, size, set, lineFeedsStayInCode, base, tally);
}

std::size_t RunBlockComment(const unsigned char* data, std::size_t i, std::size_t size,
                            std::uint64_t base, LineTally& tally) {
    return RunBlockCommentPortable(data, i, size, base, tally);
}

std::size_t FindSpecial(const unsigned char* data, std::size_t i, std::size_t size,
                        const ScanSet& set) {
    const ByteClasses& classes = *set.classes;
    while (i < size && classes[data[i]] != kSpecial) ++i;
    return i;
}
#endif

}  // namespace mirrel::line_kinds
