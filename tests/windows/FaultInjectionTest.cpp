// The system misbehaving on purpose: the Win32 calls in platform::ActiveSystemCalls() are replaced
// so that reads come back short or fail, files vanish mid-walk, listings break off, and names
// arrive that no file system here can hold (a lone surrogate).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "WindowsTree.h"
#include "engine/lines/CountFileLines.h"
#include "engine/walk/LineCounter.h"
#include "platform/SystemCalls.h"
#include "platform/SystemErrorText.h"
#include "tests/support/AwkwardText.h"
#include "tests/support/LiteralLineModel.h"

namespace mirrel {
namespace {

using platform::ActiveSystemCalls;
using platform::RealSystemCalls;
using testing::CountFile;
using testing::JobRecord;
using testing::RecordingReceiver;
using testing::Report;
using testing::RunJob;
using testing::TempTree;
using testing::WideFromNarrow;

// What the fakes act on; they are plain functions, so their state lives here.
struct Faults {
    // Compared against a file name, a listing pattern's tail or a whole wide path, depending on
    // the test; left empty it matches nothing, because EndsWith rejects an empty tail.
    std::wstring victimName;  // the listing entry or file name a fault is triggered by
    std::wstring victimPath;
    // Lets a test check that the exact wide units listed reached the open call unchanged.
    std::wstring openedAs;  // the wide path createFile was given for the victim
    // Set by WatchOpens when the victim is opened, and reset by the failing read so a reused
    // handle value does not fail another file.
    HANDLE victimHandle = INVALID_HANDLE_VALUE;
    DWORD error = 0;
    int readCalls = 0;
    // Raised by each successful findFirstFileEx and lowered by each findClose; zero after a job
    // means every listing opened was closed.
    int openListings = 0;
    // Counted down by each findNextFile; starting at -1 it only moves further below zero, so
    // listings never break off unless a test sets it.
    int entriesBeforeFailure = -1;
    int victimListings = 0;  // attempts to list the victim
};

// A function-local static, so the captureless fakes, which cannot hold state of their own, can
// still reach it; SetUp resets it for each test.
Faults& F() {
    static Faults faults;
    return faults;
}

// Matches only a non-empty tail no longer than the text, comparing the last tail.size() units; for
// example "C:\\t\\refused.cpp" ends with "refused.cpp".
bool EndsWith(const wchar_t* text, const std::wstring& tail) {
    const std::wstring whole = text;
    return !tail.empty() && whole.size() >= tail.size() &&
           whole.compare(whole.size() - tail.size(), tail.size(), tail) == 0;
}

class WindowsFaultInjection : public ::testing::Test {
protected:
    // Clears counters and targets left by the previous test.
    void SetUp() override { F() = Faults{}; }
    // Puts the real Win32 calls back, so fakes set by one test never leak into the next.
    void TearDown() override { ActiveSystemCalls() = RealSystemCalls(); }

    // Both fakes forward to the real calls; they only track how many listings are open.
    static void CountOpenListings() {
        ActiveSystemCalls().findFirstFileEx = [](LPCWSTR pattern, FINDEX_INFO_LEVELS level,
                                                 LPVOID data, FINDEX_SEARCH_OPS search,
                                                 LPVOID filter, DWORD flags) -> HANDLE {
            const HANDLE find =
                RealSystemCalls().findFirstFileEx(pattern, level, data, search, filter, flags);
            // Adds one only when the listing actually opened, because a failed open gives no
            // handle to close.
            F().openListings += find != INVALID_HANDLE_VALUE;
            return find;
        };
        ActiveSystemCalls().findClose = [](HANDLE find) -> BOOL {
            --F().openListings;
            return RealSystemCalls().findClose(find);
        };
    }

