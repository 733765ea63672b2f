// The breakdown model on small trees: where files land, folder totals, the order of children, the
// export.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/BreakdownExport.h"
#include "report/BreakdownTree.h"
#include "report/TreeOrder.h"

namespace mirrel::breakdown {
namespace {

struct FileLines {
    const char* path;
    std::int64_t lines;
};

BreakdownTree Make(const std::string& root, const std::vector<FileLines>& files) {
    BreakdownTree tree(root);
    for (const FileLines& file : files) tree.Add(file.path, file.lines);
    tree.Finish();
    return tree;
}

// A folder's node by its path below the root.
Node Find(const BreakdownTree& tree, const std::string& path) {
    Node found = kNoNode;
    VisitInOrder(tree, {SortKey::Name}, [&](Node node) {
        if (tree.Path(node) == path) found = node;
    });
    return found;
}

std::vector<std::string> Names(const BreakdownTree& tree, Node folder, SortKey key) {
    std::vector<std::string> names;
    for (const Node child : tree.Children(folder, key)) names.emplace_back(tree.Name(child));
    return names;
}

// Files in walk order, with a folder's files split around its subfolder's as a walk may give
// them.
const std::vector<FileLines> kProject = {
    {"/p/main.cpp", 10},       {"/p/src/a.cpp", 100}, {"/p/src/net/b.h", 5}, {"/p/src/c.cpp", 40},
    {"/p/src/net/d.cpp", 300}, {"/p/doc/x.h", 7},     {"/p/doc/y.h", 7},     {"/p/zero.h", 0},
};

TEST(BreakdownTree, FolderTotalsAddUpEveryFileBelow) {
    const BreakdownTree tree = Make("/p", kProject);
    struct Case {
        const char* folder;
        std::int64_t lines, files;
    };
    for (const Case& c :
         {Case{"", 469, 8}, Case{"src", 445, 4}, Case{"src/net", 305, 2}, Case{"doc", 14, 2}}) {
        const Node folder = Find(tree, c.folder);
        ASSERT_NE(folder, kNoNode) << c.folder;
        EXPECT_EQ(tree.Lines(folder), c.lines) << c.folder;
        EXPECT_EQ(tree.Files(folder), c.files) << c.folder;
    }
    EXPECT_EQ(tree.FolderCount(), 4u);  // one node per folder, however its files came
    EXPECT_EQ(tree.Depth(Find(tree, "src/net/d.cpp")), 3);
}

// A tree made with the split keeps each file's and sums each folder's, however the walk ordered
// the files; one made without gives none.
TEST(BreakdownTree, FoldersSumTheSplitOfEveryFileBelow) {
    BreakdownTree tree("/p", true);
    tree.Add("/p/src/a.cpp", 6, false, 0, {}, {3, 2, 1});
    tree.Add("/p/src/net/b.h", 4, false, 0, {}, {1, 3, 0});
    tree.Add("/p/src/c.cpp", 5, false, 0, {}, {5, 0, 0});
    tree.Add("/p/gone.cpp", 0, true, 0, "No such file");
    tree.Add("/p/top.cpp", 2, false, 0, {}, {0, 0, 2});
    tree.Finish();
    EXPECT_TRUE(tree.HasSplit());
    EXPECT_EQ(tree.Split(kRootFolder), (LineSplit{9, 5, 3}));
    EXPECT_EQ(tree.Split(Find(tree, "src")), (LineSplit{9, 5, 1}));
    EXPECT_EQ(tree.Split(Find(tree, "src/net")), (LineSplit{1, 3, 0}));
    EXPECT_EQ(tree.Split(Find(tree, "src/net/b.h")), (LineSplit{1, 3, 0}));
    EXPECT_EQ(tree.Split(Find(tree, "gone.cpp")), LineSplit{});

    const BreakdownTree whole = Make("/p", kProject);
    EXPECT_FALSE(whole.HasSplit());
    EXPECT_EQ(whole.Split(kRootFolder), LineSplit{});
}

TEST(BreakdownTree, ChildrenAreFoldersThenFilesInTheKeysOrder) {
    const BreakdownTree tree = Make("/p", kProject);
    struct Case {
        const char* folder;
        SortKey key;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"", SortKey::Lines, {"src", "doc", "main.cpp", "zero.h"}},
        {"", SortKey::Name, {"doc", "src", "main.cpp", "zero.h"}},
        {"src", SortKey::Lines, {"net", "a.cpp", "c.cpp"}},
        {"src", SortKey::Name, {"net", "a.cpp", "c.cpp"}},
        // Equal lines fall back to the name.
        {"doc", SortKey::Lines, {"x.h", "y.h"}},
    };
    for (const Case& c : cases) EXPECT_EQ(Names(tree, Find(tree, c.folder), c.key), c.names);

