// A path too long for the status bar keeps its start and its whole file name, split at the
// separators of the system it names: Windows paths at "\" and "/", Linux paths at "/" alone.
// Built into the presenter's tests and into the Windows build's window tests (run under Wine).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/Paths.h"
#include "presenter/PathElision.h"

namespace {

using mirrel::presenter::ElidePath;

const std::string e(mirrel::presenter::kEllipsis);

struct Case {
    const char* what;
    std::string text;
    std::size_t room;  // characters
    std::string shown;
};

void Check(const Case& c, std::string_view separators) {
    SCOPED_TRACE(c.what);
    const auto fits = [&](std::string_view text) {
        return mirrel::platform::DisplayLength(text) <= c.room;
    };
    EXPECT_EQ(ElidePath(c.text, fits, separators), c.shown);
}

TEST(PathElision, WindowsPathsKeepTheWholeFileName) {
    const std::string path = "C:\\users\\ann\\wvm\\a_file_with_a_longer_name_0836.cpp";  // 51
    for (const Case& c : {
             Case{"fits", path, 51, path},
             Case{"directory shortened", path, 45,
                  "C:\\users\\" + e + "\\a_file_with_a_longer_name_0836.cpp"},
             Case{"only the name fits", path, 36, e + "\\a_file_with_a_longer_name_0836.cpp"},
             Case{"not even the name", path, 11, "C:\\us" + e + "6.cpp"},
             Case{"forward slashes", "C:/users/ann/projects/main.cpp", 19,
                  "C:/users/" + e + "/main.cpp"},
             Case{"mixed: the last separator of either kind", "C:\\src/lib\\deep\\x.h", 11,
                  "C:\\src" + e + "\\x.h"},
             Case{"a network share", "\\\\server\\share\\dir\\main.cpp", 18,
                  "\\\\server" + e + "\\main.cpp"},
             Case{"a file at the drive's root", "C:\\a_longer_file_name.cpp", 24,
                  e + "\\a_longer_file_name.cpp"},
         }) {
        Check(c, "\\/");
    }
}

// On Linux a backslash is part of a name: the file name runs from the last "/".
TEST(PathElision, LinuxNamesWithABackslashStayWhole) {
    const std::string path = "/home/ann/projects/not\\a\\folder.cpp";  // 35
    Check({"split at the last slash only", path, 28, "/home/ann/" + e + "/not\\a\\folder.cpp"},
          "/");
}

TEST(PathElision, SplitsAtThisSystemsSeparators) {
    const std::string path = "/top/dir\\name.cpp";  // 17
    const auto fits = [](std::string_view text) {
        return mirrel::platform::DisplayLength(text) <= 16;
    };
#ifdef _WIN32
    EXPECT_EQ(ElidePath(path, fits), "/top/d" + e + "\\name.cpp");
#else
    EXPECT_EQ(ElidePath(path, fits), "/t" + e + "/dir\\name.cpp");
#endif
}

}  // namespace
