// The code/comment/blank split against the plain line count on the same block of source text in
// the cache: what the split adds when it runs beside the count on every block a worker reads.
// Built into mirrel-bench-scan; compare BM_CountAndSplit/N with BM_PlainCount/N.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/lines/LineKinds.h"
#include "engine/lines/LineRule.h"

namespace {

constexpr std::size_t kBlock = 128 * 1024;  // the block size the file reader uses

// Lines typical of each project type: indented code, trailing and whole-line comments, comment
// blocks, strings that hold comment markers, blank lines.
const std::vector<std::string>& LinesOf(int projectType) {
    static const std::vector<std::string> kCpp = {
        "#include <vector>\n",
        "    int value = Compute(first, second); // keep the sign\n",
        "/*\n * Copyright and licence text that runs over a few lines of prose.\n */\n",
        "    if (value > limit) {\n",
        "        name = \"text with // and /* inside\";\n",
        "\n",
        "    // Why the loop below starts at one and not at zero.\n",
        "        return total * 1'000 + static_cast<int>(ratio);\n",
        "    }\n",
        "    const char separator = ',';\n",
        "/** Documentation of the next function. */\n",
        "    for (std::size_t i = 0; i < items.size(); ++i) Visit(items[i]);\n",
    };
    static const std::vector<std::string> kCSharp = {
        "using System.Collections.Generic;\n",
        "        var message = $\"{count} files in {folder}\"; // shown later\n",
        "        /// <summary>Documentation of the member.</summary>\n",
        "        if (value > limit)\n        {\n",
        "            path = @\"C:\\temp\\out\";\n",
        "\n",
        "        // Why this is done before the loop.\n",
        "            return total * 1000 + (int)ratio;\n",
        "        }\n",
    };
    static const std::vector<std::string> kVb = {
        "Imports System.Collections.Generic\n",
        "        Dim message = \"It's \"\"quoted\"\"\" ' shown later\n",
        "        ' Why this is done before the loop.\n",
        "        If value > limit Then\n",
        "\n",
        "        REM an old style comment\n",
        "            Return total * 1000 + CInt(ratio)\n",
        "        End If\n",
    };
    static const std::vector<std::string> kAsm = {
        "        mov     eax, [ebp+8]        ; first argument\n",
        "; Routine header comment\n",
        "msg     db      'Hello; world', 0\n",
        "\n",
        "        call    print_string\n",
        "loop1:  dec     ecx\n",
    };
    switch (projectType) {
        case 2:
        case 3:
            return kCSharp;
        case 4:
            return kVb;
        case 5:
            return kAsm;
        default:
            return kCpp;
    }
}

std::string SourceOf(int projectType) {
    const std::vector<std::string>& lines = LinesOf(projectType);
    std::string text;
    std::uint64_t state = 7;
    while (text.size() < kBlock) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        text += lines[(state >> 33) % lines.size()];
    }
    text.resize(kBlock);
    return text;
}

const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

void BM_PlainCount(benchmark::State& state) {
    const std::string text = SourceOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        mirrel::LineRuleCounter counter;
        counter.Feed(Bytes(text), text.size());
        counter.Finish();
        benchmark::DoNotOptimize(counter.Lines());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The way a worker would run both: each block to the count, then to the split.
void BM_CountAndSplit(benchmark::State& state) {
    const int projectType = static_cast<int>(state.range(0));
    const std::string text = SourceOf(projectType);
    for (auto _ : state) {
        mirrel::LineRuleCounter counter;
        mirrel::LineKindCounter kinds(projectType);
        counter.Feed(Bytes(text), text.size());
        kinds.Feed(Bytes(text), text.size());
        counter.Finish();
        kinds.Finish();
        benchmark::DoNotOptimize(counter.Lines());
        benchmark::DoNotOptimize(kinds.Split());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_PlainCount)->DenseRange(1, 5);
BENCHMARK(BM_CountAndSplit)->DenseRange(1, 5);

}  // namespace
