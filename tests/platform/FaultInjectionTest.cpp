// The system misbehaving on purpose: the calls in platform::ActiveSystemCalls() are replaced so
// that reads come back short or interrupted, files and directories vanish mid-walk, and listings
// break.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/lines/CountFileLines.h"
#include "engine/progress/ProgressTexts.h"
#include "engine/walk/LineCounter.h"
#include "platform/SystemCalls.h"
#include "tests/support/AwkwardText.h"
#include "tests/support/LiteralLineModel.h"
#include "tests/support/RecordingReceiver.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using platform::ActiveSystemCalls;
using platform::RealSystemCalls;
using testing::CountFile;
using testing::ListingOrder;
using testing::RecordingReceiver;
using testing::Report;
using testing::TempTree;

// What the fake calls act on. The fakes are plain functions, so their state lives here; what the
// read and open fakes touch is atomic, since workers call them while the job's thread walks.
struct Faults {
    std::string victimPath;         // the file or directory a fault concerns
    std::string victimName;         // the listing entry a fault is triggered by
    std::atomic<int> victimFd{-1};  // the descriptor open() gave for victimPath
    int openErrno = 0;              // open(victimPath) fails with this
    std::atomic<int> readCalls{0};
    std::atomic<int> openCalls{0};
    std::atomic<int> openFiles{0};  // open minus close
    int entriesBeforeFailure = -1;  // readdir fails with EIO after this many entries
    int openListings = 0;           // opendir minus closedir (the job's thread alone lists)
    bool noAtimeRefused = false;
    bool readThrows = false;  // a read of victimFd throws std::bad_alloc
    bool unknownTypes = false;
    std::thread::id jobThread;
    void (*afterFirstRead)() = nullptr;
    void (*replace)() = nullptr;  // what takes a listed file's place
    std::mutex callersLock;
    std::vector<pid_t> callers;  // the threads besides the process's first that called a fake
};

std::unique_ptr<Faults>& FaultsInForce() {
    static std::unique_ptr<Faults> faults = std::make_unique<Faults>();
    return faults;
}
Faults& F() { return *FaultsInForce(); }

// Notes the calling thread among F().callers, unless it is the process's first (the job's).
void NoteCaller() {
    const auto self = static_cast<pid_t>(syscall(SYS_gettid));
    if (self == getpid()) return;
    std::lock_guard lock(F().callersLock);
    if (std::find(F().callers.begin(), F().callers.end(), self) == F().callers.end())
        F().callers.push_back(self);
}

// Waits until every thread in F().callers has ended; false when one still runs after `most`. The
// system forgets a thread a moment after its join returns, so this waits for that moment.
bool CallersEnded(std::chrono::milliseconds most) {
    const auto until = std::chrono::steady_clock::now() + most;
    std::lock_guard lock(F().callersLock);
    for (const pid_t thread : F().callers) {
        const std::string task = "/proc/self/task/" + std::to_string(thread);
        while (access(task.c_str(), F_OK) == 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return true;
}

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override { FaultsInForce() = std::make_unique<Faults>(); }
    void TearDown() override { ActiveSystemCalls() = RealSystemCalls(); }

    // Opens go through, remembering the descriptor of the victim file.
    static void WatchOpens() {
        ActiveSystemCalls().open = [](const char* path, int flags) {
            const int fd = RealSystemCalls().open(path, flags);
            if (F().victimPath == path) F().victimFd = fd;
            return fd;
        };
    }

    // Listings go through, counted in F().openListings.
    static void CountOpenListings() {
        ActiveSystemCalls().opendir = [](const char* path) {
            DIR* dir = RealSystemCalls().opendir(path);
            F().openListings += dir != nullptr;
            return dir;
        };
        ActiveSystemCalls().closedir = [](DIR* dir) {
            --F().openListings;
            return RealSystemCalls().closedir(dir);
        };
    }

    using Job = testing::JobRecord;
    static Job RunJob(const std::string& root, int type = 1) { return testing::RunJob(root, type); }
};

// The cases that run a whole job, with the walk's thread alone and with workers.
class FaultInjectionJobs : public FaultInjection, public ::testing::WithParamInterface<int> {
protected:
    Job RunJob(const std::string& root, int type = 1) const {
        LineCounter counter;
        counter.SetRoot(root);
        counter.SetJobs(GetParam());
        return testing::RunJob(counter, type);
    }
};

INSTANTIATE_TEST_SUITE_P(Threads, FaultInjectionJobs, ::testing::Values(1, 2, 8),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "_jobs";
                         });

