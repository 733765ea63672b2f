/*
 * Exercises LineCounter jobs on temporary trees, either through RunJob with a root and a project
 * type or on a counter set up by hand, and through receivers derived from ProgressTextReceiver
 * that record or stop the job. Each report pairs a path with the total counted before that file,
 * and a finished job ends with a "Complete!" report carrying the whole total. The expected reports
 * come from WalkOrder and ExpectedReports, so the walk is checked against listing order, depth
 * first. Failures are forced by swapping entries of platform::ActiveSystemCalls, which are put
 * back to RealSystemCalls afterwards, and working-directory changes are undone before any check.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/walk/LineCounter.h"
#include "engine/progress/ProgressTexts.h"
#include "platform/SystemCalls.h"
#include "tests/support/RecordingReceiver.h"
#include "tests/support/TestTree.h"
#include "tests/support/WalkOrder.h"

namespace mirrel {
namespace {

using testing::ListingOrder;
using testing::RecordingReceiver;
using testing::Report;
using testing::TempTree;

using JobResult = testing::JobRecord;
using testing::RunJob;

TEST(LineCounterWalk, ReportsTheSampleTreeDepthFirstInListingOrder) {
    TempTree tree;
    const std::map<std::string, int> lines = {
        {tree.File("a.cpp", "1\n2\n"), 2},
        {tree.File("b.h", "1\n2\n3\n"), 3},
        {tree.File("A/x.cpp", "1\n"), 1},
        {tree.File("B/y.cpp", "1\n2\n3\n4\n"), 4},
        {tree.File("B/C/z.h", "1\n2\n3\n4\n5\n"), 5},
    };
    // The .txt file is in the tree, but the WalkOrder filter below leaves it out of the expected
    // order, so type 1 must not count it.
    tree.File("B/C/ignored.txt", "1\n");

    const std::vector<std::string> order = testing::WalkOrder(
        tree.Root(), [](const std::string& name) { return !name.ends_with(".txt"); });
    ASSERT_EQ(order.size(), lines.size());
    const std::vector<Report> expected = testing::ExpectedReports(order, lines);
    // The five files hold 2 + 3 + 1 + 4 + 5 = 15 lines, so the completion report must carry 15
    // before the job's own reports are compared.
    ASSERT_EQ(expected.back(), (Report{"Complete!", 15}));

    const JobResult job = RunJob(tree.Root() + "/*", 1);
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.reports, expected);
    EXPECT_EQ(job.total, 15);
}

TEST(LineCounterWalk, BareDirectoryRootWalksLikeItsPattern) {
    TempTree tree;
    tree.File("a.cpp", "1\n");
    tree.File("sub/b.h", "1\n2\n");
    const JobResult pattern = RunJob(tree.Root() + "/*", 1);
    const JobResult bare = RunJob(tree.Root(), 1);
    const JobResult trailingSlash = RunJob(tree.Root() + "/", 1);
    EXPECT_TRUE(bare.complete);
    EXPECT_EQ(bare.reports, pattern.reports);
    EXPECT_EQ(trailingSlash.reports, pattern.reports);
    EXPECT_EQ(pattern.reports.back(), (Report{"Complete!", 3}));
}

TEST(LineCounterWalk, RootNamingOneFile) {
    TempTree tree;
    const std::string admitted = tree.File("one.cpp", "a\nb\nc\n");
    const std::string other = tree.File("one.txt", "a\n");
    // A root that names an admitted file reports that file with total 0, then completes with its 3
    // lines; a file the type does not admit leaves only a completion with 0.
    EXPECT_EQ(RunJob(admitted, 1).reports, (std::vector<Report>{{admitted, 0}, {"Complete!", 3}}));
    EXPECT_EQ(RunJob(other, 1).reports, (std::vector<Report>{{"Complete!", 0}}));
}

TEST(LineCounterWalk, RelativeRootsAreReportedInAbsoluteForm) {
    TempTree tree;
    const std::string file = tree.File("d/x.cs", "1\n");
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(tree.Root().c_str()), 0);
    // A root with ".", "..", and a doubled slash, relative to the changed working directory, must
    // still report the file under the absolute path that tree.File returned.
    const JobResult job = RunJob("./d/../d//*", 2);
    ASSERT_EQ(chdir(cwd), 0);
    EXPECT_EQ(job.reports, (std::vector<Report>{{file, 0}, {"Complete!", 1}}));
}

TEST(LineCounterWalk, HiddenEntriesCountAndDirectoriesAreNeverCounted) {
    TempTree tree;
    tree.File(".hidden.cpp", "1\n");
    tree.File(".git/inner.h", "1\n2\n");
    tree.File("lib.h/inside.cpp", "1\n2\n3\n");  // a directory with an admitted name is walked
    tree.Dir("empty");
    const JobResult job = RunJob(tree.Root() + "/*", 1);
    EXPECT_TRUE(job.complete);
    // The three counted files hold 1 + 2 + 3 = 6 lines, and with the completion they make 4
    // reports; neither the empty directory nor the directory named lib.h gets a report.
    EXPECT_EQ(job.reports.size(), 4u);
    EXPECT_EQ(job.total, 6);
}

TEST(LineCounterWalk, FollowsLinksToDirectoriesAndCountsDanglingLinksAsMissingFiles) {
    TempTree tree;
    tree.File("real/a.cpp", "1\n2\n");
    ASSERT_EQ(symlink((tree.Root() + "/real").c_str(), tree.Path("linked").c_str()), 0);
    ASSERT_EQ(symlink("nowhere.cpp", tree.Path("dangling.cpp").c_str()), 0);
    const JobResult job = RunJob(tree.Root() + "/*", 1);
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.total, 4);  // real/a.cpp and linked/a.cpp
    // The reports are real/a.cpp, linked/a.cpp, dangling.cpp and the completion; the dangling link
    // adds 0 lines and one message.
    EXPECT_EQ(job.reports.size(), 4u);
    EXPECT_EQ(job.messages,
              std::vector<std::string>{tree.Path("dangling.cpp") + " was not found."});
}

TEST(LineCounterWalk, PassesOverFifosWithoutOpeningThem) {
    TempTree tree;
    ASSERT_EQ(mkfifo(tree.Path("pipe.cpp").c_str(), 0600), 0);
    tree.File("a.cpp", "1\n");
    // The FIFO's name is admitted, yet it must get neither a report nor a message.
    const JobResult job = RunJob(tree.Root() + "/*", 1);  // would block forever if opened
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.reports, (std::vector<Report>{{tree.Path("a.cpp"), 0}, {"Complete!", 1}}));
    EXPECT_TRUE(job.messages.empty());
}

TEST(LineCounterWalk, NamesThatAreNotUtf8AreReportedByteForByteAndCounted) {
    TempTree tree;
    const std::string name = "\xFF\xFE\x80name.cpp";
    // The directory and file names hold bytes that are not valid UTF-8, and the report must carry
    // the same bytes as the created path.
    const std::string path = tree.File("\xC3(dir/" + name, "1\n2\n");
    const JobResult job = RunJob(tree.Root() + "/*", 1);
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.reports, (std::vector<Report>{{path, 0}, {"Complete!", 2}}));
}

TEST(LineCounterWalk, UnreadableFileShowsItsMessageAndTheWalkGoesOn) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    tree.File("b.cpp", "1\n");
    const std::string missing = tree.Path("gone.cpp");
    ASSERT_EQ(symlink("/nonexistent/target", missing.c_str()), 0);
    const JobResult job = RunJob(tree.Root() + "/*", 1);
    EXPECT_TRUE(job.complete);
    // The missing file adds 0 lines, so the total is 2 + 1 = 3 over four reports: three files and
    // the completion.
    EXPECT_EQ(job.total, 3);
    EXPECT_EQ(job.reports.size(), 4u);
    ASSERT_EQ(job.messages.size(), 1u);
}

TEST(LineCounterRun, RepeatsIdenticallyAndStartsEachJobAfresh) {
    TempTree tree;
    tree.File("a/b/c.java", "1\n2\n");
    tree.File("a/d.java", "1\n");
    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    const JobResult first = RunJob(counter, 3);
    // Running the same counter twice must not carry totals or reports over from the first job;
    // type 3 counts the two .java files, 2 + 1 = 3 lines.
    const JobResult second = RunJob(counter, 3);
    EXPECT_EQ(first.reports, second.reports);
    EXPECT_EQ(second.total, 3);

    // Changing the type between jobs over the same root counts the new type's files.
    tree.File("a/e.cs", "1\n2\n3\n4\n");
    // The .cs file added after the two runs is the only one type 2 counts, so the total is its 4
    // lines.
    EXPECT_EQ(RunJob(counter, 2).total, 4);

    // An empty root is refused and the earlier one stays.
    EXPECT_FALSE(counter.SetRoot(""));
    // The refused empty root leaves the earlier root in place, so type 3 again counts 3 lines.
    EXPECT_EQ(RunJob(counter, 3).total, 3);
}

TEST(LineCounterRun, OwnExtensionsAndExcludedDirectoriesKeepTheWalkOrder) {
    TempTree tree;
    const std::map<std::string, int> lines = {
        {tree.File("main.c", "1\n"), 1},         {tree.File("util.h", "1\n2\n"), 2},
        {tree.File("src/a.c", "1\n2\n3\n"), 3},  {tree.File("src/deep/b.h", "1\n"), 1},
        {tree.File(".git/hooks/x.c", "1\n"), 1}, {tree.File("build-x/gen.c", "1\n"), 1},
        {tree.File("src/build2/y.h", "1\n"), 1},
    };
    tree.File("main.cpp", "1\n");  // not in the list
    tree.File("src/C.C", "1\n");   // the rule is exact: "C" is not "c"
    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    counter.SetExtensions({"c", "h"});
    counter.SetExcludedDirectories({".git", "build*"});
    // With the counter's own extensions set, type 0 still runs, whereas the same type fails
    // without them in TypesOutsideOneToFive.
    const JobResult job = RunJob(counter, 0);  // the type plays no part
    std::vector<std::string> order = testing::WalkOrder(tree.Root(), [](const std::string& name) {
        return name.ends_with(".c") || name.ends_with(".h");
    });
    std::erase_if(order, [](const std::string& path) {
        // The "/build" test drops any path with a component that begins with build, as the build*
        // pattern does, and the ".git" test drops the .git tree.
        return path.find("/.git/") != std::string::npos || path.find("/build") != std::string::npos;
    });
    const std::vector<Report> expected = testing::ExpectedReports(order, lines);
    EXPECT_EQ(job.reports, expected);
    // What is left is main.c 1, util.h 2, src/a.c 3 and src/deep/b.h 1, which is 7 lines.
    EXPECT_EQ(expected.back().total, 7);

    // The root is walked even when its own name matches.
    LineCounter rooted;
    rooted.SetRoot(tree.Path("build-x") + "/*");
    rooted.SetExtensions({"c"});
    rooted.SetExcludedDirectories({"build*"});
    // Only build-x/gen.c lies below the root, so its single line shows the root was walked even
    // though its name matches build*.
    EXPECT_EQ(RunJob(rooted, 0).total, 1);
}

// A window whose user quits mid-count stops the job: at the next entry, between files, or inside
// a large file, and nothing is reported after that.
TEST(LineCounterRun, StopsWhenTheReceiverAsks) {
    // Sets its stop flag once a chosen report number or pulse number is reached; StopRequested
    // hands that flag to the counter, and a file failure must never occur here.
    struct Stopper final : ProgressTextReceiver {
        void OnCountProgress(const std::string& text, std::int64_t) override {
            reports.push_back(text);
            if (static_cast<int>(reports.size()) == stopAtReport) stop = true;
        }
        void OnFileFailure(const FileFailure&) override { ADD_FAILURE(); }
        void OnStillCounting() override {
            if (++pulses == stopAtPulse) stop = true;
        }
        bool StopRequested() override { return stop; }
        std::vector<std::string> reports;
        int stopAtReport = -1, stopAtPulse = -1, pulses = 0;
        bool stop = false;
    };
    TempTree tree;
    for (int i = 0; i < 5; ++i) tree.File("f" + std::to_string(i) + ".cpp", "1\n");
    tree.File("sub/big.cpp", std::string(4 << 20, '\n'));
    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    counter.SetProjectType(1);
    // With one job, the pulse numbers below are fixed, which the pulse at which the second case
    // stops depends on.
    counter.SetJobs(1);  // one pulse per entry and per block read (workers: FaultInjectionTest)

    Stopper atSecondReport;
    atSecondReport.stopAtReport = 2;
    EXPECT_FALSE(counter.Run(atSecondReport));
    EXPECT_EQ(atSecondReport.reports.size(), 2u);
    EXPECT_EQ(counter.Failure().reason, JobFailure::Reason::Stopped);
    // The second file was reported before it was read, and the stop was asked for at that report,
    // so only the first file's line is in the total.
    EXPECT_EQ(counter.Total(), 1);  // the second file was never counted

    Stopper insideTheBigFile;  // 5 entries, a directory, 5 files' worth of pulses, then blocks
    insideTheBigFile.stopAtPulse = 14;
    // The same counter is reused, so this job starts again from the first file.
    EXPECT_FALSE(counter.Run(insideTheBigFile));
    EXPECT_EQ(insideTheBigFile.reports.back(), tree.Path("sub/big.cpp"));
    EXPECT_EQ(counter.Total(), 5);
    // Stopping at the 14th pulse falls after big.cpp was reported, so the last report names it,
    // the five one-line files give a total of 5, and the partly read file adds nothing; the pulse
    // count stays at 14, so no pulse came after the stop.
    EXPECT_EQ(insideTheBigFile.pulses, 14);
}

TEST(LineCounterRun, PulsesBetweenReportsForUncountedEntriesAndLargeFiles) {
    struct PulseCounter final : ProgressTextReceiver {
        void OnCountProgress(const std::string&, std::int64_t) override { ++reports; }
        void OnFileFailure(const FileFailure&) override { ADD_FAILURE(); }
        void OnStillCounting() override { ++pulses; }
        int reports = 0;
        int pulses = 0;
    };
    TempTree tree;
    for (int i = 0; i < 50; ++i) tree.File("skip" + std::to_string(i) + ".txt", "1\n");
    tree.File("big.cpp", std::string(4 << 20, '\n'));  // many read blocks
    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    counter.SetProjectType(1);
    counter.SetJobs(1);  // one pulse per entry and per block read (workers: FaultInjectionTest)
    PulseCounter receiver;
    ASSERT_TRUE(counter.Run(receiver));
    // The only reports are big.cpp and the completion; none of the 50 .txt files is reported.
    EXPECT_EQ(receiver.reports, 2);
    // At least 58 pulses: one for each of the 50 skipped entries, and at least eight more for the
    // block reads of the 4 MiB file.
    EXPECT_GE(receiver.pulses, 50 + 8);
    // The file is 4 << 20 newline bytes, so it holds 4194304 lines, each one empty.
    EXPECT_EQ(counter.Total(), 4 << 20);
}

// Each file's split into code, comment and blank lines travels with its lines: it adds up to them,
// reads the syntax of the job's type, is the same on any number of threads, and is left at zero
// unless asked for.
TEST(LineCounterRun, SplitsEachFilesLinesWhenAsked) {
    // OnFileCounted checks that each split adds up to the file's lines, or is all zero when
    // splitting is off, and stores it by file name so that runs with different thread counts
    // compare equal.
    struct SplitRecorder final : ProgressTextReceiver {
        void OnCountProgress(const std::string&, std::int64_t) override {}
        void OnFileCounted(const CountedFile& file) override {
            EXPECT_EQ(file.split.Lines(), split ? file.lines : 0) << file.path;
            splits[file.path.substr(file.path.rfind('/') + 1)] = file.split;
        }
        bool split = true;
        std::map<std::string, LineSplit> splits;
    };
    TempTree tree;
    tree.File("a.cpp", "// note\nint a; /* x */\n\n/*\n\n*/\n");
    tree.File("sub/b.h", std::string(300, 'x') + "\n  \n// \"\n");
    // The first line's "// no" sits inside a verbatim string, where "" is an escaped quote, so
    // only "// yes" may count as a comment.
    tree.File("c.cs", "var s = @\"a \"\" // no\";\n// yes\n");
    tree.File("d.asm", "mov ax, 1 ; set\n; only\n\n");
    // a.cpp's six lines, and b.h's three, must split this way; the blank line inside the block
    // comment has to go with the comment lines.
    const std::map<std::string, LineSplit> cpp{{"a.cpp", {1, 4, 1}}, {"b.h", {1, 1, 1}}};
    // Each expectation must hold for one job and for four.
    for (const int jobs : {1, 4}) {
        LineCounter counter;
        counter.SetRoot(tree.Root() + "/*");
        counter.SetJobs(jobs);
        counter.SetSplit(true);
        SplitRecorder recorder;
        counter.SetProjectType(1);
        ASSERT_TRUE(counter.Run(recorder));
        EXPECT_EQ(recorder.splits, cpp) << jobs << " jobs";
        recorder.splits.clear();
        counter.SetProjectType(2);
        ASSERT_TRUE(counter.Run(recorder));
        EXPECT_EQ(recorder.splits, (std::map<std::string, LineSplit>{{"c.cs", {1, 1, 0}}}));
        recorder.splits.clear();
        counter.SetProjectType(5);
        ASSERT_TRUE(counter.Run(recorder));
        EXPECT_EQ(recorder.splits, (std::map<std::string, LineSplit>{{"d.asm", {1, 1, 1}}}));

        // With splitting off, the recorder expects every split to be zero, which its check in
        // OnFileCounted enforces.
        counter.SetSplit(false);
        recorder.split = false;
        counter.SetProjectType(1);
        ASSERT_TRUE(counter.Run(recorder));
    }
}

