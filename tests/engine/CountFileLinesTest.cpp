#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "engine/lines/CountFileLines.h"
#include "platform/Paths.h"
#include "platform/SystemCalls.h"
#include "tests/support/RecordingReceiver.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::CountFile;
using testing::RecordingReceiver;
using testing::TempTree;

TEST(CountFileLines, CountsAReadableFileWithoutFailure) {
    TempTree tree;
    for (const auto& [name, bytes, lines] :
         {std::tuple{"a.cpp", "one\r\ntwo\r\nthree", 3}, std::tuple{"empty.cpp", "", 0}}) {
        const SilentCount count = CountFileLines(tree.File(name, bytes));
        EXPECT_EQ(count.lines, lines) << name;
        EXPECT_FALSE(count.failure) << name;
    }
}

// The kernel copies into the block from page-aligned page-cache pages; a block a few bytes past a
// page (where malloc puts one this size) slowed every read by a third.
TEST(ReadBuffer, StartsOnAPage) {
    ReadBuffer buffer;
    ASSERT_TRUE(buffer.Allocate());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer.Data()) % 4096, 0u);
}

TEST(CountFileLines, LargeFileAcrossManyReadBlocks) {
    TempTree tree;
    std::string bytes;
    for (int i = 0; i < 100000; ++i) bytes += "line " + std::to_string(i) + "\r\n";
    bytes += std::string(300000, 'x');  // an unterminated last line longer than a read block
    EXPECT_EQ(CountFile(tree.File("big.cpp", bytes)).lines, 100001);
}

// Each failure shows its own message with the path, and the file counts 0.
TEST(CountFileLines, FailuresShowTheirMessageAndCountZero) {
    TempTree tree;
    const std::string missing = tree.Path("missing.cpp");
    const std::string directory = tree.Dir("folder.cpp");
    const std::string longPath = "/" + std::string(258, 'p') + ".h";  // 262 characters
    const std::string notADirectory = tree.File("plain", "x") + "/below.cpp";

    const std::vector<std::pair<std::string, std::string>> cases = {
        {missing, missing + " was not found."},
        {"", "an unnamed file was not found."},
        {directory, "An unknown error occurred while accessing " + directory + "."},
        {longPath, longPath + " contains an incorrect path."},
        {notADirectory, notADirectory + " contains an incorrect path."},
    };
    for (const auto& [path, message] : cases) {
        const testing::FileCount count = CountFile(path);
        EXPECT_EQ(count.lines, 0) << path;
        EXPECT_EQ(count.messages, std::vector<std::string>{message}) << path;
    }
}

// Whether this process has `path` open, as /proc/self/fd tells.
bool IsOpenHere(const std::string& path) {
    for (const std::string& fd : testing::ListingOrder("/proc/self/fd")) {
        char target[4096];
        const ssize_t length = readlink(("/proc/self/fd/" + fd).c_str(), target, sizeof target);
        if (length > 0 && std::string(target, static_cast<std::size_t>(length)) == path)
            return true;
    }
    return false;
}

TEST(CountFileLines, FileIsClosedBeforeTheMessageIsShown) {
    TempTree tree;
    const std::string directory = tree.Dir("opens-but-cannot-be-read.cpp");
    const SilentCount count = CountFileLines(directory);
    EXPECT_EQ(count.lines, 0);
    ASSERT_TRUE(count.failure);
    EXPECT_FALSE(IsOpenHere(directory));  // by the time anybody can be told
}

TEST(CountFileLines, PathLimitCountsCharactersOfTheFullForm) {
    TempTree tree;
    // 259 characters fits (it fails only because it does not exist).
    const std::string fits = "/" + std::string(200, 'p') + "/" + std::string(57, 'p');
    EXPECT_EQ(CountFile(fits).messages, std::vector<std::string>{fits + " was not found."});

    // A relative path is measured in its absolute form.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    const std::string relative(260 - tree.Root().size() - 1, 'r');
    const testing::FileCount count = CountFile(relative);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(count.messages, std::vector<std::string>{relative + " contains an incorrect path."});
}

TEST(CountFileLines, MessageIsCutTo1023Characters) {
    const std::string path = "/" + std::string(2000, 'q');
    const testing::FileCount count = CountFile(path);
    ASSERT_EQ(count.messages.size(), 1u);
    EXPECT_EQ(platform::DisplayLength(count.messages[0]), 1023u);
    EXPECT_TRUE(path.starts_with(count.messages[0]));
}

TEST(CountFileLines, RunningOutOfFileDescriptors) {
    TempTree tree;
    const std::string file = tree.File("a.cpp", "1\n");
    // The sanitizers' type checks need descriptors the first time they meet a call: every call
    // made below is made once before the descriptors run out.
    ASSERT_EQ(CountFile(file).lines, 1);
    ASSERT_EQ(CountFile(tree.Path("missing.cpp")).messages.size(), 1u);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
    static std::vector<int> hogs;
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) hogs.push_back(fd);

    // The open meets the real limit. Then two descriptors are given back before the failure is
    // reported: the sanitizers' runtime needs a pipe to check the receiver's call, and would
    // otherwise report a false error.
    platform::ActiveSystemCalls().open = [](const char* path, int flags) {
        const int fd = platform::RealSystemCalls().open(path, flags);
        const int error = errno;
        for (int i = 0; i < 2 && !hogs.empty(); ++i) {
            close(hogs.back());
            hogs.pop_back();
        }
        errno = error;
        return fd;
    };
    const testing::FileCount count = CountFile(file);
    platform::ActiveSystemCalls() = platform::RealSystemCalls();
    for (const int fd : hogs) close(fd);
    hogs.clear();
    setrlimit(RLIMIT_NOFILE, &saved);

    EXPECT_EQ(count.lines, 0);
    EXPECT_EQ(count.messages, std::vector<std::string>{"Could not open " + file +
                                                       " because there are too many open files."});
    EXPECT_EQ(CountFile(file).lines, 1);  // nothing was left open
}

}  // namespace
}  // namespace mirrel