    // Opens go through, remembering the handle of the victim file.
    static void WatchOpens() {
        ActiveSystemCalls().createFile = [](LPCWSTR path, DWORD access, DWORD share,
                                            LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                            DWORD flags, HANDLE templateFile) -> HANDLE {
            const HANDLE file = RealSystemCalls().createFile(path, access, share, security,
                                                             disposition, flags, templateFile);
            // The whole wide path must match, so other files in the tree open normally and leave
            // victimHandle alone.
            if (F().victimPath == path) F().victimHandle = file;
            return file;
        };
    }
};

TEST_F(WindowsFaultInjection, ShortReadsLeaveTheCountUnchanged) {
    TempTree tree;
    // A 300 KiB text, with the reference count taken from the same text by the literal line model,
    // so any byte lost or doubled by short reads changes the count.
    const std::string text = testing::AwkwardText(300 * 1024);
    const std::string file = tree.File("a.cpp", text);
    const std::int64_t expected = testing::LiteralCountLines(text);
    // Guards that the file has enough lines for a wrong join between partial reads to show.
    ASSERT_GT(expected, 2000);
    ActiveSystemCalls().readFile = [](HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                                      LPOVERLAPPED overlapped) -> BOOL {
        const int call = F().readCalls++;
        // The cap is 5000 bytes on every 97th call and otherwise 1 to 13 bytes: call 0 may read
        // 5000, call 1 reads at most 2, call 13 at most 1, call 14 at most 2.
        const DWORD most = call % 97 == 0 ? 5000 : 1 + call % 13;  // never the whole request
        return RealSystemCalls().readFile(file, buffer, std::min(size, most), read, overlapped);
    };
    const testing::FileCount count = CountFile(file);
    EXPECT_EQ(count.lines, expected);
    EXPECT_TRUE(count.messages.empty());
    // More than 5000 calls shows the small caps were in force while the count was taken.
    EXPECT_GT(F().readCalls, 5000);
}

TEST_F(WindowsFaultInjection, ReadErrorCountsThatFileZeroClosesItAndTheWalkGoesOn) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    // Only newlines, so any of its lines that were counted before the failure would raise the
    // total above the other two files.
    const std::string victim = tree.File("bad.cpp", std::string(400 * 1024, '\n'));
    F().victimPath = WideFromNarrow(victim);
    tree.File("c.cpp", "1\n2\n3\n");
    WatchOpens();
    ActiveSystemCalls().readFile = [](HANDLE file, LPVOID buffer, DWORD size, LPDWORD read,
                                      LPOVERLAPPED overlapped) -> BOOL {
        if (file == F().victimHandle &&
            F().readCalls++ > 0) {                    // the first block arrives, then the error
            F().victimHandle = INVALID_HANDLE_VALUE;  // the next file may get the same handle
            SetLastError(ERROR_CRC);
            return FALSE;
        }
        return RealSystemCalls().readFile(file, buffer, size, read, overlapped);
    };
    // Closed before the message shows: an open that shares nothing succeeds from the message box.
    bool openedFromTheMessage = false;
    RecordingReceiver receiver;
    receiver.onFailure = [&](const FileFailure&) {
        // Share mode 0 lets this open succeed only when no other handle on the file is still open.
        const HANDLE again = RealSystemCalls().createFile(F().victimPath.c_str(), GENERIC_READ, 0,
                                                          nullptr, OPEN_EXISTING, 0, nullptr);
        openedFromTheMessage = again != INVALID_HANDLE_VALUE;
        // Closed at once, so the later CountFile of the same file is not blocked by this handle.
        if (openedFromTheMessage) CloseHandle(again);
    };
    LineCounter counter;
    counter.SetRoot(tree.Root() + "\\*.*");
    counter.SetProjectType(1);
    EXPECT_TRUE(counter.Run(receiver));
    // 5 is 2 lines from a.cpp plus 3 from c.cpp.
    EXPECT_EQ(counter.Total(), 5);  // the lines read from bad.cpp before the error are dropped
    // Three file reports, bad.cpp included, and the completion report.
    EXPECT_EQ(receiver.reports.size(), 4u);
    EXPECT_TRUE(openedFromTheMessage);

