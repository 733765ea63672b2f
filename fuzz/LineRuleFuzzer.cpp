// The fast line counter against the literal model of the line rule, on whole buffers and on the
// same bytes fed in blocks of random sizes (as a file arrives through short reads).
// Input: one byte that seeds the block sizes, then the file's bytes.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/lines/CleanRunScan.h"
#include "engine/lines/LineRule.h"
#include "fuzz/FuzzRandom.h"
#include "tests/support/LiteralLineModel.h"

namespace {

void Fail(const char* what, std::int64_t got, std::int64_t expected) {
    std::fprintf(stderr, "%s: got %lld, expected %lld\n", what, static_cast<long long>(got),
                 static_cast<long long>(expected));
    std::abort();
}

// Feeds the bytes block by block, each block in a buffer of its own exact size so that a read past
// a block's end is caught, and stops where a reader would: when Feed says the rest cannot count.
std::int64_t CountInBlocks(const unsigned char* data, std::size_t size, std::uint8_t seed) {
    std::uint32_t state = 0x9E3779B9u ^ (seed * 0x01000193u) ^ static_cast<std::uint32_t>(size);
    if (state == 0) state = 1;
    // Low seeds favour tiny blocks, where piece and CR LF boundaries fall between blocks.
    const std::uint32_t maxBlock = seed % 4 == 0 ? 1u : 1u << (seed % 16);
    mirrel::LineRuleCounter counter;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t block =
            std::min<std::size_t>(size - at, 1 + NextRandom(state) % maxBlock);
        const std::unique_ptr<unsigned char[]> copy(new unsigned char[block]);
        std::copy(data + at, data + at + block, copy.get());
        at += block;
        if (!counter.Feed(copy.get(), block)) break;
    }
    counter.Finish();
    return counter.Lines();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize) {
    if (inputSize == 0) return 0;
    const std::uint8_t seed = input[0];
    const unsigned char* data = input + 1;
    const std::size_t size = inputSize - 1;

    const std::int64_t expected = mirrel::testing::LiteralCountLines(data, size);
    const std::int64_t whole = mirrel::CountLinesInBytes(data, size);
    if (whole != expected) Fail("CountLinesInBytes", whole, expected);
    const std::int64_t blocks = CountInBlocks(data, size, seed);
    if (blocks != expected) Fail("Feed in blocks", blocks, expected);

    // The vector scan against the byte loop, from an offset so that every alignment is tried.
    const std::size_t offset = std::min<std::size_t>(size, seed % 32);
    const mirrel::CleanRun fast = mirrel::ScanCleanRun(data + offset, size - offset);
    const mirrel::CleanRun slow = mirrel::ScanCleanRunPortable(data + offset, size - offset);
    if (fast.length != slow.length) Fail("ScanCleanRun length", fast.length, slow.length);
    if (fast.lineFeeds != slow.lineFeeds)
        Fail("ScanCleanRun LF count", fast.lineFeeds, slow.lineFeeds);
    return 0;
}
