// The code/comment/blank split against the literal model of the line rule: for any bytes, any
// project type and any family of the language table (with its oddities switched on), the three
// figures add up to the rule's count, the same bytes fed in blocks of random sizes split the same
// way, and Feed stops exactly where the rule stops.
// Input: one byte that picks the project type or family syntax and seeds the block sizes, then
// the file's bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/lines/LineKinds.h"
#include "engine/lines/LineRule.h"
#include "fuzz/FuzzRandom.h"
#include "tests/support/LiteralLineModel.h"
#include "tests/support/SampleSyntaxes.h"

namespace {

void Fail(const char* what, std::int64_t got, std::int64_t expected) {
    std::fprintf(stderr, "%s: got %lld, expected %lld\n", what, static_cast<long long>(got),
                 static_cast<long long>(expected));
    std::abort();
}

// The counter the seed picks: a project type (0 and 6 stand for a count by extension), or one of
// the sample syntaxes of the families.
mirrel::LineKindCounter MakeCounter(std::uint8_t seed) {
    constexpr unsigned kTypes = 7;
    const unsigned pick = seed % (kTypes + mirrel::testing::kSampleSyntaxes.size());
    if (pick < kTypes) return mirrel::LineKindCounter(static_cast<int>(pick));
    return mirrel::LineKindCounter(mirrel::testing::kSampleSyntaxes[pick - kTypes].syntax);
}

mirrel::LineSplit SplitWhole(std::uint8_t seed, const unsigned char* data, std::size_t size) {
    mirrel::LineKindCounter kinds = MakeCounter(seed);
    kinds.Feed(data, size);
    kinds.Finish();
    return kinds.Split();
}

// Each block sits in a buffer of its own exact size, so that a read past its end (or a look back
// before its start) is caught.
mirrel::LineSplit SplitInBlocks(const unsigned char* data, std::size_t size, std::uint8_t seed) {
    std::uint32_t state = 0x9E3779B9u ^ (seed * 0x01000193u) ^ static_cast<std::uint32_t>(size);
    if (state == 0) state = 1;
    const std::uint32_t maxBlock = seed % 5 == 0 ? 1u : 1u << (seed % 11);
    mirrel::LineKindCounter kinds = MakeCounter(seed);
    mirrel::LineRuleCounter rule;
    std::size_t at = 0;
    while (at < size) {
        const std::size_t block =
            std::min<std::size_t>(size - at, 1 + NextRandom(state) % maxBlock);
        const std::unique_ptr<unsigned char[]> copy(new unsigned char[block]);
        std::copy(data + at, data + at + block, copy.get());
        at += block;
        const bool kindsGoOn = kinds.Feed(copy.get(), block);
        if (kindsGoOn != rule.Feed(copy.get(), block)) Fail("Feed's answer", kindsGoOn, !kindsGoOn);
        if (!kindsGoOn) break;
    }
    kinds.Finish();
    return kinds.Split();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize) {
    if (inputSize == 0) return 0;
    const std::uint8_t seed = input[0];
    const std::size_t size = inputSize - 1;
    // The file's bytes in a buffer of their own, so that nothing can read the seed byte before it.
    const std::unique_ptr<unsigned char[]> data(new unsigned char[size == 0 ? 1 : size]);
    std::copy(input + 1, input + inputSize, data.get());

    const std::int64_t expected = mirrel::testing::LiteralCountLines(data.get(), size);
    const mirrel::LineSplit whole = SplitWhole(seed, data.get(), size);
    if (whole.Lines() != expected) Fail("code + comment + blank", whole.Lines(), expected);
    if (whole.code < 0 || whole.comment < 0 || whole.blank < 0) Fail("a negative figure", 0, 0);

    const mirrel::LineSplit blocks = SplitInBlocks(data.get(), size, seed);
    if (blocks.code != whole.code) Fail("code in blocks", blocks.code, whole.code);
    if (blocks.comment != whole.comment) Fail("comment in blocks", blocks.comment, whole.comment);
    if (blocks.blank != whole.blank) Fail("blank in blocks", blocks.blank, whole.blank);
    return 0;
}
