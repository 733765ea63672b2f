// A file's language from any name and any first bytes: detection never reads past what it is
// given and names a row of the table or none; the split of a file read by its language, fed in
// blocks of random sizes, tells the same language and split as the whole, and adds up to the
// line rule's count.
// Input: one byte that seeds the block sizes, one byte that is the name's length, the name, then
// the file's bytes.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "engine/languages/LanguageDetection.h"
#include "engine/languages/LanguageSplit.h"
#include "engine/languages/LanguageTable.h"
#include "fuzz/FuzzRandom.h"
#include "tests/support/LiteralLineModel.h"

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t inputSize) {
    if (inputSize < 2) return 0;
    const std::uint8_t seed = input[0];
    const std::size_t nameSize = std::min<std::size_t>(input[1], inputSize - 2);
    // Name and bytes in buffers of their own exact size, so that a read past either is caught.
    const std::string name(reinterpret_cast<const char*>(input + 2), nameSize);
    const std::size_t size = inputSize - 2 - nameSize;
    const std::unique_ptr<unsigned char[]> data(new unsigned char[size == 0 ? 1 : size]);
    std::copy(input + 2 + nameSize, input + inputSize, data.get());
    const std::string_view head(reinterpret_cast<const char*>(data.get()), size);

    const mirrel::FileLanguage detected = mirrel::DetectLanguage(name, head);
    if (detected.language != mirrel::kNoLanguage && detected.language >= mirrel::Languages().size())
        Fail("a language beyond the table");
    // Source text has a language and a file of no class has none; one that is not text or is
    // generated may have either.
    if ((detected.fileClass == mirrel::FileClass::Source &&
         detected.language == mirrel::kNoLanguage) ||
        (detected.fileClass == mirrel::FileClass::Unknown &&
         detected.language != mirrel::kNoLanguage))
        Fail("a class that disagrees with the language");
    const std::string_view program = mirrel::InterpreterOf(head);
    if (!program.empty() && (program.data() < head.data() ||
                             program.data() + program.size() > head.data() + head.size()))
        Fail("an interpreter outside the line");
    mirrel::IsVendoredPath(name);

    mirrel::LanguageSplit whole(name);
    whole.Feed(data.get(), size);
    whole.Finish();
    if (whole.Split().Lines() != mirrel::testing::LiteralCountLines(data.get(), size))
        Fail("code + comment + blank is not the line rule's count");

    std::uint32_t state = 0x9E3779B9u ^ (seed * 0x01000193u) ^ static_cast<std::uint32_t>(size);
    if (state == 0) state = 1;
    const std::uint32_t maxBlock = seed % 5 == 0 ? 1u : 1u << (seed % 14);
    mirrel::LanguageSplit blocks(name);
    for (std::size_t at = 0; at < size;) {
        const std::size_t block =
            std::min<std::size_t>(size - at, 1 + NextRandom(state) % maxBlock);
        const std::unique_ptr<unsigned char[]> copy(new unsigned char[block]);
        std::copy(data.get() + at, data.get() + at + block, copy.get());
        blocks.Feed(copy.get(), block);
        at += block;
    }
    blocks.Finish();
    if (!(blocks.Language() == whole.Language())) Fail("another language in blocks");
    if (!(blocks.Split() == whole.Split())) Fail("another split in blocks");
    return 0;
}