    // Files first by their count, then by lines.
    const BreakdownTree byFiles =
        Make("/q", {{"/q/big/a", 1000}, {"/q/many/a", 1}, {"/q/many/b", 1}, {"/q/many/c", 1}});
    EXPECT_EQ(Names(byFiles, kRootFolder, SortKey::Files),
              (std::vector<std::string>{"many", "big"}));
    EXPECT_EQ(Names(byFiles, kRootFolder, SortKey::Lines),
              (std::vector<std::string>{"big", "many"}));
}

TEST(BreakdownTree, PathsOutsideTheRootAndACountedFileStandForThemselves) {
    // A counted path that is a file, a root given with a trailing "/", and a name with a "\"
    // that is no separator on this system.
    struct Case {
        const char* root;
        const char* path;
        const char* expected;
    };
#ifndef _WIN32
    const Case backslash{"/r", "/r/a\\b.h", "a\\b.h"};
#else
    const Case backslash{"C:\\r", "C:\\r\\a\\b.h", "a/b.h"};
#endif
    for (const Case& c :
         {Case{"/r/one.cpp", "/r/one.cpp", "one.cpp"}, Case{"/r/", "/r/s/t.h", "s/t.h"},
          Case{"/r", "/elsewhere/u.h", "elsewhere/u.h"}, backslash}) {
        const BreakdownTree tree = Make(c.root, {{c.path, 3}});
        const Node file = Find(tree, c.expected);
        ASSERT_NE(file, kNoNode) << c.path;
        EXPECT_TRUE(IsFile(file));
        EXPECT_EQ(tree.Lines(kRootFolder), 3);
    }
}

TEST(BreakdownTree, ExportListsEachFolderBeforeItsChildren) {
    const BreakdownTree tree = Make("/p", {{"/p/s/a,\"b\".h", 4}, {"/p/s/c.h", 6}, {"/p/t.h", 1}});
    EXPECT_EQ(ExportCsv(tree, {SortKey::Lines}, true, {}),
              "kind,path,lines,files,message\r\n"
              "dir,.,11,3,\r\n"
              "dir,s,10,2,\r\n"
              "file,s/c.h,6,1,\r\n"
              "file,\"s/a,\"\"b\"\".h\",4,1,\r\n"
              "file,t.h,1,1,\r\n"
              "complete,,11,3,\r\n");
    // A name that is not UTF-8 comes exactly in base64, as in mirrel-count's json.
    const BreakdownTree odd = Make("/p\xfe", {{"/p\xfe/q\"\\\n\xff\xc3\xa9.h", 2}});
    EXPECT_EQ(ExportJson(odd, {SortKey::Name}, true, {}),
              "{\"root\":\"/p\xef\xbf\xbd\",\"root_base64\":\"L3D+\",\"lines\":2,\"files\":1,"
              "\"entries\":[\n"
              "{\"kind\":\"dir\",\"path\":\".\",\"lines\":2,\"files\":1},\n"
              "{\"kind\":\"file\",\"path\":\"q\\\"\\\\\\n\xef\xbf\xbd\xc3\xa9.h\",\"path_base64\":"
              "\"cSJcCv/DqS5o\",\"lines\":2,\"files\":1}\n],\"complete\":true}\n");
}

TEST(BreakdownTree, ExportOfAFailedCountSaysWhyAndMarksUnreadableFiles) {
    BreakdownTree tree("/p");
    tree.Add("/p/a.h", 5);
    tree.Add("/p/b.h", 0, true, 0, "/p/b.h may not be read.");
    tree.Finish();
    const std::string why = "/p/q could not be listed: access is denied";
    EXPECT_EQ(ExportCsv(tree, {SortKey::Name}, false, why),
              "kind,path,lines,files,message\r\n"
              "dir,.,5,2,\r\n"
              "file,a.h,5,1,\r\n"
              "file,b.h,0,1,/p/b.h may not be read.\r\n"
              "failed,,5,2," +
                  why + "\r\n");
    EXPECT_EQ(ExportJson(tree, {SortKey::Name}, false, why),
              "{\"root\":\"/p\",\"lines\":5,\"files\":2,\"entries\":[\n"
              "{\"kind\":\"dir\",\"path\":\".\",\"lines\":5,\"files\":2},\n"
              "{\"kind\":\"file\",\"path\":\"a.h\",\"lines\":5,\"files\":1},\n"
              "{\"kind\":\"file\",\"path\":\"b.h\",\"lines\":0,\"files\":1,"
              "\"error\":\"/p/b.h may not be read.\"}\n"
              "],\"complete\":false,\"failure\":{\"path\":\"\",\"message\":\"" +
                  why + "\"}}\n");
}

}  // namespace
}  // namespace mirrel::breakdown
