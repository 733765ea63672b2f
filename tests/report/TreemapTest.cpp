// The treemap's geometry on a table of trees: children tile their parent, nothing leaves its
// parent, and no cell with a visible share is thinner than a pixel.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "report/Treemap.h"

namespace mirrel::breakdown {
namespace {

// One tree to lay out: files with their line counts, under the root "/r", laid out into bounds.
struct TreeCase {
    const char* name;
    std::vector<std::pair<std::string, std::int64_t>> files;
    Rect bounds;
};

std::vector<TreeCase> Cases() {
    std::vector<TreeCase> cases = {
        {"one file", {{"/r/a", 5}}, {0, 0, 800, 600}},
        {"flat, unequal",
         {{"/r/a", 600}, {"/r/b", 300}, {"/r/c", 50}, {"/r/d", 49}, {"/r/e", 1}},
         {10, 20, 800, 600}},
        {"nested, with empty files",
         {{"/r/s/a", 10},
          {"/r/s/t/b", 90},
          {"/r/s/t/c", 0},
          {"/r/u/d", 400},
          {"/r/e", 0},
          {"/r/f", 3}},
         {0, 0, 400, 900}},
        {"thin bounds", {{"/r/a", 1}, {"/r/b", 2}, {"/r/c", 3}, {"/r/d", 4}}, {0, 0, 1000, 12}},
    };
    // Many equal files and one giant, in folders ten deep.
    TreeCase skewed{"skewed and deep", {{"/r/giant", 100000}}, {0, 0, 1024, 768}};
    // File i sits i % 10 folders deep with 1 + i % 7 lines. The 300 small files together are tiny
    // beside the 100000-line giant.
    for (int i = 0; i < 300; ++i) {
        std::string path = "/r";
        for (int level = 0; level < i % 10; ++level) path += "/d" + std::to_string(level);
        skewed.files.push_back({path + "/f" + std::to_string(i), 1 + i % 7});
    }
    cases.push_back(skewed);
    return cases;
}

TEST(Treemap, ChildrenTileTheirParentAndStayInside) {
    for (const TreeCase& c : Cases()) {
        BreakdownTree tree("/r");
        for (const auto& [path, lines] : c.files) tree.Add(path, lines);
        tree.Finish();
        // The 100 is a limit high enough for every case; the next test shows 1 stopping the layout
        // one level below the root.
        const auto cells = LayoutTreemap(tree, kRootFolder, c.bounds, 100);
        ASSERT_FALSE(cells.empty()) << c.name;
        std::map<Node, const TreemapCell*> byNode;
        std::map<Node, double> childArea;
        const double total = c.bounds.width * c.bounds.height;
        double leafArea = 0;
        for (const TreemapCell& cell : cells) {
            const Rect& r = cell.rect;
            byNode[cell.node] = &cell;
            // Zero-line nodes, such as the empty files, must get no cell.
            EXPECT_GT(tree.Lines(cell.node), 0) << c.name << ": a cell for nothing";
            // Its area is its share of the whole.
            EXPECT_NEAR(r.width * r.height, total * tree.Lines(cell.node) / tree.Lines(kRootFolder),
                        1e-6 * total)
                << c.name << " " << tree.Path(cell.node);
            // Any node holding more than 1% of the lines must be at least a pixel on its shorter
            // side. In "thin bounds" (1000x12), a has 1/10 of the lines, an area of 1200.
            if (tree.Lines(cell.node) * 100 > tree.Lines(kRootFolder)) {
                EXPECT_GE(std::min(r.width, r.height), 1.0)
                    << c.name << " " << tree.Path(cell.node);
            }
            // The leaf cells together must tile the whole bounds; the check follows the loop.
            if (cell.leaf) leafArea += r.width * r.height;
            if (cell.node == kRootFolder) continue;
            // byNode is filled as the cells come, so a missing parent means the cells are not
            // ordered parents first.
            const auto parent = byNode.find(tree.Parent(cell.node));
            ASSERT_NE(parent, byNode.end()) << c.name << ": a child before its parent";
            const Rect& p = parent->second->rect;
            // The tolerance grows with the parent's size to allow for rounding in the split.
            const double slack = 1e-9 * (p.width + p.height);
            EXPECT_TRUE(r.x >= p.x - slack && r.y >= p.y - slack &&
                        r.x + r.width <= p.x + p.width + slack &&
                        r.y + r.height <= p.y + p.height + slack)
                << c.name << " " << tree.Path(cell.node);
            childArea[tree.Parent(cell.node)] += r.width * r.height;
        }
        // Each parent's children must fill it exactly.
        for (const auto& [parent, area] : childArea) {
            const Rect& p = byNode[parent]->rect;
            EXPECT_NEAR(area, p.width * p.height, 1e-6 * total)
                << c.name << " " << tree.Path(parent);
        }
        EXPECT_NEAR(leafArea, total, 1e-6 * total) << c.name;
    }
}

TEST(Treemap, DepthAndSizeLimitsLeaveFoldersWhole) {
    BreakdownTree tree("/r");
    tree.Add("/r/a/b/c/f", 10);
    tree.Add("/r/a/g", 10);
    tree.Finish();
    // With 1 as the limit the layout stops below the root, and folder "a" becomes a leaf for its
    // whole subtree.
    auto cells = LayoutTreemap(tree, kRootFolder, {0, 0, 100, 100}, 1);
    ASSERT_EQ(cells.size(), 2u);  // the root and "a", which is a leaf here
    EXPECT_TRUE(cells[1].leaf);
    EXPECT_EQ(tree.Name(cells[1].node), "a");
    // With the fifth argument at 1e6 only the root cell is left.
    cells = LayoutTreemap(tree, kRootFolder, {0, 0, 100, 100}, 100, 1e6);
    EXPECT_EQ(cells.size(), 1u);
    // The deepest cell under a point: the file on its half.
    cells = LayoutTreemap(tree, kRootFolder, {0, 0, 100, 100}, 100);
    // CellAt gives the deepest cell under the point. Near the far corner that is a file, not its
    // folder.
    const TreemapCell* hit = CellAt(cells, 99, 99);
    ASSERT_NE(hit, nullptr);
    EXPECT_TRUE(IsFile(hit->node));
    // A point on the right edge of the bounds hits nothing, so that edge counts as outside.
    EXPECT_EQ(CellAt(cells, 100, 50), nullptr);
}

}  // namespace
}  // namespace mirrel::breakdown
