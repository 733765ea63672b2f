// Trees and files that a user's disk may hold and a tidy test tree never does: names that are not
// text, paths at the length limit by byte count, files of several gigabytes, crowded directories.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/lines/CountFileLines.h"
#include "engine/walk/LineCounter.h"
#include "platform/SystemCalls.h"
#include "tests/support/RecordingReceiver.h"
#include "tests/support/TestTree.h"
#include "tests/support/WalkOrder.h"

namespace mirrel {
namespace {

using platform::ActiveSystemCalls;
using platform::RealSystemCalls;
using testing::ListingOrder;
using testing::CountFile;
using testing::Report;
using testing::TempTree;

using Job = testing::JobRecord;
using testing::RunJob;

// The admitted files of a tree (type 1) in walk order.
std::vector<std::string> WalkOrder(const std::string& root) {
    return testing::WalkOrder(root, [](const std::string& name) {
        return name.ends_with(".cpp") || name.ends_with(".h");
    });
}

TEST(HostileTree, EveryNameIsInvalidUtf8) {
    // Lone continuation, overlong, surrogate, cut-short sequence, bytes never used, Latin-1.
    const std::vector<std::string> bad = {"\x80", "\xC0\xAF", "\xED\xA0\x80", "\xE2\x82",
                                          "\xFF\xFE", "caf\xE9", "\xF5\x80\x80\x80"};
    TempTree tree;
    std::map<std::string, int> lines;
    std::string directory;
    for (std::size_t depth = 0; depth < 3; ++depth) {
        directory += bad[(depth * 3) % bad.size()] + std::string("\xA0") + "/";
        for (std::size_t i = 0; i < bad.size(); ++i) {
            const std::string stem = bad[i] + bad[(i + depth + 1) % bad.size()];
            const int count = static_cast<int>(i + depth) + 1;
            lines[tree.File(directory + stem + ".cpp", std::string(count, '\n'))] = count;
            tree.File(directory + stem + ".\xE9xt", "not counted\n");
        }
    }
    lines[tree.File("\xFF.h", "1\n")] = 1;
    const std::string dangling = tree.Path("\xC3\x28gone.h");
    ASSERT_EQ(symlink("\xFF/nowhere", dangling.c_str()), 0);
    lines[dangling] = 0;

    const std::vector<std::string> files = WalkOrder(tree.Root());
    ASSERT_EQ(files.size(), lines.size());
    const std::vector<Report> expected = testing::ExpectedReports(files, lines);

    const Job job = RunJob(tree.Root() + "/*");
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.reports, expected);
    EXPECT_EQ(job.messages, std::vector<std::string>{dangling + " was not found."});
}

TEST(HostileTree, BytesThatAreNotUtf8CountOneCharacterEachTowardsThePathLimit) {
    TempTree tree;
    // Pattern: root "/" name "/*"; 259 characters can be listed, 260 cannot.
    const std::size_t fits = 259 - tree.Root().size() - 3;
    ASSERT_LE(fits + 1, 255u);
    tree.Dir(std::string(fits, '\xFF'));
    EXPECT_TRUE(RunJob(tree.Root() + "/*").complete);

    TempTree over;
    over.Dir(std::string(fits + 1, '\xFF'));
    EXPECT_FALSE(RunJob(over.Root() + "/*").complete);
}

// Reads served from nowhere: a file of 4 GiB and one byte, all 'x', without a single LF.
std::uint64_t& Remaining() {
    static std::uint64_t remaining;
    return remaining;
}

TEST(HostileTree, FileOfMoreThanFourGigabytesWithoutLineFeedCountsOne) {
    TempTree tree;
    const std::string file = tree.File("huge.cpp", "");
    Remaining() = (std::uint64_t{1} << 32) + 1;
    ActiveSystemCalls().read = [](int, void* buffer, size_t size) -> ssize_t {
        const std::size_t got = static_cast<std::size_t>(std::min<std::uint64_t>(size, Remaining()));
        std::memset(buffer, 'x', got);
        Remaining() -= got;
        return static_cast<ssize_t>(got);
    };
    const testing::FileCount count = CountFile(file);
    ActiveSystemCalls() = RealSystemCalls();
    EXPECT_EQ(count.lines, 1);
    EXPECT_EQ(Remaining(), 0u);  // every byte was read: nothing in it ends the count early
    EXPECT_TRUE(count.messages.empty());
}

int& ReadCalls() {
    static int calls;
    return calls;
}

TEST(HostileTree, SparseFileOfFourGigabytesIsNotReadPastItsFirstLine) {
    TempTree tree;
    const std::string file = tree.File("sparse.cpp", "x");
    ASSERT_EQ(truncate(file.c_str(), std::int64_t{4} << 30), 0);
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0);
    if (status.st_blocks * 512 > (std::int64_t{64} << 20)) GTEST_SKIP() << "no sparse files here";

    // "x" and then NULs: the first line holds a NUL, the next one begins with one and ends the count.
    ReadCalls() = 0;
    ActiveSystemCalls().read = [](int fd, void* buffer, size_t size) {
        ++ReadCalls();
        return RealSystemCalls().read(fd, buffer, size);
    };
    const testing::FileCount count = CountFile(file);
    ActiveSystemCalls() = RealSystemCalls();
    EXPECT_EQ(count.lines, 1);
    EXPECT_EQ(ReadCalls(), 1);
    EXPECT_TRUE(count.messages.empty());
}

TEST(HostileTree, CrowdedDirectoryIsReportedInListingOrder) {
    // Many times the batch that one getdents call returns, admitted and other files mixed.
    constexpr int kEntries = 20000;
    TempTree tree;
    const std::string directory = tree.Dir("crowd");
    for (int i = 0; i < kEntries; ++i) {
        const std::string path = directory + "/" + std::to_string(i) + (i % 4 == 0 ? ".txt" : ".h");
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        if (i % 1000 == 1) {
            ASSERT_EQ(write(fd, "1\n", 2), 2);
        }
        close(fd);
    }
    const std::vector<std::string> files = WalkOrder(tree.Root());
    ASSERT_EQ(files.size(), kEntries * 3u / 4u);

    const Job job = RunJob(tree.Root() + "/*");
    ASSERT_TRUE(job.complete);
    ASSERT_EQ(job.reports.size(), files.size() + 1);
    for (std::size_t i = 0; i < files.size(); ++i) ASSERT_EQ(job.reports[i].text, files[i]);
    EXPECT_EQ(job.reports.back(), (Report{"Complete!", kEntries / 1000}));
    EXPECT_TRUE(job.messages.empty());
}

}  // namespace
}  // namespace mirrel