bool HasCompletion(const std::vector<Report>& reports) {
    return std::any_of(reports.begin(), reports.end(),
                       [](const Report& r) { return r.text == "Complete!"; });
}

TEST_F(FaultInjection, ShortReadsAndInterruptedReadsLeaveTheCountUnchanged) {
    TempTree tree;
    const std::string text = testing::AwkwardText(300 * 1024);
    const std::string file = tree.File("a.cpp", text);
    const std::int64_t expected = testing::LiteralCountLines(text);
    ASSERT_GT(expected, 2000);

    ActiveSystemCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
        const int call = F().readCalls++;
        if (call % 3 == 1) {
            errno = EINTR;
            return -1;
        }
        // 1 to 13 bytes, now and then a larger gulp, never the whole request.
        const std::size_t most = call % 97 == 0 ? 5000 : 1 + call % 13;
        return RealSystemCalls().read(fd, buffer, std::min(size, most));
    };
    const testing::FileCount count = CountFile(file);
    EXPECT_EQ(count.lines, expected);
    EXPECT_TRUE(count.messages.empty());
    EXPECT_GT(F().readCalls, 5000);
}

TEST_P(FaultInjectionJobs, ReadErrorInTheMiddleOfAFileCountsThatFileZeroAndTheWalkGoesOn) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    F().victimPath = tree.File("bad.cpp", std::string(400 * 1024, '\n'));
    tree.File("c.cpp", "1\n2\n3\n");
    WatchOpens();
    ActiveSystemCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
        if (fd == F().victimFd && F().readCalls++ > 0) {  // the first block arrives, then EIO
            F().victimFd = -1;  // the next file may get the same descriptor
            errno = EIO;
            return -1;
        }
        return RealSystemCalls().read(fd, buffer, size);
    };
    const Job job = RunJob(tree.Root() + "/*");
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.total, 5);  // the lines read from bad.cpp before the error are dropped
    EXPECT_EQ(job.reports.size(), 4u);
    EXPECT_EQ(job.messages, std::vector<std::string>{"An unknown error occurred while accessing " +
                                                     F().victimPath + "."});
}

TEST_P(FaultInjectionJobs, FileThatVanishesBetweenListingAndOpeningIsNotFound) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    F().victimName = "gone.cpp";
    F().victimPath = tree.File("gone.cpp", "1\n2\n3\n");
    tree.File("c.cpp", "1\n");
    ActiveSystemCalls().readdir = [](DIR* dir) {
        dirent* entry = RealSystemCalls().readdir(dir);
        if (entry != nullptr && F().victimName == entry->d_name) unlink(F().victimPath.c_str());
        return entry;
    };
    const Job job = RunJob(tree.Root() + "/*");
    EXPECT_TRUE(job.complete);
    EXPECT_EQ(job.total, 3);
    EXPECT_EQ(job.reports.size(), 4u);  // its report was sent before it was opened
    EXPECT_EQ(job.messages, std::vector<std::string>{F().victimPath + " was not found."});
}

void ReplaceWithDirectory() { mkdir(F().victimPath.c_str(), 0700); }
void ReplaceWithFifo() { mkfifo(F().victimPath.c_str(), 0600); }

TEST_P(FaultInjectionJobs, FileReplacedBetweenListingAndOpeningNeitherHangsNorCounts) {
    // Should opening ever block, the alarm interrupts it and the test fails instead of hanging.
    struct sigaction wake {};
    wake.sa_handler = [](int) {};
    struct sigaction saved {};
    ASSERT_EQ(sigaction(SIGALRM, &wake, &saved), 0);
    const struct {
        void (*replace)();
        bool readError;
    } cases[] = {
        {ReplaceWithDirectory, true},  // opens, then read() fails with EISDIR
        {ReplaceWithFifo, false},      // a FIFO without a writer reads as empty
    };
    for (const auto& c : cases) {
        TempTree tree;
        tree.File("a.cpp", "1\n2\n");
        F().victimName = "swapped.cpp";
        F().victimPath = tree.File("swapped.cpp", "1\n2\n3\n");
        F().replace = c.replace;
        ActiveSystemCalls().readdir = [](DIR* dir) {
            dirent* entry = RealSystemCalls().readdir(dir);
            if (entry != nullptr && F().victimName == entry->d_name) {
                unlink(F().victimPath.c_str());
                F().replace();
            }
            return entry;
        };
        alarm(5);
        const Job job = RunJob(tree.Root() + "/*");
        alarm(0);
        EXPECT_TRUE(job.complete);
        EXPECT_EQ(job.total, 2);
        std::vector<std::string> expected;
        if (c.readError) {
            expected.push_back("An unknown error occurred while accessing " + F().victimPath + ".");
        }
        EXPECT_EQ(job.messages, expected);
    }
    sigaction(SIGALRM, &saved, nullptr);
}