TEST(LineCounterRun, TypesOutsideOneToFive) {
    TempTree tree;
    tree.File("sub/a.cpp", "1\n");
    tree.File("b.cpp", "1\n");
    const JobResult above = RunJob(tree.Root() + "/*", 6);
    EXPECT_TRUE(above.complete);
    // Type 6 completes without counting anything, while type 0 below fails before any report.
    EXPECT_EQ(above.reports, (std::vector<Report>{{"Complete!", 0}}));

    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    const JobResult below = RunJob(counter, 0);
    EXPECT_FALSE(below.complete);
    EXPECT_TRUE(below.reports.empty());
    EXPECT_EQ(below.total, 0);

    TempTree noFiles;
    noFiles.Dir("x/y");
    // A tree with only directories completes even under type 0, unlike the tree with files above.
    EXPECT_EQ(RunJob(noFiles.Root() + "/*", 0).reports, (std::vector<Report>{{"Complete!", 0}}));
}

TEST(LineCounterFailure, NoRootStored) {
    LineCounter counter;
    const JobResult job = RunJob(counter, 1);
    EXPECT_FALSE(job.complete);
    EXPECT_TRUE(job.reports.empty());
    EXPECT_EQ(job.total, 0);
}

TEST(LineCounterFailure, MissingRootFails) {
    EXPECT_FALSE(RunJob("/nonexistent-mirrel-root/*", 1).complete);
    // A missing root fails whether it is given as a pattern or as a bare file.
    EXPECT_FALSE(RunJob("/nonexistent-mirrel-root/a.cpp", 1).complete);
}