    // WatchOpens and the failing read are still installed; resetting the count lets the first
    // block through again before the error.
    F().readCalls = 0;
    // A failed read with ERROR_CRC is expected to give the generic unknown-error message.
    EXPECT_EQ(
        CountFile(victim).messages,
        std::vector<std::string>{"An unknown error occurred while accessing " + victim + "."});
}

// Opening fails with each of these codes: the message of its cause, and the walk goes on.
TEST_F(WindowsFaultInjection, OpenErrorsShowTheMessageOfTheirCause) {
    const struct {
        DWORD error;
        const char* before;
        const char* after;
    } cases[] = {
        {ERROR_TOO_MANY_OPEN_FILES, "Could not open ", " because there are too many open files."},
        {ERROR_ACCESS_DENIED, "Access to ", " was denied."},
        {ERROR_LOCK_VIOLATION, "Encountered a locking violation while accessing ", "."},
        {ERROR_NOT_READY, "Encountered a hardware I/O error while accessing ", "."},
        {ERROR_INVALID_HANDLE, "An incorrect file handle was associated with ", "."},
        {ERROR_NOT_ENOUGH_MEMORY, "An unknown error occurred while accessing ", "."},
    };
    // Installed once for all cases; each case only changes victimName and error in F(), which this
    // captureless fake reads at call time.
    ActiveSystemCalls().createFile = [](LPCWSTR path, DWORD access, DWORD share,
                                        LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                        DWORD flags, HANDLE templateFile) -> HANDLE {
        if (EndsWith(path, F().victimName)) {
            SetLastError(F().error);
            return INVALID_HANDLE_VALUE;
        }
        return RealSystemCalls().createFile(path, access, share, security, disposition, flags,
                                            templateFile);
    };
    for (const auto& c : cases) {
        // A fresh tree per case, so no case sees files or state from the one before.
        TempTree tree;
        tree.File("a.cpp", "1\n");
        const std::string victim = tree.File("refused.cpp", "1\n2\n");
        tree.File("c.cpp", "1\n2\n3\n");
        F().victimName = L"refused.cpp";
        F().error = c.error;
        const JobRecord job = RunJob(tree.Root() + "\\*.*");
        EXPECT_TRUE(job.complete);
        // 4 is 1 line from a.cpp plus 3 from c.cpp; the refused file adds nothing.
        EXPECT_EQ(job.total, 4);
        EXPECT_EQ(job.messages, std::vector<std::string>{c.before + victim + c.after});
    }
}

TEST_F(WindowsFaultInjection, FileThatVanishesBetweenListingAndOpeningIsNotFound) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    const std::string victim = tree.File("gone.cpp", "1\n2\n3\n");
    tree.File("c.cpp", "1\n");
    F().victimName = L"gone.cpp";
    F().victimPath = WideFromNarrow(victim);
    // Deletes the victim as soon as the listing hands out its entry, before the walk gets to open
    // it.
    const auto vanish = [](WIN32_FIND_DATAW* data) {
        if (F().victimName == data->cFileName) DeleteFileW(F().victimPath.c_str());
    };
    // The fakes cannot capture, so they reach this local lambda through a static pointer; it stays
    // valid because the job runs within this test.
    static decltype(vanish)* s_vanish = &vanish;
    ActiveSystemCalls().findFirstFileEx = [](LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                             FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
        const HANDLE find =
            RealSystemCalls().findFirstFileEx(pattern, level, data, search, filter, flags);
        if (find != INVALID_HANDLE_VALUE) (*s_vanish)(static_cast<WIN32_FIND_DATAW*>(data));
        return find;
    };
    ActiveSystemCalls().findNextFile = [](HANDLE find, LPWIN32_FIND_DATAW data) -> BOOL {
        const BOOL more = RealSystemCalls().findNextFile(find, data);
        if (more) (*s_vanish)(data);
        return more;
    };
    const JobRecord job = RunJob(tree.Root() + "\\*.*");
    EXPECT_TRUE(job.complete);
    // 3 is 2 lines from a.cpp plus 1 from c.cpp.
    EXPECT_EQ(job.total, 3);
    EXPECT_EQ(job.reports.size(), 4u);  // its report was sent before it was opened
    EXPECT_EQ(job.messages, std::vector<std::string>{victim + " was not found."});
}

