#pragma once
// What --by-dir, --top, --type all and --format html report, taken from the finished breakdown
// of a count: the same folders, files and type totals for every form of the output.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/options/BreakdownOptions.h"
#include "cli/output/OutputWriter.h"
#include "report/BreakdownTree.h"

namespace mirrel::cli {

struct TypeTotal {
    int type;  // a project type; 0 for files no type admits (--ext)
    std::int64_t files = 0;
    std::int64_t lines = 0;
};

struct BreakdownReport {
    const breakdown::BreakdownTree& tree;
    const BreakdownOptions& options;
    const JobResult& result;
    std::vector<TypeTotal> types;  // each type that has files, in type order
};

breakdown::SortKey SortKeyOf(BreakdownSort sort);

// The root and the folders down to `depth` levels below it, each before its folders, which
// follow in `sort` order.
std::vector<breakdown::Node> FoldersToDepth(const breakdown::BreakdownTree& tree, int depth,
                                            BreakdownSort sort);

// The `count` files with the most lines (ties by path), in `sort` order.
std::vector<breakdown::Node> TopFiles(const breakdown::BreakdownTree& tree, int count,
                                      BreakdownSort sort);

// A node's path as the count named it: the root, then the path below it.
std::string FullPath(const breakdown::BreakdownTree& tree, breakdown::Node node);

// The short name of a project type ("cpp"), "" for 0.
std::string TypeName(int type);

// `part` as a share of `whole` in percent; 0 when the whole is 0.
double SharePercent(std::int64_t part, std::int64_t whole);

}  // namespace mirrel::cli
