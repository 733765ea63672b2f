// mirrel-count under a limit of address space (ulimit -v): threads that cannot be started, or
// cannot get their buffers, leave their files to the others; the count neither fails nor aborts
// and prints what one thread prints.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cli/ToolRunner.h"
#include "tests/support/TestTree.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MIRREL_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define MIRREL_SANITIZED 1
#endif
#endif

// The limit at which --jobs 4 used to run out of memory or abort on 20,000 files.
constexpr rlim_t kLimitBytes = 31000 * 1024;

mirrel::testing::Outcome RunLimited(const std::vector<std::string>& arguments) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        const rlimit limit{kLimitBytes, kLimitBytes};
        setrlimit(RLIMIT_AS, &limit);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        std::vector<std::string> all{MIRREL_COUNT_BINARY};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : all) argv.push_back(argument.data());
        argv.push_back(nullptr);
        closefrom(3);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    mirrel::testing::Outcome outcome;
    outcome.out = mirrel::testing::ReadAll(outPipe[0]);
    outcome.err = mirrel::testing::ReadAll(errPipe[0]);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(child, &status, 0);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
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
