// What the window makes of a dropped item: the path it shows, cut to what the window takes, and
// the root it walks, by what the item really is on disk. (The Windows attributes are
// tests/windows/WalkTest.cpp's.)

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/Paths.h"
#include "presenter/DropRules.h"
#include "tests/support/TestTree.h"

namespace {

using mirrel::presenter::DroppedItemPath;
using mirrel::presenter::RootForDroppedItem;
using mirrel::testing::TempTree;

std::string TreeOf(const std::string& directory) {
    return directory + std::string(mirrel::platform::kAllEntriesSuffix);
}

// Only a directory whose attribute byte is "directory" alone is walked as a pattern; every other
// item stands for itself (a hidden or read-only directory still walks the same tree bare).
TEST(DropRules, OnlyAPlainDirectoryBecomesAPattern) {
    TempTree tree;
    const std::string folder = tree.Dir("plain");
    const std::string file = tree.File("plain/main.cpp", "1\n");
    const std::string hidden = tree.Dir(".hidden");
    const std::string readOnly = tree.Dir("locked");
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    const std::string dangling = tree.Path("gone");
    ASSERT_EQ(::symlink(tree.Path("nowhere").c_str(), dangling.c_str()), 0);
    const std::string linkToFolder = tree.Path("via-link");
    ASSERT_EQ(::symlink(folder.c_str(), linkToFolder.c_str()), 0);

    struct Case {
        const char* what;
        std::string path, root;
    };
    for (const Case& c : {
             Case{"folder", folder, TreeOf(folder)},
             Case{"file", file, file},
             Case{"hidden folder", hidden, hidden},
             Case{"read-only folder", readOnly, readOnly},
             Case{"item whose status cannot be read", dangling, dangling},
             Case{"link to a folder", linkToFolder, TreeOf(linkToFolder)},
             Case{"item that does not exist", tree.Path("missing"), tree.Path("missing")},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RootForDroppedItem(c.path), c.root);
    }
}

TEST(DropRules, PathIsCutTo259CharactersNeverInsideOne) {
    const std::string a258(258, 'a');
    const std::string e = "\xC3\xA9";  // one character, two bytes
    struct Case {
        const char* what;
        std::string dropped, taken;
    };
    for (const Case& c : {
             Case{"short", "/src/a.cpp", "/src/a.cpp"},
             Case{"259 characters", a258 + "b", a258 + "b"},
             Case{"300 characters", std::string(300, 'x'), std::string(259, 'x')},
             Case{"two-byte character last", a258 + e + e, a258 + e},
             Case{"byte that is not UTF-8 counts as one", a258 + "\xFF" + "z", a258 + "\xFF"},
         }) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DroppedItemPath(c.dropped), c.taken);
    }
}

}  // namespace