// Makes opendir refuse one directory, as access rights would for a user other than root.
class DenyListing {
public:
    // The lambda captures nothing, so the path to refuse is reached through the static string in
    // Denied; that allows only one DenyListing at a time.
    explicit DenyListing(std::string path) {
        Denied() = std::move(path);
        platform::ActiveSystemCalls().opendir = [](const char* p) -> DIR* {
            if (Denied() == p) {
                errno = EACCES;
                return nullptr;
            }
            return platform::RealSystemCalls().opendir(p);
        };
    }
    // Puts back every system call, not just opendir.
    ~DenyListing() { platform::ActiveSystemCalls() = platform::RealSystemCalls(); }

private:
    static std::string& Denied() {
        static std::string path;
        return path;
    }
};

TEST(LineCounterFailure, UnlistableSubdirectoryAfterSomeFilesStopsTheJob) {
    TempTree tree;
    const std::map<std::string, int> lines = {
        {tree.File("a.cpp", "1\n2\n"), 2},
        {tree.File("locked/b.cpp", "1\n"), 1},
        {tree.File("open/c.cpp", "1\n2\n3\n"), 3},
    };
    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    JobResult job;
    {
        DenyListing deny(tree.Path("locked"));
        job = RunJob(counter, 1);
    }
    EXPECT_FALSE(job.complete);
    ASSERT_FALSE(job.reports.empty());
    // No completion report; the total holds every file reported, the last one included.
    EXPECT_EQ(job.reports.front(), (Report{tree.Path("a.cpp"), 0}));
    // No completion report; the total holds every file reported, the last one included.
    std::int64_t reportedLines = 0;
    for (const Report& report : job.reports) {
        EXPECT_EQ(report.total, reportedLines);
        reportedLines += lines.at(report.text);
    }
    EXPECT_EQ(job.total, reportedLines);

    // Once the directory can be listed again, a new job walks the whole tree from scratch.
    const JobResult again = RunJob(counter, 1);
    EXPECT_TRUE(again.complete);
    EXPECT_EQ(again.total, 6);
    // Nothing is left pending from the failed job once the new job has finished.
    EXPECT_TRUE(counter.Pending().empty());
}

