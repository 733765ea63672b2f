#pragma once
// The hot loop of the line counter: how far a block runs before a byte that needs the slow path
// (NUL or 0x1A), and how many LF bytes that run holds.

#include <cstddef>
#include <cstdint>

namespace mirrel {

struct CleanRun {
    std::size_t length = 0;   // bytes before the first NUL or 0x1A (the whole block when none)
    std::uint64_t lineFeeds = 0;  // LF bytes among them
};

CleanRun ScanCleanRun(const unsigned char* data, std::size_t size);

// The plain byte loop, kept for the tests to compare the fast versions against.
CleanRun ScanCleanRunPortable(const unsigned char* data, std::size_t size);

}  // namespace mirrel