TEST_F(WindowsFaultInjection, ListingThatBreaksOffFailsTheJobAndIsClosed) {
    TempTree tree;
    for (int i = 0; i < 6; ++i) tree.File("f" + std::to_string(i) + ".cpp", "1\n");
    CountOpenListings();
    ActiveSystemCalls().findNextFile = [](HANDLE find, LPWIN32_FIND_DATAW data) -> BOOL {
        // Post-decrement: with 4 the calls see 4, 3, 2 and 1 and go through, and the fifth, seeing
        // 0, fails; after that the value is negative and never fails again.
        if (F().entriesBeforeFailure-- == 0) {
            SetLastError(ERROR_NETNAME_DELETED);
            return FALSE;
        }
        return RealSystemCalls().findNextFile(find, data);
    };
    F().entriesBeforeFailure = 4;  // ".", "..", then three files
    const JobRecord job = RunJob(tree.Root() + "\\*.*");
    EXPECT_FALSE(job.complete);
    EXPECT_EQ(job.reports.size(), 3u);  // the files before the break, no completion report
    EXPECT_EQ(job.total, 3);
    EXPECT_EQ(job.failure.reason, JobFailure::Reason::ListingBroken);
    EXPECT_EQ(job.failure.systemError, ERROR_NETNAME_DELETED);
    // Zero open listings shows the broken listing was closed even though the job failed.
    EXPECT_EQ(F().openListings, 0);
}

TEST_F(WindowsFaultInjection, SubdirectoryThatCannotBeListedFailsTheJobAfterTheFilesBefore) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    tree.File("locked/x.cpp", "1\n");
    F().victimName = L"locked\\*.*";
    CountOpenListings();
    // The counting fake from CountOpenListings, kept so the new fake can chain to it and the
    // open-listing count stays right.
    const auto countingFindFirst = ActiveSystemCalls().findFirstFileEx;
    // Static so the captureless fake can call it; it is set only on the first run of this line.
    static decltype(countingFindFirst) s_next = countingFindFirst;
    ActiveSystemCalls().findFirstFileEx = [](LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                             FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
        // Refuses only the subdirectory's listing pattern; the root listing goes through to the
        // counting fake.
        if (EndsWith(pattern, F().victimName)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        return s_next(pattern, level, data, search, filter, flags);
    };
    const JobRecord job = RunJob(tree.Root() + "\\*.*");
    EXPECT_FALSE(job.complete);
    EXPECT_EQ(job.reports, (std::vector<Report>{{tree.Path("a.cpp"), 0}}));
    // 2 lines from a.cpp; x.cpp is never read because its directory cannot be listed.
    EXPECT_EQ(job.total, 2);
    EXPECT_EQ(JobFailureText(job.failure), tree.Path("locked") + " could not be listed: " +
                                               platform::SystemErrorText(ERROR_ACCESS_DENIED));
    EXPECT_EQ(F().openListings, 0);
}

// Only running out of handles makes the walk try a listing again, once the files before it have
// been read: a CRC error or a bad length (23 and 24, the numbers of ENFILE and EMFILE elsewhere)
// fails the job at the first attempt.
TEST_F(WindowsFaultInjection, OnlyTooManyOpenFilesMakesAListingBeTriedAgain) {
    TempTree tree;
    tree.File("a.cpp", "1\n2\n");
    tree.File("broken/x.cpp", "1\n");
    // Each error code with the number of listing attempts expected for it: one for ERROR_CRC and
    // ERROR_BAD_LENGTH, two for ERROR_TOO_MANY_OPEN_FILES.
    for (const auto& [error, attempts] :
         {std::pair{DWORD{ERROR_CRC}, 1}, std::pair{DWORD{ERROR_BAD_LENGTH}, 1},
          std::pair{DWORD{ERROR_TOO_MANY_OPEN_FILES}, 2}}) {
        // SetUp runs once per test, not per loop pass, so the state is cleared here for each case.
        F() = Faults{};
        F().victimName = L"broken\\*.*";
        F().error = error;
        ActiveSystemCalls().findFirstFileEx = [](LPCWSTR pattern, FINDEX_INFO_LEVELS level,
                                                 LPVOID data, FINDEX_SEARCH_OPS search,
                                                 LPVOID filter, DWORD flags) -> HANDLE {
            if (EndsWith(pattern, F().victimName)) {
                ++F().victimListings;
                SetLastError(F().error);
                return INVALID_HANDLE_VALUE;
            }
            return RealSystemCalls().findFirstFileEx(pattern, level, data, search, filter, flags);
        };
        LineCounter counter;
        counter.SetRoot(tree.Root() + "\\*.*");
        counter.SetJobs(4);
        const JobRecord job = testing::RunJob(counter);
        EXPECT_FALSE(job.complete) << error;
        EXPECT_EQ(job.total, 2) << error;
        // The job failure keeps the system code the refused listing returned.
        EXPECT_EQ(job.failure.systemError, static_cast<int>(error));
        // victimListings counts every attempt on the refused pattern, so a second try shows up as
        // 2.
        EXPECT_EQ(F().victimListings, attempts) << error;
    }
}

