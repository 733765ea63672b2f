#pragma once
// A git delta (the copy and insert instructions of a pack's delta entry) applied to its base,
// every size and offset checked against the base and the result's declared size.

#include <cstddef>
#include <cstdint>

namespace mirrel::git {

// The result size a delta declares; false when its header is damaged or `baseSize` is not the
// base size it declares.
bool DeltaResultSize(const unsigned char* delta, std::size_t deltaSize, std::size_t baseSize,
                     std::uint64_t& resultSize);

// Writes the result into `out`, which holds the declared result size: false when an instruction
// reaches outside the base, the delta or `out`, or the result falls short.
bool ApplyDelta(const unsigned char* base, std::size_t baseSize, const unsigned char* delta,
                std::size_t deltaSize, unsigned char* out, std::size_t outSize);

}  // namespace mirrel::git
