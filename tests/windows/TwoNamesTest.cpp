// Files are opened without sharing, on several threads at once. A file that the tree holds under
// two names (hard links, a symbolic link to a sibling) must never lock Mirrel out of itself: every
// number of threads gives the total and the messages of one thread. A file that another program
// holds is still reported as a sharing violation.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowsTree.h"
#include "engine/walk/LineCounter.h"

namespace mirrel {
namespace {

using testing::JobRecord;
using testing::TempTree;

// Large enough that one name is still being read when the next is opened.
std::string BigText() {
    std::string text;
    for (int i = 0; i < 60000; ++i) text += "a line of a file reached by two names\r\n";
    return text;
}

bool HardLink(const std::string& link, const std::string& target) {
    return CreateHardLinkW(testing::WideFromNarrow(link).c_str(),
                           testing::WideFromNarrow(target).c_str(), nullptr) != 0;
}

bool SymbolicLink(const std::string& link, const std::string& target) {
    constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    return CreateSymbolicLinkW(testing::WideFromNarrow(link).c_str(),
                               testing::WideFromNarrow(target).c_str(), kUnprivileged) != 0;
}

JobRecord CountWithJobs(const std::string& root, int jobs) {
    LineCounter counter;
    counter.SetRoot(root);
    counter.SetJobs(jobs);
    return testing::RunJob(counter, 1);
}

enum class Names { HardLinkBeside, SymbolicLinkToSibling, HardLinksInTwoFolders };

class TwoNames : public ::testing::TestWithParam<Names> {};

TEST_P(TwoNames, AnyNumberOfThreadsCountsEveryNameAsOneThreadDoes) {
    TempTree tree;
    const std::string text = BigText();
    for (int pair = 0; pair < 4; ++pair) {
        const std::string n = std::to_string(pair);
        switch (GetParam()) {
            case Names::HardLinkBeside:
                ASSERT_TRUE(
                    HardLink(tree.Path("f" + n + "b.cpp"), tree.File("f" + n + "a.cpp", text)));
                break;
            case Names::SymbolicLinkToSibling:
                if (!SymbolicLink(tree.Path("f" + n + "b.cpp"),
                                  tree.File("f" + n + "a.cpp", text))) {
                    GTEST_SKIP() << "symbolic links cannot be made here";
                }
                break;
            case Names::HardLinksInTwoFolders:
                tree.Dir("two");
                ASSERT_TRUE(HardLink(tree.Path("two\\f" + n + ".cpp"),
                                     tree.File("one\\f" + n + ".cpp", text)));
                break;
        }
    }
    const JobRecord one = CountWithJobs(tree.Root() + "\\*.*", 1);
    ASSERT_TRUE(one.complete);
    EXPECT_TRUE(one.messages.empty());
    // Wine reads its own symbolic links as empty files; hard links are the file itself.
    if (GetParam() != Names::SymbolicLinkToSibling) EXPECT_EQ(one.total, 8 * 60000);
    for (const int jobs : {2, 4}) {
        for (int run = 0; run < 3; ++run) {
            const JobRecord many = CountWithJobs(tree.Root() + "\\*.*", jobs);
            EXPECT_EQ(many.events, one.events) << jobs << " jobs, run " << run;
            EXPECT_EQ(many.total, one.total) << jobs << " jobs, run " << run;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Links, TwoNames,
                         ::testing::Values(Names::HardLinkBeside, Names::SymbolicLinkToSibling,
                                           Names::HardLinksInTwoFolders),
                         [](const ::testing::TestParamInfo<Names>& info) {
                             switch (info.param) {
                                 case Names::HardLinkBeside:
                                     return "HardLinkBeside";
                                 case Names::SymbolicLinkToSibling:
                                     return "SymbolicLinkToSibling";
                                 case Names::HardLinksInTwoFolders:
                                     return "HardLinksInTwoFolders";
                             }
                             return "";
                         });

TEST(TwoNames, AFileAnotherProgramHoldsIsStillASharingViolation) {
    TempTree tree;
    tree.File("a.cpp", "1\n");
    const std::string held = tree.File("held.cpp", "1\n2\n");
    tree.File("z.cpp", "1\n2\n3\n");
    const HANDLE holder = CreateFileW(testing::WideFromNarrow(held).c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    for (const int jobs : {1, 2, 4}) {
        const JobRecord job = CountWithJobs(tree.Root() + "\\*.*", jobs);
        EXPECT_TRUE(job.complete) << jobs;
        EXPECT_EQ(job.total, 4) << jobs;
        EXPECT_EQ(job.messages,
                  (std::vector<std::string>{"Encountered a sharing violation while accessing " +
                                            held + "."}))
            << jobs;
    }
    CloseHandle(holder);
}

}  // namespace
}  // namespace mirrel