TEST(LineCounterFailure, PatternOf260CharactersCannotBeListed) {
    TempTree tree;
    // A subdirectory whose pattern "<path>/*" is exactly 259, then exactly 260 characters long.
    const std::size_t base = tree.Root().size() + 1;
    const std::string fits = std::string(259 - 2 - base, 'f');
    const std::string tooLong = std::string(260 - 2 - base, 'l');
    tree.File(fits + "/a.cpp", "1\n");
    EXPECT_TRUE(RunJob(tree.Root() + "/*", 1).complete);
    // The path goes through "x/../", so the long directory ends up directly below the root, next
    // to fits.
    tree.File("x/../" + tooLong + "/a.cpp", "1\n");
    const JobResult job = RunJob(tree.Root() + "/*", 1);
    EXPECT_FALSE(job.complete);
    // Walking the too-long directory as the root fails too, not just reaching it from above.
    EXPECT_FALSE(RunJob(tree.Path(tooLong) + "/*", 1).complete);

    // Characters, not bytes: a two-byte character counts once.
    TempTree wide;
    const std::size_t wideBase = wide.Root().size() + 1;
    std::string name;  // components of at most 100 two-byte characters, to stay below NAME_MAX
    // Every 101st character is a slash, so each component has at most 100 two-byte characters, and
    // the pattern measures 259 characters although it has far more bytes.
    for (std::size_t i = 0; i < 259 - 2 - wideBase; ++i) name += i % 101 == 100 ? "/" : "\xC3\xA9";
    wide.File(name + "/a.cpp", "1\n");
    EXPECT_TRUE(RunJob(wide.Root() + "/*", 1).complete);
}

