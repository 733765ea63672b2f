// The breakdown model on a generated tree shaped like a large source tree: the bytes it holds per
// file, and the time to take the files in walk order and finish.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "report/BreakdownTree.h"
#include "report/BreakdownView.h"
#include "report/Treemap.h"

namespace {

using mirrel::breakdown::BreakdownTree;

// `count` paths in walk order: 3 levels of folders, about 40 files per folder, names of the
// length source files have.
std::vector<std::string> Paths(int count) {
    std::vector<std::string> paths;
    paths.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int folder = i / 40;
        paths.push_back("/home/dev/src/tree/subsystem_" + std::to_string(folder / 400) +
                        "/driver_" + std::to_string(folder / 20 % 20) + "/part_" +
                        std::to_string(folder % 20) + "/source_file_" + std::to_string(i) + ".c");
    }
    return paths;
}

void BuildTree(benchmark::State& state) {
    const std::vector<std::string> paths = Paths(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        BreakdownTree tree("/home/dev/src/tree");
        for (std::size_t i = 0; i < paths.size(); ++i) tree.Add(paths[i], i % 1000);
        tree.Finish();
        bytes = tree.MemoryBytes();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes_per_file"] = static_cast<double>(bytes) / state.range(0);
}
BENCHMARK(BuildTree)->Arg(25000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What a window does when it opens: the root's children and the treemap of the top levels.
void OpenView(benchmark::State& state) {
    const std::vector<std::string> paths = Paths(static_cast<int>(state.range(0)));
    BreakdownTree tree("/home/dev/src/tree");
    for (std::size_t i = 0; i < paths.size(); ++i) tree.Add(paths[i], i % 1000);
    tree.Finish();
    for (auto _ : state) {
        auto cells = mirrel::breakdown::LayoutTreemap(tree, mirrel::breakdown::kRootFolder,
                                                      {0, 0, 1200, 800}, 100, 4);
        benchmark::DoNotOptimize(cells);
    }
}
BENCHMARK(OpenView)->Arg(25000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// What a window's paint asks of its view state: the cells with the folders' label strips, and the
// colour of each.
void PaintView(benchmark::State& state) {
    const std::vector<std::string> paths = Paths(static_cast<int>(state.range(0)));
    BreakdownTree tree("/home/dev/src/tree");
    for (std::size_t i = 0; i < paths.size(); ++i) tree.Add(paths[i], i % 1000);
    tree.Finish();
    int width = 1200;
    for (auto _ : state) {
        mirrel::breakdown::BreakdownView view(tree);
        width = width == 1200 ? 1201 : 1200;  // a new size each time: laid out again
        unsigned sum = 0;
        for (const auto& cell : view.Cells(width, 800, 16)) sum += view.CellColour(cell).red;
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(PaintView)->Arg(25000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
