#pragma once
// The hot loop of the line counter: how far a block runs before a byte that needs the slow path
// (NUL or 0x1A), and how many LF bytes that run holds.

#include <cstddef>
#include <cstdint>

namespace mirrel {

struct CleanRun {
    std::size_t length = 0;       // bytes before the first NUL or 0x1A (the whole block when none)
    std::uint64_t lineFeeds = 0;  // LF bytes among them
};

// The fastest scan this processor runs (AVX2 where it has it, chosen once).
CleanRun ScanCleanRun(const unsigned char* data, std::size_t size);

// The scan of a processor without AVX2 (SSE2 on x86-64, eight bytes at a time elsewhere), for the
// tests and the benchmark to run on any processor.
CleanRun ScanCleanRunWithoutAvx2(const unsigned char* data, std::size_t size);

// The plain byte loop, kept for the tests to compare the fast versions against.
CleanRun ScanCleanRunPortable(const unsigned char* data, std::size_t size);

}  // namespace mirrel
