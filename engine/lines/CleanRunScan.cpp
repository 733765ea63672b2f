#include "CleanRunScan.h"

#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define MIRREL_HAVE_AVX2_PATH 1  // SSE2 is part of every x86-64, AVX2 is asked for at run time
#endif

namespace mirrel {
namespace {

constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kEndOfFile = 0x1A;

bool IsStopByte(unsigned char byte) { return byte == 0x00 || byte == kEndOfFile; }

// Eight bytes at a time: exact per-byte "equals zero" flags in the high bit of each byte.
constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
constexpr std::uint64_t kEach = 0x0101010101010101ULL;

std::uint64_t ZeroBytes(std::uint64_t word) { return ~(((word & kLow7) + kLow7) | word) & kHigh; }

CleanRun ScanWords(const unsigned char* data, std::size_t size) {
    CleanRun run;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        if ((ZeroBytes(word) | ZeroBytes(word ^ (kEach * kEndOfFile))) != 0) break;
        run.lineFeeds +=
            static_cast<unsigned>(__builtin_popcountll(ZeroBytes(word ^ (kEach * kLineFeed))));
    }
    for (; i < size && !IsStopByte(data[i]); ++i) run.lineFeeds += data[i] == kLineFeed;
    run.length = i;
    return run;
}

#ifdef MIRREL_HAVE_AVX2_PATH
// Sixteen bytes at a time, with what every x86-64 has. LF matches are summed in byte lanes and
// folded into the total before a lane can overflow (at most 255 vectors per fold).
CleanRun ScanSse2(const unsigned char* data, std::size_t size) {
    const __m128i lineFeed = _mm_set1_epi8(static_cast<char>(kLineFeed));
    const __m128i endOfFile = _mm_set1_epi8(static_cast<char>(kEndOfFile));
    const __m128i zero = _mm_setzero_si128();
    CleanRun run;
    std::size_t i = 0;
    bool stopped = false;
    while (!stopped && i + 16 <= size) {
        __m128i lanes = zero;
        for (int vectors = 0; vectors < 255 && i + 16 <= size; ++vectors, i += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i stop =
                _mm_or_si128(_mm_cmpeq_epi8(v, zero), _mm_cmpeq_epi8(v, endOfFile));
            if (_mm_movemask_epi8(stop) != 0) {
                stopped = true;
                break;
            }
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lineFeed));
        }
        const __m128i sums = _mm_sad_epu8(lanes, zero);
        run.lineFeeds += static_cast<std::uint64_t>(_mm_cvtsi128_si64(sums)) +
                         static_cast<std::uint64_t>(_mm_extract_epi16(sums, 4));
    }
    const CleanRun rest = ScanWords(data + i, size - i);
    run.length = i + rest.length;
    run.lineFeeds += rest.lineFeeds;
    return run;
}

// The bytes of `v` that stop a clean run (NUL, 0x1A) set to all ones.
__attribute__((target("avx2"))) inline __m256i StopBytes(__m256i v, __m256i endOfFile) {
    return _mm256_or_si256(_mm256_cmpeq_epi8(v, _mm256_setzero_si256()),
                           _mm256_cmpeq_epi8(v, endOfFile));
}

// Zero in the bytes of `v` that stop a clean run: a byte is NUL or 0x1A exactly when it or its
// xor with 0x1A is zero, so the smaller of the two is.
__attribute__((target("avx2"))) inline __m256i StopZeros(__m256i v, __m256i endOfFile) {
    return _mm256_min_epu8(v, _mm256_xor_si256(v, endOfFile));
}

// 128 bytes (four vectors) at a time, one test for a stop byte in all four; the same folding.
__attribute__((target("avx2"))) CleanRun ScanAvx2(const unsigned char* data, std::size_t size) {
    const __m256i lineFeed = _mm256_set1_epi8(static_cast<char>(kLineFeed));
    const __m256i endOfFile = _mm256_set1_epi8(static_cast<char>(kEndOfFile));
    const __m256i zero = _mm256_setzero_si256();
    CleanRun run;
    std::size_t i = 0;
    bool stopped = false;
    while (!stopped && i + 32 <= size) {
        __m256i lanes = zero;
        int vectors = 0;
        for (; vectors + 4 <= 255 && i + 128 <= size; vectors += 4, i += 128) {
            const auto* at = reinterpret_cast<const __m256i*>(data + i);
            const __m256i a = _mm256_loadu_si256(at);
            const __m256i b = _mm256_loadu_si256(at + 1);
            const __m256i c = _mm256_loadu_si256(at + 2);
            const __m256i d = _mm256_loadu_si256(at + 3);
            // Unsigned: a byte above 0x7F must not hide a stop byte in the same lane.
            const __m256i least =
                _mm256_min_epu8(_mm256_min_epu8(StopZeros(a, endOfFile), StopZeros(b, endOfFile)),
                                _mm256_min_epu8(StopZeros(c, endOfFile), StopZeros(d, endOfFile)));
            const __m256i stop = _mm256_cmpeq_epi8(least, zero);
            if (!_mm256_testz_si256(stop, stop)) break;
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(a, lineFeed));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(b, lineFeed));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(c, lineFeed));
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(d, lineFeed));
        }
        // One vector at a time: the four that hold a stop byte, the last vectors of a fold, or
        // the last whole vectors of the data.
        for (; vectors < 255 && i + 32 <= size; ++vectors, i += 32) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + i));
            const __m256i stop = StopBytes(v, endOfFile);
            if (!_mm256_testz_si256(stop, stop)) {
                stopped = true;
                break;
            }
            lanes = _mm256_sub_epi8(lanes, _mm256_cmpeq_epi8(v, lineFeed));
        }
        const __m256i sums = _mm256_sad_epu8(lanes, zero);
        run.lineFeeds += static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 0)) +
                         static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 1)) +
                         static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 2)) +
                         static_cast<std::uint64_t>(_mm256_extract_epi64(sums, 3));
    }
    const CleanRun rest = ScanWords(data + i, size - i);
    run.length = i + rest.length;
    run.lineFeeds += rest.lineFeeds;
    return run;
}

using ScanFunction = CleanRun (*)(const unsigned char*, std::size_t);

ScanFunction ChooseScan() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? ScanAvx2 : ScanSse2;
}
#endif

}  // namespace

CleanRun ScanCleanRun(const unsigned char* data, std::size_t size) {
#ifdef MIRREL_HAVE_AVX2_PATH
    static const ScanFunction scan = ChooseScan();
    return scan(data, size);
#else
    return ScanWords(data, size);
#endif
}

CleanRun ScanCleanRunWithoutAvx2(const unsigned char* data, std::size_t size) {
#ifdef MIRREL_HAVE_AVX2_PATH
    return ScanSse2(data, size);
#else
    return ScanWords(data, size);
#endif
}

CleanRun ScanCleanRunPortable(const unsigned char* data, std::size_t size) {
    CleanRun run;
    while (run.length < size && !IsStopByte(data[run.length])) {
        run.lineFeeds += data[run.length] == kLineFeed;
        ++run.length;
    }
    return run;
}

}  // namespace mirrel
