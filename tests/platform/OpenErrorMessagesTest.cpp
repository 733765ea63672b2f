// What the user is told when the system refuses to open a file: each errno that open() can give
// reaches the message through the cause it is classified as. The open call itself is replaced so
// that every errno can be had on any machine, also as root.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/SystemCalls.h"
#include "tests/support/RecordingReceiver.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using platform::ActiveSystemCalls;
using platform::RealSystemCalls;

int g_openErrno = 0;  // what the replaced open() fails with

TEST(OpenErrorMessages, EachErrnoGivesTheMessageOfItsCause) {
    const struct {
        int error;
        const char* before;  // the message is before + path + after
        const char* after;
    } cases[] = {
        {ENOENT, "", " was not found."},
        {EACCES, "Access to ", " was denied."},
        {EPERM, "Access to ", " was denied."},
        {ENAMETOOLONG, "", " contains an incorrect path."},
        {ENOTDIR, "", " contains an incorrect path."},
        {ELOOP, "", " contains an incorrect path."},
        {EMFILE, "Could not open ", " because there are too many open files."},
        {ENFILE, "Could not open ", " because there are too many open files."},
        {EBADF, "An incorrect file handle was associated with ", "."},
        {EIO, "Encountered a hardware I/O error while accessing ", "."},
        {ENXIO, "Encountered a hardware I/O error while accessing ", "."},
        {ENOSPC, "Disk full while accessing ", "."},
        {EBUSY, "Encountered a sharing violation while accessing ", "."},
        {ETXTBSY, "Encountered a sharing violation while accessing ", "."},
        {ENOLCK, "Encountered a locking violation while accessing ", "."},
        {EDEADLK, "Encountered a locking violation while accessing ", "."},
        // Anything else is the unknown error.
        {EINVAL, "An unknown error occurred while accessing ", "."},
        {EISDIR, "An unknown error occurred while accessing ", "."},
        {EROFS, "An unknown error occurred while accessing ", "."},
        {ENOMEM, "An unknown error occurred while accessing ", "."},
    };
    testing::TempTree tree;
    const std::string path = tree.File("a.cpp", "1\n2\n");
    ActiveSystemCalls().open = [](const char*, int) {
        errno = g_openErrno;
        return -1;
    };
    for (const auto& c : cases) {
        g_openErrno = c.error;
        const testing::FileCount count = testing::CountFile(path);
        EXPECT_EQ(count.lines, 0) << "errno " << c.error;
        EXPECT_EQ(count.messages, std::vector<std::string>{c.before + path + c.after})
            << "errno " << c.error;
    }
    ActiveSystemCalls() = RealSystemCalls();
}

}  // namespace
}  // namespace mirrel
