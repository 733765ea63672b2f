#pragma once
// What a breakdown reports, taken from the finished tree of a count: the folders down to a depth,
// the largest files, the totals per project type, and how the count ended. The same figures for
// every form: mirrel-count's tables and records, the page, the windows' exports.

#include <cstdint>
#include <string>
#include <vector>

#include "BreakdownTree.h"
#include "engine/lines/LineSplit.h"

namespace mirrel::breakdown {

// How a count ended, as its outputs tell it.
struct CountEnd {
    bool complete = false;       // the whole tree was walked
    std::int64_t total = 0;      // the lines counted, also before a failure
    LineSplit split;             // when the lines were split: those lines by kind
    std::string failurePath;     // the directory that could not be listed; may be empty
    std::string failureMessage;  // why the count did not complete; empty when it did
};

// What the breakdown is asked for.
struct BreakdownChoice {
    int byDirectoryDepth = -1;  // the folders down to this depth below the root; -1: none
    int top = 0;                // the largest files; 0: none
    bool allTypes = false;      // the totals per type
    SortKey sort = SortKey::Lines;
};

struct TypeTotal {
    int type;  // a project type; 0 for files no type admits
    std::int64_t files = 0;
    std::int64_t lines = 0;
};

struct BreakdownReport {
    const BreakdownTree& tree;
    const BreakdownChoice& choice;
    const CountEnd& end;
    std::vector<TypeTotal> types;  // with allTypes: each project type, then any other, in order
};

// The root and the folders down to `depth` levels below it, each before its folders, which
// follow in `sort` order.
std::vector<Node> FoldersToDepth(const BreakdownTree& tree, int depth, SortKey sort);

// The `count` files with the most lines (ties by path), in `sort` order (lines or files: the most
// lines first; name: by path).
std::vector<Node> TopFiles(const BreakdownTree& tree, int count, SortKey sort);

// The totals of each project type, then of files no type admits, in type order.
std::vector<TypeTotal> TypeTotals(const BreakdownTree& tree);

// A node's path as the count named it: the root, then the path below it.
std::string FullPath(const BreakdownTree& tree, Node node);

// The short name of a project type ("cpp"), "" for 0.
std::string TypeName(int type);

// The label of a project type ("C++ || C"), "(other)" for 0.
std::string TypeLabel(int type);

// `part` as a share of `whole` in percent; 0 when the whole is 0.
double SharePercent(std::int64_t part, std::int64_t whole);

}  // namespace mirrel::breakdown
