#pragma once
// The fuzz targets' one source of block sizes: a xorshift generator seeded from the input, so a
// saved input replays the same blocks.

#include <cstdint>

inline std::uint32_t NextRandom(std::uint32_t& state) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
