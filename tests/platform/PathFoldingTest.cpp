// Folding a path on its text alone: paths that are folded already come back unchanged, all others
// lose their empty, "." and ".." parts and any trailing slash.

#include <gtest/gtest.h>

#include <string>

#include "platform/Paths.h"

namespace mirrel {
namespace {

#ifndef _WIN32
TEST(PathFolding, FoldsEveryPartThatNamesNoFolderOfItsOwn) {
    const struct {
        const char* path;
        const char* folded;
    } cases[] = {
        // Folded already.
        {"/", "/"},
        {"/a", "/a"},
        {"/tmp/tree/src/file.cpp", "/tmp/tree/src/file.cpp"},
        {"/a/.hidden/..b/.../c.", "/a/.hidden/..b/.../c."},  // names that only start with dots
        // Not folded yet.
        {"", "/"},
        {"//", "/"},
        {"/a/", "/a"},
        {"/a//b", "/a/b"},
        {"/a/./b", "/a/b"},
        {"/a/.", "/a"},
        {"/a/b/..", "/a"},
        {"/a/../b", "/b"},
        {"/..", "/"},
        {"a/b", "/a/b"},  // taken as if below "/"
        {"./a", "/a"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::FoldPath(c.path), c.folded) << c.path;
}
#endif

}  // namespace
}  // namespace mirrel
