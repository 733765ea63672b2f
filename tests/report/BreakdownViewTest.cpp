// The view state both breakdown windows paint from: the order of the rows, the zoom and its way
// back, the colours of the map, failures where they happened, and the texts of the details line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/BreakdownView.h"

namespace mirrel::breakdown {
namespace {

// src/ holds most lines; Docs/ and apps/ differ in the case of their first letter.
BreakdownTree MakeTree() {
    BreakdownTree tree("/r");
    tree.Add("/r/src/main.cpp", 700);
    tree.Add("/r/src/lib/util.h", 100);
    tree.Add("/r/src/lib/Zeta.h", 100);
    tree.Add("/r/Docs/a.txt", 50);
    tree.Add("/r/apps/b.cpp", 20);
    tree.Add("/r/apps/c.cpp", 20);
    tree.Add("/r/apps/d.cpp", 20);
    tree.Add("/r/apps/e.cpp", 20);
    tree.Add("/r/README", 5);
    tree.Add("/r/bad.cpp", 0, true, 0, "Permission denied");
    tree.Finish();
    return tree;
}

std::vector<std::string> Names(const BreakdownTree& tree, const std::vector<Node>& nodes) {
    std::vector<std::string> names;
    for (const Node node : nodes) names.emplace_back(tree.Name(node));
    return names;
}

Node Find(const BreakdownTree& tree, const std::string& path) {
    Node found = kNoNode;
    VisitInOrder(tree, {}, [&](Node node) {
        if (tree.Path(node) == path) found = node;
    });
    return found;
}

TEST(BreakdownViewTest, RowsGoFoldersFirstInTheOrderAndDirectionOfTheColumn) {
    const BreakdownTree tree = MakeTree();
    using Rows = std::vector<std::string>;
    const struct {
        TreeOrder order;
        Rows rows;
    } cases[] = {
        {{SortKey::Lines, false}, {"src", "apps", "Docs", "README", "bad.cpp"}},
        {{SortKey::Lines, true}, {"Docs", "apps", "src", "bad.cpp", "README"}},
        {{SortKey::Files, false}, {"apps", "src", "Docs", "README", "bad.cpp"}},
        // Names without regard to case.
        {{SortKey::Name, false}, {"apps", "Docs", "src", "bad.cpp", "README"}},
        {{SortKey::Name, true}, {"src", "Docs", "apps", "README", "bad.cpp"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Names(tree, OrderedChildren(tree, kRootFolder, c.order)), c.rows)
            << static_cast<int>(c.order.key) << c.order.reversed;
    }
    EXPECT_EQ(Names(tree, OrderedChildren(tree, Find(tree, "src/lib"), {SortKey::Name})),
              (Rows{"util.h", "Zeta.h"}));
}

TEST(BreakdownViewTest, ASecondClickOnAColumnTurnsItsOrderRound) {
    const BreakdownTree tree = MakeTree();
    BreakdownView view(tree);
    EXPECT_EQ(view.Order(), (TreeOrder{SortKey::Lines, false}));
    EXPECT_FALSE(view.Ascending());
    view.ClickColumn(kLinesColumn);
    EXPECT_EQ(view.Order(), (TreeOrder{SortKey::Lines, true}));
    EXPECT_TRUE(view.Ascending());
    view.ClickColumn(kNameColumn);  // another column starts from its own first direction
    EXPECT_EQ(view.Order(), (TreeOrder{SortKey::Name, false}));
    EXPECT_TRUE(view.Ascending());
    view.ClickColumn(kNameColumn);
    EXPECT_EQ(view.Order(), (TreeOrder{SortKey::Name, true}));
    view.ClickColumn(kShareColumn);
    EXPECT_EQ(view.Order(), (TreeOrder{SortKey::Lines, false}));
    EXPECT_EQ(view.SortColumn(), kShareColumn);
}

TEST(BreakdownViewTest, ZoomGoesDownUpAndBack) {
    const BreakdownTree tree = MakeTree();
    BreakdownView view(tree);
    const Node src = Find(tree, "src"), lib = Find(tree, "src/lib"),
               util = Find(tree, "src/lib/util.h");
    EXPECT_FALSE(view.CanZoomOut());
    EXPECT_FALSE(view.CanGoBack());
    EXPECT_FALSE(view.ZoomOut());

    // One folder at a time toward a node deep down; a file's step is none.
    EXPECT_EQ(view.ZoomStepToward(util), src);
    EXPECT_EQ(view.ZoomStepToward(Find(tree, "README")), kNoNode);
    EXPECT_EQ(view.TopUnderZoom(util), src);
    EXPECT_TRUE(view.ZoomTo(util));  // a file shows its folder
    EXPECT_EQ(view.Zoom(), lib);
    EXPECT_EQ(view.ZoomPath(), (std::vector<Node>{kRootFolder, src, lib}));
    EXPECT_EQ(view.TopUnderZoom(Find(tree, "apps/b.cpp")), kNoNode);  // outside
    EXPECT_EQ(view.TopUnderZoom(lib), lib);
    EXPECT_FALSE(view.ZoomTo(lib));  // no change, nothing to go back to

    EXPECT_TRUE(view.ZoomOut());
    EXPECT_EQ(view.Zoom(), src);
    EXPECT_TRUE(view.Back());
    EXPECT_EQ(view.Zoom(), lib);
    EXPECT_TRUE(view.Back());
    EXPECT_EQ(view.Zoom(), kRootFolder);
    EXPECT_FALSE(view.Back());
}

// Each top folder has a hue of its own, kept by all below it; nested levels step in lightness
// and come back, so that none fades to white and a black label reads on every one.
TEST(BreakdownViewTest, ColoursKeepTheirFolderAndTheirContrastAtEveryDepth) {
    const BreakdownTree tree = MakeTree();
    BreakdownView view(tree);
    const auto& cells = view.Cells(400, 300, 14);
    ASSERT_FALSE(cells.empty());
    const auto keyOf = [&](const std::string& path) { return view.CellKey(Find(tree, path)); };
    EXPECT_EQ(keyOf("src"), 0);  // the largest first
    EXPECT_EQ(keyOf("src/lib/util.h"), keyOf("src"));
    EXPECT_NE(keyOf("apps"), keyOf("src"));
    EXPECT_NE(keyOf("Docs"), keyOf("apps"));

    const auto luminance = [](Colour c) {
        return 0.2126 * c.red / 255 + 0.7152 * c.green / 255 + 0.0722 * c.blue / 255;
    };
    for (int key = -1; key < 12; ++key) {
        for (int depth = 1; depth < 12; ++depth) {
            const Colour colour = RampColour(key, depth);
            EXPECT_GT(luminance(colour), 0.18) << key << " " << depth;  // black text reads
            EXPECT_LT(luminance(colour), 0.85) << key << " " << depth;  // not washed out
            EXPECT_FALSE(colour == RampColour(key, depth + 1)) << key << " " << depth;
        }
    }
    EXPECT_EQ(CssColour({255, 16, 0}), "#ff1000");
}

TEST(BreakdownViewTest, FoldersKeepAStripForTheirNameWhereTheyAreLargeEnough) {
    const BreakdownTree tree = MakeTree();
    BreakdownView view(tree);
    const auto& cells = view.Cells(600, 400, 16);
    const TreemapCell* src = view.CellOf(Find(tree, "src"));
    const TreemapCell* main = view.CellOf(Find(tree, "src/main.cpp"));
    ASSERT_NE(src, nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(src->label, 16);
    EXPECT_GE(main->rect.y, src->rect.y + 16);  // the children start below the strip
    EXPECT_EQ(cells.front().label, 0);          // the shown folder is named by the path bar
    // A click in the strip is the folder's.
    EXPECT_EQ(view.CellAt(src->rect.x + 2, src->rect.y + 2)->node, src->node);
}

TEST(BreakdownViewTest, FailuresAreMarkedWhereTheyHappened) {
    const BreakdownTree tree = MakeTree();
    BreakdownView view(tree);
    EXPECT_TRUE(view.HoldsFailure(Find(tree, "bad.cpp")));
    EXPECT_TRUE(view.HoldsFailure(kRootFolder));
    EXPECT_FALSE(view.HoldsFailure(Find(tree, "src")));

    // The folder a failure names, not one whose name only begins the same.
    BreakdownTree prefix("/r");
    prefix.Add("/r/src/a/x.cpp", 1);
    prefix.Add("/r/src/ab/y.cpp", 1);
    prefix.Finish();
    BreakdownView marked(prefix);
    marked.MarkFailure("/r/src/ab/deeper could not be listed: Permission denied");
    EXPECT_TRUE(marked.HoldsFailure(Find(prefix, "src/ab")));
    EXPECT_TRUE(marked.HoldsFailure(Find(prefix, "src")));
    EXPECT_FALSE(marked.HoldsFailure(Find(prefix, "src/a")));
    EXPECT_FALSE(marked.HoldsFailure(Find(prefix, "src/ab/y.cpp")));
}

TEST(BreakdownViewTest, TextsGroupThousandsAndGiveBothShares) {
    const struct {
        std::int64_t number;
        const char* grouped;
        const char* files;
    } numbers[] = {
        {0, "0", "0 files"},
        {1, "1", "1 file"},
        {2, "2", "2 files"},
        {999, "999", "999 files"},
        {1000, "1,000", "1,000 files"},
        {1234567, "1,234,567", "1,234,567 files"},
    };
    for (const auto& n : numbers) {
        EXPECT_EQ(GroupedNumber(n.number), n.grouped);
        EXPECT_EQ(FilesText(n.number), n.files);
    }
    EXPECT_EQ(ShareText(1, 3), "33.3 %");
    EXPECT_EQ(ShareText(5, 0), "0.0 %");

    const BreakdownTree tree = MakeTree();
    const BreakdownView view(tree);
    EXPECT_EQ(view.Details(kRootFolder), "/r: 1,035 lines, 10 files");
    EXPECT_EQ(view.Details(Find(tree, "src/lib")),
              "src/lib: 200 lines, 2 files, 22.2 % of src, 19.3 % of all");
    EXPECT_EQ(view.Details(Find(tree, "README")), "README: 5 lines, 0.5 % of all");
    EXPECT_EQ(view.Details(Find(tree, "bad.cpp")),
              "bad.cpp: 0 lines, 0.0 % of all (could not be read: Permission denied)");
}

}  // namespace
}  // namespace mirrel::breakdown