TEST_P(FaultInjectionJobs, DirectoryThatVanishesAfterItWasQueuedFailsTheJob) {
    TempTree tree;
    tree.File("a.cpp", "1\n");
    tree.File("keep/k.cpp", "1\n2\n");
    tree.File("gone/g.cpp", "1\n2\n3\n4\n");
    const std::vector<std::string> order = ListingOrder(tree.Root());
    const bool goneQueuedLast = std::find(order.begin(), order.end(), "gone") >
                                std::find(order.begin(), order.end(), "keep");
    F().victimName = "gone";
    F().victimPath = tree.Path("gone");
    ActiveSystemCalls().readdir = [](DIR* dir) {
        dirent* entry = RealSystemCalls().readdir(dir);
        if (entry != nullptr && F().victimName == entry->d_name) {
            unlink((F().victimPath + "/g.cpp").c_str());
            rmdir(F().victimPath.c_str());
        }
        return entry;
    };
    const Job job = RunJob(tree.Root() + "/*");
    EXPECT_FALSE(job.complete);
    EXPECT_FALSE(HasCompletion(job.reports));
    EXPECT_TRUE(job.messages.empty());
    // The last queued directory is listed first; whatever was walked before the failure stands.
    if (goneQueuedLast) {
        EXPECT_EQ(job.reports, (std::vector<Report>{{tree.Path("a.cpp"), 0}}));
        EXPECT_EQ(job.total, 1);
        EXPECT_EQ(job.pending, std::vector<std::string>{tree.Path("keep") + "/*"});
    } else {
        EXPECT_EQ(job.reports,
                  (std::vector<Report>{{tree.Path("a.cpp"), 0}, {tree.Path("keep/k.cpp"), 1}}));
        EXPECT_EQ(job.total, 3);
        EXPECT_TRUE(job.pending.empty());
    }
}

TEST_P(FaultInjectionJobs, TooManyOpenFilesAtOpenIsReportedAndTheWalkGoesOn) {
    for (const int error : {EMFILE, ENFILE}) {
        TempTree tree;
        tree.File("a.cpp", "1\n2\n");
        F().victimPath = tree.File("b.cpp", "1\n2\n3\n");
        F().openErrno = error;
        ActiveSystemCalls().open = [](const char* path, int flags) {
            if (F().victimPath == path) {
                errno = F().openErrno;
                return -1;
            }
            return RealSystemCalls().open(path, flags);
        };
        const Job job = RunJob(tree.Root() + "/*");
        EXPECT_TRUE(job.complete);
        EXPECT_EQ(job.total, 2);
        EXPECT_EQ(job.messages, std::vector<std::string>{"Could not open " + F().victimPath +
                                                         " because there are too many open files."})
            << "errno " << error;
    }
}

TEST_F(FaultInjection, FileOfAnotherOwnerIsOpenedWithoutTheAccessTimeFlag) {
    TempTree tree;
    const std::string file = tree.File("a.cpp", "1\n2\n");
    // Linux refuses O_NOATIME on a file the caller does not own, with EPERM.
    ActiveSystemCalls().open = [](const char* path, int flags) {
        if ((flags & O_NOATIME) != 0) {
            F().noAtimeRefused = true;
            errno = EPERM;
            return -1;
        }
        return RealSystemCalls().open(path, flags);
    };
    const testing::FileCount count = CountFile(file);
    EXPECT_EQ(count.lines, 2);
    EXPECT_TRUE(F().noAtimeRefused);
    EXPECT_TRUE(count.messages.empty());
}

