// The walk on Windows: listings through FindFirstFileExW in the order the system gives, paths in
// Windows form, hidden and system entries included, the 260-character rule.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "WindowsTree.h"
#include "engine/walk/LineCounter.h"
#include "engine/walk/SearchPattern.h"
#include "platform/DirectoryListing.h"
#include "presenter/DropRules.h"

namespace mirrel {
namespace {

using presenter::RootForDroppedItem;
using testing::JobRecord;
using testing::ListingOrder;
using testing::Report;
using testing::RunJob;
using testing::TempTree;

// A directory's own files in listing order, then its subdirectories in reverse listing order.
void ExpectedOrder(const std::string& directory, std::vector<std::string>& files) {
    std::vector<std::string> subdirectories;
    for (const auto& entry : ListingOrder(directory)) {
        (entry.directory ? subdirectories : files).push_back(directory + "\\" + entry.name);
    }
    std::reverse(subdirectories.begin(), subdirectories.end());
    for (const std::string& subdirectory : subdirectories) ExpectedOrder(subdirectory, files);
}

TEST(WindowsWalk, ReportsTheSampleTreeDepthFirstInListingOrder) {
    TempTree tree;
    const std::map<std::string, int> lines = {
        {tree.File("a.cpp", "1\n2\n"), 2},
        {tree.File("b.h", "1\r\n2\r\n3\r\n"), 3},
        {tree.File("A/x.cpp", "1\n"), 1},
        {tree.File("B/y.cpp", "1\n2\n3\n4\n"), 4},
        {tree.File("B/C/z.h", "1\n2\n3\n4\n5\n"), 5},
    };
    tree.File("B/C/ignored.txt", "1\n");

    std::vector<std::string> order;
    ExpectedOrder(tree.Root(), order);
    std::erase_if(order, [](const std::string& p) { return p.ends_with(".txt"); });
    ASSERT_EQ(order.size(), lines.size());
    const std::vector<Report> expected = testing::ExpectedReports(order, lines);
    ASSERT_EQ(expected.back(), (Report{"Complete!", 15}));

    const JobRecord job = RunJob(tree.Root() + "\\*.*");
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.reports, expected);
}

TEST(WindowsWalk, EveryFormOfTheRootWalksTheSameTree) {
    TempTree tree;
    tree.File("a.cpp", "1\n");
    tree.File("sub/b.h", "1\n2\n");
    const JobRecord pattern = RunJob(tree.Root() + "\\*.*");
    ASSERT_EQ(pattern.reports.size(), 3u);
    EXPECT_EQ(pattern.reports[0], (Report{tree.Path("a.cpp"), 0}));
    EXPECT_EQ(pattern.reports.back(), (Report{"Complete!", 3}));

    std::string slashed = tree.Root();
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    for (const std::string& root : {tree.Root(),                        // the bare directory
                                    tree.Root() + "\\\\*.*",            // a doubled backslash
                                    tree.Root() + "\\sub\\..\\.\\*.*",  // "." and ".."
                                    slashed + "/*.*"}) {                // forward slashes
        EXPECT_EQ(RunJob(root).reports, pattern.reports) << root;
    }
}

TEST(WindowsWalk, RootNamingOneFile) {
    TempTree tree;
    const std::string admitted = tree.File("one.cpp", "a\nb\nc\n");
    const std::string other = tree.File("one.txt", "a\n");
    EXPECT_EQ(RunJob(admitted).reports, (std::vector<Report>{{admitted, 0}, {"Complete!", 3}}));
    EXPECT_EQ(RunJob(other).reports, (std::vector<Report>{{"Complete!", 0}}));
}

TEST(WindowsWalk, HiddenAndSystemEntriesCountAndDirectoriesAreNeverCounted) {
    TempTree tree;
    const std::string hidden = tree.File("hidden.cpp", "1\n");
    const std::string system = tree.Dir("system");
    tree.File("system/inner.h", "1\n2\n");
    tree.File("lib.h/inside.cpp", "1\n2\n3\n");  // a directory with an admitted name is walked
    tree.Dir("empty");
    const DWORD hiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    for (const std::string& path : {hidden, system}) {
        const std::wstring wide = testing::WideFromNarrow(path);
        ASSERT_TRUE(
            SetFileAttributesW(wide.c_str(), hiddenSystem | GetFileAttributesW(wide.c_str())));
        ASSERT_EQ(GetFileAttributesW(wide.c_str()) & hiddenSystem, hiddenSystem) << path;
    }
    const JobRecord job = RunJob(tree.Root() + "\\*.*");
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.reports.size(), 4u);
    EXPECT_EQ(job.total, 6);
}