TEST(LineCounterFailure, LinkLoopsEndInFailure) {
    TempTree selfLoop;
    selfLoop.File("a.cpp", "1\n");
    ASSERT_EQ(symlink("loop", selfLoop.Path("loop").c_str()), 0);
    EXPECT_FALSE(RunJob(selfLoop.Root() + "/*", 1).complete);

    TempTree upLoop;
    upLoop.File("a.cpp", "1\n");
    ASSERT_EQ(symlink("..", (upLoop.Dir("d") + "/up").c_str()), 0);
    const JobResult job = RunJob(upLoop.Root() + "/*", 1);
    EXPECT_FALSE(job.complete);  // descends until a pattern reaches 260 characters
    EXPECT_GT(job.reports.size(), 2u);
}

// Every way a job can stop early says where and why, in one line a user can act on.
TEST(LineCounterFailure, SaysWhichDirectoryFailedAndWhy) {
    TempTree tree;
    tree.File("a.cpp", "1\n");
    ASSERT_EQ(symlink("loop", tree.Path("loop").c_str()), 0);
    const std::string tooLong = "/" + std::string(300, 'x');
    struct Case {
        const char* name;
        std::string root;
        int type;
        JobFailure::Reason reason;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"loop of links", tree.Root() + "/*", 1, JobFailure::Reason::CannotList,
         tree.Path("loop") + " could not be listed: Too many levels of symbolic links"},
        {"missing root", "/nonexistent-mirrel-root/*", 1, JobFailure::Reason::CannotList,
         "/nonexistent-mirrel-root could not be listed: No such file or directory"},
        {"missing bare root", "/nonexistent-mirrel-root/a.cpp", 1, JobFailure::Reason::CannotList,
         "/nonexistent-mirrel-root/a.cpp could not be listed: No such file or directory"},
        {"260 characters", tooLong + "/*", 1, JobFailure::Reason::PathTooLong,
         tooLong + " could not be listed: the path has 260 characters or more"},
        {"type below 1", tree.Path("a.cpp"), 0, JobFailure::Reason::NoProjectType,
         "no project type was chosen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const JobResult job = RunJob(c.root, c.type);
        EXPECT_FALSE(job.complete);
        EXPECT_EQ(job.failure.reason, c.reason);
        // JobFailureText gives "<path> could not be listed: <reason>" for listing failures; for a
        // missing bare root, the path is the file itself.
        EXPECT_EQ(JobFailureText(job.failure), c.text);
    }
    {
        DenyListing deny(tree.Root());
        const JobResult job = RunJob(tree.Root() + "/*", 1);
        EXPECT_EQ(JobFailureText(job.failure),
                  tree.Root() + " could not be listed: Permission denied");
    }
    // The root of a newly made counter gives NoRoot, and a job that completes reports the None
    // reason.
    EXPECT_EQ(RunJob(LineCounter{}.Root(), 1).failure.reason, JobFailure::Reason::NoRoot);
    const JobResult complete = RunJob(tree.Path("a.cpp"), 1);
    EXPECT_TRUE(complete.complete);
    EXPECT_EQ(complete.failure.reason, JobFailure::Reason::None);
}

