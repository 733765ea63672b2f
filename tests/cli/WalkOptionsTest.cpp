// --ext and --exclude-dir choose what the walk counts; --strict turns unreadable files into a
// failing exit status.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ToolRunner.h"
#include "tests/support/TestTree.h"
#include "tests/support/WalkOrder.h"

namespace mirrel {
namespace {

using testing::Outcome;
using testing::RunTool;
using testing::TempTree;

// A project of C and C++ files with the directories people leave out.
class WalkOptions : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* file :
             {"main.c", "main.cpp", "util.h", "util.H", "x.C", "h", "Makefile", "lib.tar.gz",
              "builder.c", ".git/objects/o.c", "build/gen.c", "build-debug/gen.c", "src/a.c",
              "src/.hidden.c", "src/build/deep.c", "third_party/z/z.c", "third_party/z/z.h"}) {
            tree.File(file, "1\n");
        }
    }

    // The reports that --reports should print: the files of `expected` (paths below the root), in
    // walk order, each with one line.
    std::string Reports(const std::set<std::string>& expected) const {
        const auto order = testing::WalkOrder(tree.Root(), [](const std::string&) { return true; });
        std::string out;
        int total = 0;
        for (const std::string& path : order) {
            if (!expected.count(path.substr(tree.Root().size() + 1))) continue;
            out += std::to_string(total++) + "\t" + path + "\n";
        }
        return out + std::to_string(total) + "\tComplete!\n";
    }

    TempTree tree;
};

TEST_F(WalkOptions, ExtensionListsCountExactlyTheirExtensionsInWalkOrder) {
    const std::set<std::string> cFiles = {
        "main.c",  "builder.c",     ".git/objects/o.c", "build/gen.c",      "build-debug/gen.c",
        "src/a.c", "src/.hidden.c", "src/build/deep.c", "third_party/z/z.c"};
    std::set<std::string> cAndH = cFiles;
    cAndH.insert({"util.h", "h", "third_party/z/z.h"});  // a name without "." is its own extension
    const std::vector<std::pair<std::vector<std::string>, std::set<std::string>>> cases = {
        {{"--ext", "c"}, cFiles},
        {{"--ext", "c,h"}, cAndH},
        {{"--ext=.c,.h"}, cAndH},
        {{"--ext", "c", "--ext", "h"}, cAndH},
        {{"--ext", "C"}, {"x.C"}},  // case counts
        {{"--ext", "gz"}, {"lib.tar.gz"}},
        {{"--ext", "Makefile"}, {"Makefile"}},
        {{"--ext", "cc"}, {}},
    };
    for (const auto& [options, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(options));
        std::vector<std::string> arguments = options;
        arguments.insert(arguments.end(), {"--reports", tree.Root()});
        const Outcome outcome = RunTool(arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out, Reports(expected));
    }
}

TEST_F(WalkOptions, ExcludedDirectoriesAreNotWalked) {
    const std::set<std::string> all = {"main.c",        "builder.c",         ".git/objects/o.c",
                                       "build/gen.c",   "build-debug/gen.c", "src/a.c",
                                       "src/.hidden.c", "src/build/deep.c",  "third_party/z/z.c"};
    const auto without = [&](std::vector<std::string> left) {
        std::set<std::string> files = all;
        for (const std::string& file : left) files.erase(file);
        return files;
    };
    const std::vector<std::pair<std::vector<std::string>, std::set<std::string>>> cases = {
        {{".git"}, without({".git/objects/o.c"})},
        {{"build*"},
         without({"build/gen.c", "build-debug/gen.c", "src/build/deep.c"})},  // builder.c is a file
        {{"build/"}, without({"build/gen.c", "src/build/deep.c"})},  // as a shell completes it
        {{"third_party", ".git"}, without({"third_party/z/z.c", ".git/objects/o.c"})},
        {{"[bt]*"},
         without({"build/gen.c", "build-debug/gen.c", "src/build/deep.c", "third_party/z/z.c"})},
        {{"objects"}, without({".git/objects/o.c"})},
        {{"*"}, {"main.c", "builder.c"}},
        {{"Build"}, all},
    };
    for (const auto& [patterns, expected] : cases) {
        SCOPED_TRACE(::testing::PrintToString(patterns));
        std::vector<std::string> arguments = {"--ext", "c", "--reports"};
        for (const std::string& pattern : patterns)
            arguments.insert(arguments.end(), {"--exclude-dir", pattern});
        arguments.push_back(tree.Root());
        const Outcome outcome = RunTool(arguments);
        EXPECT_EQ(outcome.exitCode, 0);
        EXPECT_EQ(outcome.out, Reports(expected));
    }
    // The named directory itself is always walked, and a project type works as well as --ext.
    EXPECT_EQ(RunTool({"--ext", "c", "--exclude-dir", "build", tree.Path("build")}).out, "1\n");
    EXPECT_EQ(RunTool({"-t", "cpp", "--exclude-dir", "third_party", tree.Root()}).out,
              "4\n");  // main.cpp util.h util.H h
}

TEST(StrictOption, UnreadableFilesFailTheRunOnlyWhenAsked) {
    TempTree clean;
    clean.File("a.cpp", "1\n");
    TempTree unreadable;
    unreadable.File("a.cpp", "1\n");
    ASSERT_EQ(symlink("missing", unreadable.Path("gone.cpp").c_str()), 0);
    TempTree broken;  // an unreadable file and a directory that cannot be listed
    ASSERT_EQ(symlink("missing", broken.Path("gone.cpp").c_str()), 0);
    ASSERT_EQ(symlink("loop", broken.Path("loop").c_str()), 0);

    struct Case {
        const TempTree& tree;
        std::vector<std::string> options;
        int exitCode;
    };
    const std::vector<Case> cases = {
        {clean, {"--strict"}, 0},
        {unreadable, {}, 0},
        {unreadable, {"--strict"}, 3},
        {unreadable, {"--strict", "--reports"}, 3},
        {unreadable, {"--strict", "--format", "json"}, 3},
        {unreadable, {"--strict", "--ext", "c"}, 0},  // the unreadable file is not asked for
        {broken, {}, 1},
        {broken, {"--strict"}, 1},  // the failed walk decides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> arguments = c.options;
        if (std::find(arguments.begin(), arguments.end(), "--ext") == arguments.end()) {
            arguments.insert(arguments.begin(), {"-t", "1"});
        }
        arguments.push_back(c.tree.Root());
        const Outcome outcome = RunTool(arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
        if (c.exitCode == 3) {  // the whole tree was counted and says so
            EXPECT_NE(outcome.out.find("1"), std::string::npos);
            EXPECT_NE(outcome.err.find("gone.cpp was not found."), std::string::npos);
        }
    }
}

}  // namespace
}  // namespace mirrel
