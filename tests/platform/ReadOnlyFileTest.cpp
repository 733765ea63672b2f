// Reading a whole file from the page cache: as few reads as the file's end allows, the bytes
// unchanged.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ReadOnlyFile.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::TempTree;

// The read calls this thread has made (reads, preads, readvs).
std::uint64_t ReadCalls() {
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value) {
        if (key == "syscr:") return value;
    }
    return 0;
}

TEST(ReadOnlyFile, AShortReadThatEndsInsideAPageIsTheLastOne) {
    constexpr std::size_t kBlock = 128 * 1024;
    const struct {
        std::size_t size;
        std::uint64_t reads;
    } cases[] = {
        {0, 1},           {1, 1},
        {4095, 1},        {4096, 2},
        {4097, 1},        {kBlock - 1, 1},
        {kBlock, 2},                               // a full block is no end
        {kBlock + 10, 2}, {2 * kBlock + 4096, 4},  // a page at the end: read once more
    };
    TempTree tree;
    std::vector<unsigned char> buffer(kBlock);
    // Reading the figure is a read too, counted in the next figure.
    const std::uint64_t first = ReadCalls();
    const std::uint64_t ownRead = ReadCalls() - first;
    for (const auto& c : cases) {
        std::string bytes(c.size, 'x');
        for (std::size_t i = 0; i < bytes.size(); i += 61) bytes[i] = '\n';
        const std::string path = tree.File("f" + std::to_string(c.size), bytes);
        platform::ReadOnlyFile file;
        file.TellDiskWaits([](void*, bool) {}, nullptr);
        platform::FileFailure failure;
        ASSERT_TRUE(file.Open(path, failure));
        std::string read;
        const std::uint64_t before = ReadCalls();
        for (ssize_t got; (got = file.Read(buffer.data(), buffer.size(), failure)) > 0;)
            read.append(reinterpret_cast<const char*>(buffer.data()),
                        static_cast<std::size_t>(got));
        const std::uint64_t reads = ReadCalls() - before - ownRead;
        EXPECT_EQ(read, bytes) << c.size;
        EXPECT_EQ(reads, c.reads) << c.size;
    }
}

}  // namespace
}  // namespace mirrel