// Another program's write lease makes a non-blocking open fail at once (EWOULDBLOCK) until the
// lease is given up. A plain open would wait and read the file, so the count must wait for it too.
TEST_F(FaultInjection, FileUnderAWriteLeaseIsCountedOnceTheLeaseIsGivenUp) {
    TempTree tree;
    const std::string file = tree.File("leased.cpp", "1\n2\n3\n");
    ActiveSystemCalls().open = [](const char* path, int flags) {
        if (F().openCalls++ < 3) {  // the first opens meet the lease
            errno = EWOULDBLOCK;
            return -1;
        }
        EXPECT_NE(flags & O_NONBLOCK, 0) << "a FIFO swapped in must still never block the walk";
        return RealSystemCalls().open(path, flags);
    };
    const testing::FileCount count = CountFile(file);
    EXPECT_EQ(count.lines, 3);
    EXPECT_TRUE(count.messages.empty());
    EXPECT_EQ(F().openCalls, 4);
}

// The file changes after its first block has been read, as when an editor saves it mid-count.
void ResizeWhileRead(void (*change)()) {
    F().afterFirstRead = change;
    ActiveSystemCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
        const ssize_t got = RealSystemCalls().read(fd, buffer, std::min<size_t>(size, 4096));
        if (fd == F().victimFd && F().readCalls++ == 0) F().afterFirstRead();
        return got;
    };
}

std::string NumberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + " of a growing file\n";
    return text;
}

void Grow() {
    std::FILE* file = std::fopen(F().victimPath.c_str(), "ab");
    std::fputs(NumberedLines(3000).c_str(), file);
    std::fclose(file);
}
void ShrinkMidLine() { truncate(F().victimPath.c_str(), 1000); }
void Empty() { truncate(F().victimPath.c_str(), 0); }

TEST_F(FaultInjection, FileThatGrowsOrShrinksWhileReadCountsBetweenItsTwoStates) {
    const struct {
        const char* what;
        void (*apply)();
    } changes[] = {{"grows", Grow}, {"shrinks mid-line", ShrinkMidLine}, {"is emptied", Empty}};
    for (const auto& change : changes) {
        TempTree tree;
        FaultsInForce() = std::make_unique<Faults>();
        F().victimPath = tree.File("a.cpp", NumberedLines(1000));
        WatchOpens();
        ResizeWhileRead(change.apply);
        const testing::FileCount count = CountFile(F().victimPath);
        const std::int64_t lines = count.lines;
        ActiveSystemCalls() = RealSystemCalls();

        ASSERT_GT(F().readCalls, 0) << change.what;
        const std::int64_t after = CountFile(F().victimPath).lines;
        EXPECT_NE(after, 1000) << change.what;
        EXPECT_GE(lines, std::min<std::int64_t>(1000, after)) << change.what;
        EXPECT_LE(lines, std::max<std::int64_t>(1000, after)) << change.what;
        EXPECT_TRUE(count.messages.empty()) << change.what;
    }
}

TEST_P(FaultInjectionJobs, ReaddirFailingMidListingFailsTheJobAndClosesTheListing) {
    TempTree tree;
    for (const char* name : {"a.cpp", "b.cpp", "c.cpp", "d.cpp", "e.cpp"}) tree.File(name, "1\n");
    F().entriesBeforeFailure = 2;
    CountOpenListings();
    ActiveSystemCalls().readdir = [](DIR* dir) -> dirent* {
        dirent* entry = RealSystemCalls().readdir(dir);
        const std::string name = entry != nullptr ? entry->d_name : "";
        if (entry != nullptr && name != "." && name != ".." && F().entriesBeforeFailure-- == 0) {
            errno = EIO;
            return nullptr;
        }
        return entry;
    };
    const Job job = RunJob(tree.Root() + "/*");
    // Entries after the error were never seen: the job must not claim to be complete.
    EXPECT_FALSE(job.complete);
    EXPECT_FALSE(HasCompletion(job.reports));
    EXPECT_EQ(job.reports.size(), 2u);
    EXPECT_EQ(job.total, 2);
    EXPECT_EQ(F().openListings, 0);
    EXPECT_TRUE(job.messages.empty());
}