TEST(WindowsWalk, NamesThatAreNotAsciiAreListedReportedAndCounted) {
    TempTree tree;
    const std::string names[] = {"\xC3\xA9t\xC3\xA9.cpp", "\xE6\x97\xA5\xE6\x9C\xAC.h",
                                 "\xF0\x9F\x98\x80.cpp"};
    for (const std::string& name : names) tree.File(name, "1\n2\n");
    const JobRecord job = RunJob(tree.Root() + "\\*.*");
    EXPECT_TRUE(job.messages.empty());
    EXPECT_EQ(job.total, 6);
    for (const std::string& name : names) {
        EXPECT_TRUE(std::any_of(job.reports.begin(), job.reports.end(), [&](const Report& r) {
            return r.text == tree.Path(name);
        })) << name;
    }
}

// A dropped item is walked as a pattern only when its attribute byte, as the system keeps it, is
// the directory attribute alone; a hidden or system directory is handed over bare and
// still walks the same tree.
TEST(WindowsWalk, DroppedItemsFollowTheirRealAttributes) {
    TempTree tree;
    tree.File("plain/a.cpp", "1\n");
    tree.File("hidden/a.cpp", "1\n2\n");
    tree.File("system/a.cpp", "1\n2\n3\n");
    const std::string file = tree.File("b.cpp", "1\n");
    const auto addAttribute = [&](const std::string& name, DWORD attribute) {
        const std::wstring wide = testing::WideFromNarrow(tree.Path(name));
        ASSERT_TRUE(SetFileAttributesW(wide.c_str(), GetFileAttributesW(wide.c_str()) | attribute));
    };
    addAttribute("hidden", FILE_ATTRIBUTE_HIDDEN);
    // Read-only would do as well on Windows; Wine keeps no read-only bit on a directory.
    addAttribute("system", FILE_ATTRIBUTE_SYSTEM);

    EXPECT_EQ(RootForDroppedItem(tree.Path("plain")), tree.Path("plain") + "\\*.*");
    for (const char* name : {"hidden", "system"}) {
        const std::string bare = tree.Path(name);
        EXPECT_EQ(RootForDroppedItem(bare), bare);
        EXPECT_EQ(RunJob(bare).reports, RunJob(bare + "\\*.*").reports) << name;
    }
    EXPECT_EQ(RootForDroppedItem(file), file);
    EXPECT_EQ(RootForDroppedItem(tree.Path("missing")), tree.Path("missing"));
    EXPECT_EQ(RunJob(tree.Path("system")).total, 3);
}

TEST(WindowsWalk, ListingsOfTheDriveRootNameFilesWithOneBackslash) {
    platform::DirectoryListing listing;
    ASSERT_TRUE(listing.OpenDirectory("C:\\"));
    platform::DirectoryEntry entry;
    ASSERT_EQ(listing.Next(entry), platform::DirectoryListing::Step::Entry);
    EXPECT_EQ(entry.path, "C:\\" + entry.name);
    EXPECT_NE(entry.name, ".");
}

// Patterns and file paths are counted in UTF-16 units, as the system counts them.
TEST(WindowsWalk, PatternsOf260CharactersOrMoreFailTheJob) {
    TempTree tree;
    tree.File("a.cpp", "1\n");
    // The subdirectory's pattern (its path and "\*.*") is 259 or 260 units long; its file's path
    // (its path, "\" and "a.h") is as long.
    const std::size_t prefix = tree.Root().size() + 1;
    const std::string fits(259 - 4 - prefix, 'd');
    tree.File(fits + "/a.h", "1\n2\n");
    ASSERT_EQ((tree.Path(fits) + "\\*.*").size(), 259u);
    EXPECT_EQ(RunJob(tree.Root() + "\\*.*").total, 3);

    TempTree other;
    other.File(std::string(260 - 4 - (other.Root().size() + 1), 'e') + "/a.h", "1\n");
    const JobRecord job = RunJob(other.Root() + "\\*.*");
    EXPECT_FALSE(job.complete);
    EXPECT_EQ(job.failure.reason, JobFailure::Reason::PathTooLong);

    // A character outside the first plane takes two units.
    TempTree wide;
    const std::string pair = "\xF0\x9F\x98\x80";
    const std::size_t units = 259 - 4 - (wide.Root().size() + 1);
    wide.File(pair + std::string(units - 2, 'f') + "/a.h", "1\n");  // 259 units
    EXPECT_TRUE(RunJob(wide.Root() + "\\*.*").complete);
    wide.File(pair + std::string(units - 1, 'g') + "/a.h", "1\n");  // 260 units
    EXPECT_FALSE(RunJob(wide.Root() + "\\*.*").complete);
}

}  // namespace
}  // namespace mirrel
