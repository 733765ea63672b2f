// The breakdown with the split that the windows ask for as they open: each file read again by its
// project type's rules, with its language; a file that changed or cannot be read keeps its count.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/types/ProjectTypes.h"
#include "presenter/LastBreakdown.h"
#include "tests/support/TestTree.h"

namespace mirrel::breakdown {
namespace {

using mirrel::testing::TempTree;

TEST(LastBreakdownSplit, EachFileIsReadAgainWithItsKindsAndLanguage) {
    TempTree files;
    files.File("a.cpp", "// c\nint a;\n\n");
    files.File("sub/b.h", "/* x\n y */\nint b;\n");
    files.File("sub/changed.cpp", "int c;\n");
    LastBreakdown last;
    last.Begin(files.Root(), 1);
    last.Add(files.Path("a.cpp"), 3, false);
    last.Add(files.Path("sub/b.h"), 3, false);
    last.Add(files.Path("sub/changed.cpp"), 5, false);  // as it was when the window counted
    last.Add(files.Path("sub/gone.cpp"), 0, true, "gone");
    last.End(true, {});

    const auto split = WithSplit(*last.Last());
    ASSERT_NE(split, nullptr);
    const BreakdownTree& tree = split->tree;
    ASSERT_TRUE(tree.HasSplit());
    EXPECT_EQ(tree.Lines(kRootFolder), 11);  // the window's count, unchanged
    EXPECT_EQ(tree.Split(kRootFolder), (LineSplit{2, 3, 1}));
    std::map<std::string, std::pair<LineSplit, std::uint16_t>> byPath;
    for (Node i = 0; i < tree.FileCount(); ++i)
        byPath[tree.Path(i | kFileBit)] = {tree.Split(i | kFileBit), tree.Language(i | kFileBit)};
    EXPECT_EQ(byPath["a.cpp"].first, (LineSplit{1, 1, 1}));
    EXPECT_NE(byPath["a.cpp"].second, kNoLanguage);
    EXPECT_EQ(byPath["sub/b.h"].first, (LineSplit{1, 2, 0}));
    EXPECT_EQ(byPath["sub/changed.cpp"].first, LineSplit{});
    EXPECT_EQ(byPath["sub/gone.cpp"].first, LineSplit{});

    int asked = 0;
    EXPECT_EQ(WithSplit(*last.Last(), [&] { return ++asked == 2; }), nullptr);  // stopped

    // Not one file there any more: nothing to show beyond the count's lines.
    LastBreakdown gone;
    gone.Begin(files.Path("nowhere"), 1);
    gone.Add(files.Path("nowhere/a.cpp"), 4, false);
    gone.End(true, {});
    EXPECT_EQ(WithSplit(*gone.Last()), nullptr);
}

// A counted path that is a file stands for itself.
TEST(LastBreakdownSplit, ACountedFileIsReadWhereItIs) {
    TempTree files;
    files.File("one.cpp", "int a; // b\n\n");
    LastBreakdown last;
    last.Begin(files.Path("one.cpp"), 1);
    last.Add(files.Path("one.cpp"), 2, false);
    last.End(true, {});
    const auto split = WithSplit(*last.Last());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->tree.Split(kRootFolder), (LineSplit{1, 0, 1}));
}

}  // namespace
}  // namespace mirrel::breakdown