// Running out of memory is not caught by the engine: it leaves Run, and the listing and the file
// that were open on the way are closed. Thrown here from a report and from inside a read.
class ThrowingReceiver final : public ProgressTextReceiver {
public:
    void OnCountProgress(const std::string&, std::int64_t) override {
        if (++m_reports == 2) throw std::bad_alloc();
    }
    void OnFileFailure(const FileFailure&) override {}

private:
    int m_reports = 0;
};

TEST_P(FaultInjectionJobs, OutOfMemoryLeavesTheJobWithNothingLeftOpen) {
    TempTree tree;
    for (const char* name : {"a.cpp", "b.cpp", "c.cpp", "sub/d.cpp"}) tree.File(name, "1\n");
    CountOpenListings();
    ActiveSystemCalls().open = [](const char* path, int flags) {
        const int fd = RealSystemCalls().open(path, flags);
        F().openFiles += fd >= 0;
        return fd;
    };
    ActiveSystemCalls().close = [](int fd) {
        --F().openFiles;
        return RealSystemCalls().close(fd);
    };

    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    counter.SetProjectType(1);
    counter.SetJobs(GetParam());
    ThrowingReceiver throwing;
    EXPECT_THROW(counter.Run(throwing), std::bad_alloc);
    EXPECT_EQ(F().openListings, 0);

    ActiveSystemCalls().read = [](int, void*, size_t) -> ssize_t { throw std::bad_alloc(); };
    RecordingReceiver receiver;
    EXPECT_THROW(counter.Run(receiver), std::bad_alloc);
    EXPECT_FALSE(HasCompletion(receiver.reports));
    EXPECT_EQ(F().openListings, 0);
    EXPECT_EQ(F().openFiles, 0);
}

// A worker may meet the limit of open files, or run out of memory, where the walk alone would not
// (the workers hold more files open and more memory), or find the file busy where another of its
// own reads holds it (a sharing violation): the file is then counted again on the job's thread and
// counts as if nothing happened, and so does every file after it.
TEST_P(FaultInjectionJobs, LimitsMetOnAWorkerOnlyAreTriedAgainOnTheJobsThread) {
    struct Case {
        const char* name;
        int openErrno;    // the victim's open on a worker fails with this
        bool readThrows;  // or its first read on a worker throws std::bad_alloc
    };
    for (const Case& c : {Case{"EMFILE", EMFILE, false}, Case{"ENFILE", ENFILE, false},
                          Case{"EBUSY", EBUSY, false}, Case{"no memory", 0, true}}) {
        FaultsInForce() = std::make_unique<Faults>();
        TempTree tree;
        tree.File("a.cpp", "1\n2\n");
        F().victimPath = tree.File("b.cpp", "1\n2\n3\n");
        for (int i = 0; i < 40; ++i) tree.File("sub/c" + std::to_string(i) + ".cpp", "1\n");
        F().jobThread = std::this_thread::get_id();
        F().openErrno = c.openErrno;
        F().readThrows = c.readThrows;
        ActiveSystemCalls().open = [](const char* path, int flags) {
            const bool worker = std::this_thread::get_id() != F().jobThread;
            if (F().victimPath == path && worker && F().openErrno != 0) {
                ++F().openCalls;  // counts the faults
                errno = F().openErrno;
                return -1;
            }
            const int fd = RealSystemCalls().open(path, flags);
            if (F().victimPath == path && worker) F().victimFd = fd;
            return fd;
        };
        ActiveSystemCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
            if (fd == F().victimFd && F().readThrows) {
                ++F().readCalls;    // counts the faults
                F().victimFd = -1;  // the next file may get the same descriptor
                throw std::bad_alloc();
            }
            return RealSystemCalls().read(fd, buffer, size);
        };
        const Job job = RunJob(tree.Root() + "/*");
        EXPECT_TRUE(job.complete) << c.name;
        EXPECT_EQ(job.total, 2 + 3 + 40) << c.name;
        EXPECT_EQ(job.reports.size(), 1 + 2 + 40u) << c.name;
        EXPECT_TRUE(job.messages.empty()) << c.name;
        EXPECT_EQ(F().openCalls + F().readCalls, GetParam() > 1 ? 1 : 0) << c.name;
    }
}

