// Listing a folder with the system's own calls: the entries and their kinds in the order readdir
// gives them, and subfolders opened in a folder that was listed before them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/DirectoryListing.h"
#include "platform/FolderHandles.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using platform::DirectoryEntry;
using platform::DirectoryListing;
using platform::EntryKind;
using platform::FolderHandles;
using testing::TempTree;

using Listed = std::vector<std::pair<std::string, EntryKind>>;

// Every entry of `directory`; empty when it cannot be opened.
Listed ListAll(const std::string& directory, FolderHandles* handles = nullptr) {
    DirectoryListing listing;
    Listed listed;
    if (!listing.OpenDirectory(directory, handles)) return listed;
    DirectoryEntry entry;
    while (listing.Next(entry) == DirectoryListing::Step::Entry) {
        EXPECT_EQ(entry.path, directory + "/" + entry.name);
        listed.emplace_back(entry.name, entry.kind);
    }
    return listed;
}

TEST(DirectoryListing, ListsAFolderOfManyBuffersAsReaddirDoes) {
    TempTree tree;
    // Long names, so that the entries take several of the listing's buffers.
    const std::string stem(150, 'n');
    for (int i = 0; i < 600; ++i) tree.File(stem + std::to_string(i) + ".cpp", "");
    tree.Dir("sub");
    ASSERT_EQ(symlink("sub", tree.Path("to-sub").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", tree.Path("dangling.h").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.Path("pipe.cpp").c_str(), 0600), 0);

    const Listed real = ListAll(tree.Root());
    ASSERT_EQ(real.size(), 604u);
    std::vector<std::string> names;
    for (const auto& [name, kind] : real) names.push_back(name);
    EXPECT_EQ(names, testing::ListingOrder(tree.Root()));
    for (const auto& [name, kind] : real) {
        const EntryKind expected = name == "sub" || name == "to-sub" ? EntryKind::Directory
                                   : name == "pipe.cpp"              ? EntryKind::Other
                                                                     : EntryKind::File;
        EXPECT_EQ(kind, expected) << name;
    }
}

TEST(DirectoryListing, SubfoldersAreOpenedInTheirListedParentUntilEachHasBeen) {
    TempTree tree;
    tree.File("top/a/1.cpp", "");
    tree.File("top/b/2.cpp", "");
    tree.File("elsewhere/3.cpp", "");
    ASSERT_EQ(symlink("../elsewhere", tree.Path("top/link").c_str()), 0);
    FolderHandles handles;
    ASSERT_EQ(ListAll(tree.Path("top"), &handles).size(), 3u);

    // Moved away after it was listed: its held folder still opens a and b, while a link is
    // followed by its full path, as the walk always did.
    ASSERT_EQ(rename(tree.Path("top").c_str(), tree.Path("moved").c_str()), 0);
    const Listed a = ListAll(tree.Path("top/a"), &handles);
    EXPECT_EQ(a, (Listed{{"1.cpp", EntryKind::File}}));
    EXPECT_TRUE(ListAll(tree.Path("top/link"), &handles).empty());
    EXPECT_EQ(ListAll(tree.Path("top/b"), &handles), (Listed{{"2.cpp", EntryKind::File}}));
    // Both subfolders opened: the folder is let go, and a is opened by its full path again.
    DirectoryListing again;
    EXPECT_FALSE(again.OpenDirectory(tree.Path("top/a"), &handles));
    EXPECT_EQ(again.Error(), ENOENT);
}

TEST(DirectoryListing, SubfoldersOpenedInOneParentOnSeveralThreadsAtOnceAllOpenThere) {
    constexpr int kSubfolders = 64;
    constexpr int kThreads = 4;
    TempTree tree;
    for (int i = 0; i < kSubfolders; ++i) tree.File("top/" + std::to_string(i) + "/x.cpp", "");
    FolderHandles handles;
    ASSERT_EQ(ListAll(tree.Path("top"), &handles).size(), static_cast<std::size_t>(kSubfolders));
    // Moved away: only opens in the held folder find the subfolders.
    ASSERT_EQ(rename(tree.Path("top").c_str(), tree.Path("moved").c_str()), 0);

    std::atomic<int> listed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t; i < kSubfolders; i += kThreads) {
                if (ListAll(tree.Path("top/" + std::to_string(i)), &handles).size() == 1) ++listed;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(listed.load(), kSubfolders);
    // Every subfolder opened: the folder was let go.
    DirectoryListing again;
    EXPECT_FALSE(again.OpenDirectory(tree.Path("top/0"), &handles));
}

}  // namespace
}  // namespace mirrel
