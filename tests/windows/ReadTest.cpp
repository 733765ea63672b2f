// Reading a file on Windows: opened through CreateFileW with nothing shared, failures named by the
// cause the system's error code stands for.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsTree.h"
#include "engine/lines/CountFileLines.h"
#include "engine/progress/CountProgress.h"
#include "engine/walk/FileSystemSource.h"

namespace mirrel {
namespace {

using testing::CountFile;
using testing::TempTree;

TEST(WindowsRead, CountsByTheTextModeRule) {
    TempTree tree;
    const struct {
        const char* name;
        std::string bytes;
        std::int64_t lines;
    } cases[] = {
        {"crlf.cpp", "one\r\ntwo\r\nthree", 3},
        {"empty.cpp", "", 0},
        {"ctrlz.cpp", "one\ntwo\x1Athree\nfour\n", 2},
        {"zero.cpp", std::string("one\n\0two\nthree\n", 15), 1},
        {"lonecr.cpp", "a\rb\rc\r", 1},
    };
    for (const auto& c : cases) {
        const testing::FileCount count = CountFile(tree.File(c.name, c.bytes));
        EXPECT_EQ(count.lines, c.lines) << c.name;
        EXPECT_TRUE(count.messages.empty()) << c.name;
    }
}

// Each natural cause gives its own message with the path exactly as passed, and the file counts 0.
TEST(WindowsRead, FailuresShowTheirMessageAndCountZero) {
    TempTree tree;
    const std::string missing = tree.Path("missing.cpp");
    const std::string directory = tree.Dir("folder.cpp");
    const std::string noDirectory = tree.Path("nowhere/x.cpp");
    const std::string belowAFile = tree.File("plain", "x") + "\\below.cpp";
    const std::string malformed = tree.Path("a<b.cpp");
    const std::string longPath = tree.Path(std::string(260, 'p') + ".h");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {missing, missing + " was not found."},
        {directory, "Access to " + directory + " was denied."},
        {noDirectory, noDirectory + " contains an incorrect path."},
        {belowAFile, belowAFile + " contains an incorrect path."},
        {malformed, malformed + " contains an incorrect path."},
        {longPath, longPath + " contains an incorrect path."},
        {"", "an unnamed file contains an incorrect path."},
        // A device is no source file: refused, never read (CON would wait for input).
        {"NUL", "An unknown error occurred while accessing NUL."},
    };
    for (const auto& [path, message] : cases) {
        const testing::FileCount count = CountFile(path);
        EXPECT_EQ(count.lines, 0) << path;
        EXPECT_EQ(count.messages, std::vector<std::string>{message}) << path;
    }
}

TEST(WindowsRead, FileThatAnotherProgramHasOpenIsASharingViolation) {
    TempTree tree;
    const std::string path = tree.File("held.cpp", "1\n2\n");
    const std::wstring wide = testing::WideFromNarrow(path);
    // Open for reading and letting others read: still too much for an open that shares nothing.
    const HANDLE held = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const testing::FileCount refused = CountFile(path);
    EXPECT_EQ(refused.lines, 0);
    EXPECT_EQ(
        refused.messages,
        std::vector<std::string>{"Encountered a sharing violation while accessing " + path + "."});
    CloseHandle(held);
    const testing::FileCount counted = CountFile(path);
    EXPECT_EQ(counted.lines, 2);
    EXPECT_TRUE(counted.messages.empty());
}

// While the file is counted nobody else can open it, and it is closed before any message shows.
TEST(WindowsRead, NobodyElseOpensTheFileWhileItIsCounted) {
    TempTree tree;
    const std::string path = tree.File("big.cpp", std::string(3 << 20, '\n'));
    const std::wstring wide = testing::WideFromNarrow(path);
    struct Probe final : CountProgressReceiver {
        const std::wstring* path;
        int tries = 0, refused = 0;
        void OnFileReport(const std::string&, std::int64_t) override {}
        void OnFileCounted(const CountedFile&) override {}
        void OnJobEnded(const JobEnd&) override {}
        void OnStillCounting() override {
            ++tries;
            const HANDLE other = CreateFileW(path->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                             OPEN_EXISTING, 0, nullptr);
            if (other == INVALID_HANDLE_VALUE) {
                refused += GetLastError() == ERROR_SHARING_VIOLATION;
            } else {
                CloseHandle(other);
            }
        }
    } probe;
    probe.path = &wide;
    FileSystemSource source;
    ReadBuffer buffer;
    ASSERT_TRUE(buffer.Allocate());
    const SilentCount count = CountFileLinesPulsing(source, path, buffer, {}, probe);
    EXPECT_EQ(count.lines, 3 << 20);
    EXPECT_FALSE(count.failure.has_value());
    EXPECT_GT(probe.tries, 0);
    EXPECT_EQ(probe.refused, probe.tries);
}

}  // namespace
}  // namespace mirrel
