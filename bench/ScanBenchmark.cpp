// Micro benchmarks of the byte scan and the line rule on a block in the cache: how close the hot
// loop comes to the memory bandwidth, and what the slow paths (NUL, CR) cost.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/lines/CleanRunScan.h"
#include "engine/lines/LineRule.h"

namespace {

constexpr std::size_t kBlock = 128 * 1024;  // the block size the file reader uses

// Source-like text: lines of 0 to 79 characters, a CR LF now and then.
std::string SourceText(std::size_t size) {
    std::string text;
    std::uint64_t state = 1;
    while (text.size() < size) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const std::size_t length = (state >> 33) % 80;
        text.append(length, 'a');
        if ((state >> 20) % 50 == 0) text += '\r';
        text += '\n';
    }
    text.resize(size);
    return text;
}

const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The scans on a block in the cache (128 KiB, the reader's block) and on 256 MiB in memory, beside
// a reference that only reads the bytes (memchr for a byte that is not there): how close each
// comes to the speed of memory on one core.
template <mirrel::CleanRun (*Scan)(const unsigned char*, std::size_t)>
void BM_Scan(benchmark::State& state) {
    const std::string text = SourceText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Scan(Bytes(text), text.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Scan<mirrel::ScanCleanRun>)->Name("BM_ScanCleanRun")->Arg(kBlock)->Arg(256 << 20);
BENCHMARK(BM_Scan<mirrel::ScanCleanRunWithoutAvx2>)
    ->Name("BM_ScanCleanRunWithoutAvx2")
    ->Arg(kBlock)
    ->Arg(256 << 20);
BENCHMARK(BM_Scan<mirrel::ScanCleanRunPortable>)->Name("BM_ScanCleanRunPortable")->Arg(kBlock);

void BM_ReadOnly(benchmark::State& state) {
    const std::string text = SourceText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(std::memchr(text.data(), 0x01, text.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadOnly)->Arg(kBlock)->Arg(256 << 20);

// The whole rule on a block: source text, a single long line, and text with a NUL every N bytes.
void BM_LineRule(benchmark::State& state) {
    std::string text = SourceText(kBlock);
    const auto nulEvery = static_cast<std::size_t>(state.range(0));
    if (nulEvery == 1)
        text.assign(kBlock, 'x');  // one line, no LF at all
    else if (nulEvery > 1)
        for (std::size_t i = nulEvery; i < text.size(); i += nulEvery) text[i] = '\0';
    for (auto _ : state) {
        mirrel::LineRuleCounter counter;
        counter.Feed(Bytes(text), text.size());
        counter.Finish();
        benchmark::DoNotOptimize(counter.Lines());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_LineRule)->Arg(0)->Arg(1)->Arg(4096)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
