// mirrel-count under a limit of address space (ulimit -v): threads that cannot be started, or
// cannot get their buffers, leave their files to the others; the count neither fails nor aborts
// and prints what one thread prints.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "platform/Sanitizers.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/TestTree.h"

namespace {

// The limit at which --jobs 4 used to run out of memory or abort on 20,000 files.
constexpr rlim_t kLimitBytes = 31000 * 1024;

mirrel::testing::Outcome RunLimited(const std::vector<std::string>& arguments) {
    return mirrel::testing::RunTool(arguments, [] {
        const rlimit limit{kLimitBytes, kLimitBytes};
        setrlimit(RLIMIT_AS, &limit);
    });
}

TEST(MirrelCount, LittleAddressSpaceGivesWhatOneThreadGives) {
#ifdef MIRREL_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
    mirrel::testing::TempTree tree;
    for (int i = 0; i < 20000; ++i) {
        tree.File("d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".cpp", "a\nb\nc\n");
    }
    const auto one = RunLimited({"--type", "cpp", "--jobs", "1", tree.Root()});
    if (one.exitCode != 0) GTEST_SKIP() << "even one thread has too little room here: " << one.err;
    ASSERT_EQ(one.out, "60000\n");
    for (const char* jobs : {"2", "4", "32"}) {
        const auto many = RunLimited({"--type", "cpp", "--jobs", jobs, tree.Root()});
        EXPECT_EQ(many.exitCode, 0) << jobs << " jobs: " << many.err;
        EXPECT_EQ(many.out, one.out) << jobs << " jobs";
        EXPECT_EQ(many.err, "") << jobs << " jobs";
    }
#endif
}

}  // namespace
