#pragma once
// The squarified treemap of a breakdown: nested rectangles whose areas are the lines of each
// folder and file, as near square as the layout allows.

#include <vector>

#include "BreakdownTree.h"

namespace mirrel::breakdown {

struct Rect {
    double x = 0, y = 0, width = 0, height = 0;
};

struct TreemapCell {
    Rect rect;
    Node node;
    int depth;         // levels below the folder laid out; 0 for it
    bool leaf;         // a file, or a folder whose children were not laid out
    double label = 0;  // the height of the strip on top of a folder kept for its name
};

// Lays out `folder` in `bounds` and its subtree down to `maxDepth` levels below it. The children
// of a cell tile it exactly; nodes without lines get no cell, and a folder smaller than
// `minArea` is not divided. Each parent comes before its children. A divided folder below the
// laid-out one, at least three strips high and wide, keeps a strip of `labelHeight` on top for its
// name; its children tile the rest.
std::vector<TreemapCell> LayoutTreemap(const BreakdownTree& tree, Node folder, Rect bounds,
                                       int maxDepth, double minArea = 0, double labelHeight = 0);

// The deepest cell at (x, y), or null.
const TreemapCell* CellAt(const std::vector<TreemapCell>& cells, double x, double y);

}  // namespace mirrel::breakdown
