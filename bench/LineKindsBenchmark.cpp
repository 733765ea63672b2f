// The code/comment/blank split against the plain line count on the same block of source text in
// the cache: what the split adds when it runs beside the count on every block a worker reads.
// Built into mirrel-bench-scan; compare BM_CountAndSplit/N with BM_PlainCount/N. BM_SplitFamily/N
// runs the split alone for each family's sample syntax.
//
// Real files: with MIRREL_SPLIT_LIST naming a file that lists them, one path a line (as
// `mirrel-count -t java --reports TREE | sed '$d' | cut -f2-` prints them), BM_ListedFiles/split
// reads them into memory once and splits each as project type MIRREL_SPLIT_TYPE (default 1), and
// BM_ListedFiles/plain counts their lines, on one core.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/lines/LineKinds.h"
#include "engine/lines/LineRule.h"
#include "tests/support/SampleSyntaxes.h"

namespace {

// Each sample text is cut to exactly this many bytes, so one benchmark iteration feeds a single
// block of the size a worker would see.
constexpr std::size_t kBlock = 128 * 1024;  // the block size the file reader uses

// Lines typical of each project type: indented code, trailing and whole-line comments, comment
// blocks, strings that hold comment markers, blank lines.
const std::vector<std::string>& LinesOf(int projectType) {
    // Function-local statics are built once, on first use, and handed out by reference. An entry
    // may hold several lines, such as the comment block, so one pick adds a whole multi-line
    // construct.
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
    // Types 2 and 3 share the C# lines, 4 takes Visual Basic and 5 assembly. Type 1 and any other
    // value get the C++ lines.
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

// Picks lines with a fixed-seed linear congruential step, so every run builds the same text. The
// index comes from the bits above 33 because the low bits of such a generator repeat with short
// periods. `lines` must not be empty, or the modulo divides by zero.
std::string SourceOfLines(const std::vector<std::string>& lines) {
    std::string text;
    std::uint64_t state = 7;
    // Appends whole lines until the text reaches one block, which usually overshoots by part of a
    // line.
    while (text.size() < kBlock) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        text += lines[(state >> 33) % lines.size()];
    }
    // Cutting the overshoot can leave the last line without its LF, so Finish has an open line to
    // close.
    text.resize(kBlock);
    return text;
}

std::string SourceOf(int projectType) { return SourceOfLines(LinesOf(projectType)); }

// Gives the unsigned byte pointer the counters' Feed takes. It stays valid only while `text` lives
// unchanged.
const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The baseline. The range value only picks the same text BM_CountAndSplit uses, since the plain
// counter takes no project type.
void BM_PlainCount(benchmark::State& state) {
    const std::string text = SourceOf(static_cast<int>(state.range(0)));
    // The counter is built inside the loop, so its construction and Finish are timed along with
    // the feeding.
    for (auto _ : state) {
        mirrel::LineRuleCounter counter;
        counter.Feed(Bytes(text), text.size());
        counter.Finish();
        benchmark::DoNotOptimize(counter.Lines());
    }
    // Throughput is block bytes times iterations, so each run reads as bytes per second and
    // compares directly with the others.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The way a worker would run both: each block to the count, then to the split.
void BM_CountAndSplit(benchmark::State& state) {
    const int projectType = static_cast<int>(state.range(0));
    const std::string text = SourceOf(projectType);
    for (auto _ : state) {
        mirrel::LineRuleCounter counter;
        mirrel::LineKindCounter kinds(projectType);
        // Both counters take the whole block before either finishes, as a worker passes each block
        // to the count and then to the split.
        counter.Feed(Bytes(text), text.size());
        kinds.Feed(Bytes(text), text.size());
        counter.Finish();
        kinds.Finish();
        benchmark::DoNotOptimize(counter.Lines());
        benchmark::DoNotOptimize(kinds.Split());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Lines typical of a family's languages, markers in strings and the family's oddities among them.
const std::vector<std::string>& LinesOfFamily(mirrel::SyntaxFamily family) {
    using mirrel::SyntaxFamily;
    static const std::vector<std::string> kCLike = {
        "    let value = compute(first, second); // keep the sign\n",
        "/*\n * Licence text that runs over a few lines of prose.\n */\n",
        "        name = \"text with // and /* inside\";\n",
        "\n",
        "    for (i, item) in items.iter().enumerate() { visit(i, item); }\n",
        "    const SEPARATOR: char = ',';\n",
    };
    static const std::vector<std::string> kHash = {
        "import os  # the one module we need\n",
        "def compute(first, second):\n",
        "    \"\"\"Why the loop starts at one.\n\n    More prose.\n    \"\"\"\n",
        "    name = 'text with # inside'\n",
        "\n",
        "    # a whole-line comment about the next statement\n",
        "    return [item for item in items if item.ready]\n",
    };
    static const std::vector<std::string> kDoubleDash = {
        "SELECT name, value FROM items WHERE kind = 'a -- b'; -- the first\n",
        "--[[ a long comment\n over two lines ]]\n",
        "\n",
        "    local total = 0 -- running sum\n",
        "INSERT INTO log VALUES ('it''s', 1);\n",
    };
    static const std::vector<std::string> kSemicolon = {
        "(defun compute (first second) ; keep the sign\n",
        "  (+ first second))\n",
        ";;; A section header comment\n",
        "\n",
        "(format t \"text with ; inside~%\")\n",
    };
    static const std::vector<std::string> kPercent = {
        "compute(First, Second) -> First + Second. % keep the sign\n",
        "%% A whole-line comment\n",
        "\n",
        "Name = \"text with % inside\",\n",
        "    y = x' * A; % transpose\n",
    };
    static const std::vector<std::string> kMarkup = {
        "<div class=\"item\">Text that isn't a comment</div>\n",
        "<!-- a comment\n  over lines -->\n",
        "\n",
        "  <p>More running text, with quotes \"here\".</p>\n",
    };
    static const std::vector<std::string> kOther = {
        "  x := Compute(First, Second); { keep the sign }\n",
        "(* a comment\n   over lines *)\n",
        "\n",
        "  Name := 'text with { inside';\n",
        "      X = Y + 1 ! trailing\n",
    };
    switch (family) {
        case SyntaxFamily::CLike:
            return kCLike;
        case SyntaxFamily::Hash:
            return kHash;
        case SyntaxFamily::DoubleDash:
            return kDoubleDash;
        case SyntaxFamily::Semicolon:
            return kSemicolon;
        case SyntaxFamily::Percent:
            return kPercent;
        case SyntaxFamily::Markup:
            return kMarkup;
        default:
            return kOther;
    }
}

// The split alone, for each sample syntax of the families (tests/support/SampleSyntaxes.h).
void BM_SplitFamily(benchmark::State& state) {
    // The range value is an index into kSampleSyntaxes. The registration below covers every index
    // from 0 to the last.
    const mirrel::testing::SampleSyntax& sample =
        mirrel::testing::kSampleSyntaxes[static_cast<std::size_t>(state.range(0))];
    // The text follows only the sample's family, so samples of one family split the same text,
    // each with its own syntax.
    const std::string text = SourceOfLines(LinesOfFamily(sample.syntax.family));
    // The label puts the sample's name beside its index in the results.
    state.SetLabel(sample.name);
    for (auto _ : state) {
        mirrel::LineKindCounter kinds(sample.syntax);
        kinds.Feed(Bytes(text), text.size());
        kinds.Finish();
        benchmark::DoNotOptimize(kinds.Split());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

BENCHMARK(BM_SplitFamily)->DenseRange(0, mirrel::testing::kSampleSyntaxes.size() - 1);

// Reads the list one path a line, and each listed file whole and in binary. A list that cannot be
// opened gives no files. A path that cannot be opened, an empty line included, adds an empty text.
std::vector<std::string> ListedFiles(const char* list) {
    std::vector<std::string> files;
    std::ifstream paths(list);
    for (std::string path; std::getline(paths, path);) {
        std::ifstream file(path, std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return files;
}

// `files` points to data read once at registration, so no file reading is timed. An unset
// MIRREL_SPLIT_TYPE gives project type 1.
void BM_ListedFiles(benchmark::State& state, const std::vector<std::string>* files, bool split) {
    const char* type = std::getenv("MIRREL_SPLIT_TYPE");
    const int projectType = type != nullptr ? std::atoi(type) : 1;
    std::int64_t bytes = 0;
    // The byte total is summed once, before the timed loop, so the summing itself is not measured.
    for (const std::string& text : *files) bytes += static_cast<std::int64_t>(text.size());
    for (auto _ : state) {
        // Each iteration runs every listed file through a fresh counter, one after another on this
        // thread.
        for (const std::string& text : *files) {
            if (split) {
                mirrel::LineKindCounter kinds(projectType);
                kinds.Feed(Bytes(text), text.size());
                kinds.Finish();
                benchmark::DoNotOptimize(kinds.Split());
            } else {
                mirrel::LineRuleCounter counter;
                counter.Feed(Bytes(text), text.size());
                counter.Finish();
                benchmark::DoNotOptimize(counter.Lines());
            }
        }
    }
    // Reports bytes of all listed files times iterations, matching the per-block benchmarks'
    // bytes-per-second measure.
    state.SetBytesProcessed(state.iterations() * bytes);
}

// This initializer runs during static initialization, so the two benchmarks are registered before
// the benchmark library enumerates them. With MIRREL_SPLIT_LIST unset, nothing is registered.
const bool kListedFilesRegistered = [] {
    const char* list = std::getenv("MIRREL_SPLIT_LIST");
    if (list == nullptr) return false;
    // The static lives until the program ends, so the address handed to both registrations stays
    // valid for every run.
    static const std::vector<std::string> files = ListedFiles(list);
    // The same file texts serve both benchmarks, so plain and split compare on identical input.
    benchmark::RegisterBenchmark("BM_ListedFiles/plain", BM_ListedFiles, &files, false);
    benchmark::RegisterBenchmark("BM_ListedFiles/split", BM_ListedFiles, &files, true);
    return true;
}();

// Types 1 to 5 reach every branch of LinesOf: C++, C# twice, Visual Basic and assembly.
BENCHMARK(BM_PlainCount)->DenseRange(1, 5);
// Uses the same range as BM_PlainCount, so each BM_CountAndSplit/N sits beside BM_PlainCount/N on
// the same text.
BENCHMARK(BM_CountAndSplit)->DenseRange(1, 5);

}  // namespace