// Restores the working directory that a test leaves.
class WorkingDirectory {
public:
    // getcwd with a null buffer allocates the string, which is why the destructor frees it;
    // copying is deleted so that only one object returns to the directory and frees the string.
    WorkingDirectory() { m_saved = getcwd(nullptr, 0); }
    ~WorkingDirectory() {
        if (m_saved != nullptr && chdir(m_saved) != 0)
            ADD_FAILURE() << "cannot return to " << m_saved;
        std::free(m_saved);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    char* m_saved = nullptr;
};

TEST(LineCounterFailure, RelativeRootInARemovedWorkingDirectoryFailsInsteadOfWalkingTheRoot) {
    TempTree tree;
    const std::string gone = tree.Dir("gone");
    WorkingDirectory keep;
    ASSERT_EQ(chdir(gone.c_str()), 0);
    ASSERT_EQ(rmdir(gone.c_str()), 0);
    for (const std::string root : {"src/*", "./*", "a.cpp"}) {
        SCOPED_TRACE(root);
        const JobResult job = RunJob(root, 1);
        EXPECT_FALSE(job.complete);
        EXPECT_TRUE(job.reports.empty());
        EXPECT_EQ(job.failure.reason, JobFailure::Reason::NoCurrentDirectory);
    }
}

}  // namespace
}  // namespace mirrel
