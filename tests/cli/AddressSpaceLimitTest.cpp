// mirrel-count under a limit of address space (ulimit -v): threads that cannot be started, or
// cannot get their buffers, leave their files to the others; the count neither fails nor aborts
// and prints what one thread prints. Where even one thread has too little room, every output form
// says "out of memory" and exits with 1.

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

// The limit of the next run; the child set up by RunTool reads it after the fork.
rlim_t g_limitBytes = kLimitBytes;

[[maybe_unused]] mirrel::testing::Outcome RunLimited(const std::vector<std::string>& arguments,
                                                     rlim_t bytes = kLimitBytes) {
    g_limitBytes = bytes;
    return mirrel::testing::RunTool(arguments, [] {
        const rlimit limit{g_limitBytes, g_limitBytes};
        setrlimit(RLIMIT_AS, &limit);
    });
}

// 20,000 files of three lines in 20 folders: enough that the threads and the breakdown need more
// room than the limits leave.
[[maybe_unused]] void MakeCrowdedTree(mirrel::testing::TempTree& tree) {
    for (int i = 0; i < 20000; ++i) {
        tree.File("d" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".cpp", "a\nb\nc\n");
    }
}

TEST(MirrelCount, LittleAddressSpaceGivesWhatOneThreadGives) {
#ifdef MIRREL_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
    mirrel::testing::TempTree tree;
    MakeCrowdedTree(tree);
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

TEST(MirrelCount, NoFormAbortsForWantOfMemory) {
#ifdef MIRREL_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limits leave";
#else
    mirrel::testing::TempTree tree;
    MakeCrowdedTree(tree);
    // The page and the tables are made from the whole tree once it is counted: the limits run
    // from too little for the walk to too little for the page alone.
    const std::vector<std::vector<std::string> > forms = {
        {"--format", "html"}, {"--by-dir=2", "--top", "5"},    {"--format", "json"},
        {"--format", "tsv"},  {"--by-dir", "--format", "csv"},
    };
    for (const rlim_t megabytes : {8, 12, 16, 20, 24, 28}) {
        for (const auto& form : forms) {
            std::vector<std::string> arguments = {"-t", "cpp", "--jobs", "1"};
            arguments.insert(arguments.end(), form.begin(), form.end());
            arguments.push_back(tree.Root());
            const auto outcome = RunLimited(arguments, megabytes * 1024 * 1024);
            SCOPED_TRACE(std::to_string(megabytes) + " MB: " + ::testing::PrintToString(form));
            ASSERT_TRUE(outcome.exitCode == 0 || outcome.exitCode == 1) << outcome.err;
            if (outcome.exitCode == 1) {
                EXPECT_EQ(outcome.err, "mirrel-count: out of memory\nFailed!\n");
            }
        }
    }
#endif
}

}  // namespace