// A name holding a lone surrogate, which no file system under the test can store, is listed by the
// fake; the report carries its 8-bit form and the file is opened by exactly the units listed.
TEST_F(WindowsFaultInjection, NameWithALoneSurrogateIsListedReportedAndOpenedUnchanged) {
    TempTree tree;
    const std::string stand_in = tree.File("marker.cpp", "1\n2\n3\n");
    F().victimPath = WideFromNarrow(stand_in);
    // The name is 'a', the lone high surrogate 0xD800, then "b.cpp"; it is built from units
    // because a string literal cannot hold it.
    F().victimName = std::wstring(L"a") + wchar_t(0xD800) + L"b.cpp";
    const auto rename = [](WIN32_FIND_DATAW* data) {
        // Only the real marker.cpp entry is renamed; "." and ".." and any other entry pass through
        // as listed.
        if (std::wstring(data->cFileName) == L"marker.cpp") {
            std::copy(F().victimName.begin(), F().victimName.end(), data->cFileName);
            // The seven units and the terminator fit well within cFileName.
            data->cFileName[F().victimName.size()] = L'\0';
        }
    };
    static decltype(rename)* s_rename = &rename;
    ActiveSystemCalls().findFirstFileEx = [](LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data,
                                             FINDEX_SEARCH_OPS search, LPVOID filter, DWORD flags) {
        const HANDLE find =
            RealSystemCalls().findFirstFileEx(pattern, level, data, search, filter, flags);
        if (find != INVALID_HANDLE_VALUE) (*s_rename)(static_cast<WIN32_FIND_DATAW*>(data));
        return find;
    };
    ActiveSystemCalls().findNextFile = [](HANDLE find, LPWIN32_FIND_DATAW data) -> BOOL {
        const BOOL more = RealSystemCalls().findNextFile(find, data);
        if (more) (*s_rename)(data);
        return more;
    };
    ActiveSystemCalls().createFile = [](LPCWSTR path, DWORD access, DWORD share,
                                        LPSECURITY_ATTRIBUTES security, DWORD disposition,
                                        DWORD flags, HANDLE templateFile) -> HANDLE {
        // The walk asks for the surrogate name, which does not exist on disk; the fake records the
        // path it got and opens marker.cpp instead, so the file can be counted.
        if (EndsWith(path, F().victimName)) {
            F().openedAs = path;
            path = F().victimPath.c_str();
        }
        return RealSystemCalls().createFile(path, access, share, security, disposition, flags,
                                            templateFile);
    };
    const JobRecord job = RunJob(tree.Root() + "\\*.*");
    const std::string reported = tree.Root() +
                                 "\\a\xED\xA0\x80"
                                 "b.cpp";
    // One report for the renamed file and a completion report carrying marker.cpp's 3 lines.
    EXPECT_EQ(job.reports, (std::vector<Report>{{reported, 0}, {"Complete!", 3}}));
    // The open got the root, a backslash and the listed units with nothing converted, which a
    // round trip through a narrow string would break.
    EXPECT_EQ(F().openedAs, WideFromNarrow(tree.Root()) + L"\\" + F().victimName);
    EXPECT_TRUE(job.messages.empty());
}

}  // namespace
}  // namespace mirrel