// The window's user quits once the job has pulsed three times since the victim's report; a stop
// is no failure of the file's.
struct QuitWhileTheVictimIsCounted final : ProgressTextReceiver {
    void OnCountProgress(const std::string& text, std::int64_t) override {
        victimReported = text == F().victimPath;
    }
    void OnFileFailure(const FileFailure&) override { ADD_FAILURE() << "a stop is no failure"; }
    void OnStillCounting() override { pulsesAfter += victimReported; }
    bool StopRequested() override { return pulsesAfter >= 3; }
    bool victimReported = false;
    int pulsesAfter = 0;
};

// The window's Quit while a file is being read: the job ends soon even if the file never does,
// OnStillCounting keeps coming while the job waits for it, and no thread is left reading.
TEST_P(FaultInjectionJobs, StoppingWhileAnEndlessFileIsReadEndsTheJob) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    F().victimPath = tree.File("sub/endless.cpp", "");  // after a.cpp
    WatchOpens();
    ActiveSystemCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
        if (fd != F().victimFd) return RealSystemCalls().read(fd, buffer, size);
        NoteCaller();
        ++F().readCalls;
        std::memset(buffer, '\n', size);  // a file that never ends
        return static_cast<ssize_t>(size);
    };
    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    counter.SetProjectType(1);
    counter.SetJobs(GetParam());
    QuitWhileTheVictimIsCounted quitter;
    EXPECT_FALSE(counter.Run(quitter));
    EXPECT_EQ(counter.Failure().reason, JobFailure::Reason::Stopped);
    EXPECT_TRUE(quitter.victimReported);
    EXPECT_EQ(counter.Total(), 2);
    // Nobody reads on after Run has returned: every thread that read the file has ended.
    const int reads = F().readCalls;
    EXPECT_TRUE(CallersEnded(std::chrono::seconds(10)));
    EXPECT_EQ(F().readCalls, reads);
}

// Quit while an open waits for another program's lease to be given up (which may take the
// kernel's lease-break time, 45 s here): the job ends at once, pulsing meanwhile.
TEST_P(FaultInjectionJobs, StoppingWhileAnOpenWaitsForALeaseEndsTheJob) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    F().victimPath = tree.File("sub/leased.cpp", "1\n");
    ActiveSystemCalls().open = [](const char* path, int flags) {
        if (F().victimPath != path) return RealSystemCalls().open(path, flags);
        NoteCaller();
        ++F().openCalls;
        errno = EWOULDBLOCK;  // a lease that is never given up
        return -1;
    };
    LineCounter counter;
    counter.SetRoot(tree.Root() + "/*");
    counter.SetProjectType(1);
    counter.SetJobs(GetParam());
    QuitWhileTheVictimIsCounted quitter;
    EXPECT_FALSE(counter.Run(quitter));
    EXPECT_EQ(counter.Failure().reason, JobFailure::Reason::Stopped);
    EXPECT_GE(quitter.pulsesAfter, 3);
    EXPECT_EQ(counter.Total(), 2);
    // Nobody waits on after Run has returned: every thread that opened the file has ended.
    const int opens = F().openCalls;
    EXPECT_TRUE(CallersEnded(std::chrono::seconds(10)));
    EXPECT_EQ(F().openCalls, opens);
}

TEST_P(FaultInjectionJobs, FileSystemsWithoutEntryTypesWalkTheSame) {
    TempTree tree;
    tree.File("a.cpp", "1\n");
    tree.File("sub/b.h", "1\n2\n");
    tree.File("sub/deeper/c.cpp", "1\n2\n3\n");
    tree.File("notes.txt", "x\n");
    ASSERT_EQ(symlink("sub", tree.Path("link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", tree.Path("dangling.h").c_str()), 0);
    ASSERT_EQ(mkfifo(tree.Path("pipe.cpp").c_str(), 0600), 0);
    const Job real = RunJob(tree.Root() + "/*");

    ActiveSystemCalls().readdir = [](DIR* dir) {
        dirent* entry = RealSystemCalls().readdir(dir);
        if (entry != nullptr) entry->d_type = DT_UNKNOWN;
        return entry;
    };
    const Job unknown = RunJob(tree.Root() + "/*");
    EXPECT_TRUE(unknown.complete);
    EXPECT_EQ(unknown.reports, real.reports);
    EXPECT_EQ(unknown.total, 1 + 2 * 2 + 3 * 2);
    EXPECT_EQ(unknown.messages, real.messages);
}

}  // namespace
}  // namespace mirrel
