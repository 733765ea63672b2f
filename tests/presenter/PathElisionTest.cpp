// A path too long for the status bar keeps its start and its whole file name, split at the
// separators of the system it names: Windows paths at "\" and "/", Linux paths at "/" alone.
// The one table of these cases, built into the presenter's tests and into the Windows build's
// window tests (run under Wine).
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/Paths.h"
#include "presenter/PathElision.h"

namespace {

using mirrel::presenter::ElidePath;

const std::string e(mirrel::presenter::kEllipsis);

constexpr std::string_view kLinux = "/";      // a backslash is part of a name
constexpr std::string_view kWindows = "\\/";  // either kind parts the folders

// Every case of shortening, on either system: room is counted in characters.
TEST(PathElision, KeepsTheStartAndTheWholeFileName) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t room;
        std::string_view separators;
        std::string shown;
    };
    const std::string path = "/home/ann/projects/engine/src/main.cpp";                    // 38
    const std::string drive = "C:\\users\\ann\\wvm\\a_file_with_a_longer_name_0836.cpp";  // 51
    for (const Case& c : {
             Case{"fits", path, 38, kLinux, path},
             Case{"directory shortened", path, 20, kLinux, "/home/ann/" + e + "/main.cpp"},
             Case{"only the name fits", path, 10, kLinux, e + "/main.cpp"},
             Case{"not even the name", path, 7, kLinux, "/ho" + e + "cpp"},
             Case{"no slash", "Mirrel counts the lines", 9, kLinux, "Mirr" + e + "ines"},
             Case{"no room at all", path, 0, kLinux, ""},
             Case{"multibyte characters stay whole", "/d\xC3\xA9j\xC3\xA0/vu/caf\xC3\xA9.h", 11,
                  kLinux, "/d\xC3\xA9" + e + "/caf\xC3\xA9.h"},
             Case{"a byte that is not UTF-8 is one character", "/\xFF\xFE\xFD\xFC/x.h", 7, kLinux,
                  "/\xFF" + e + "/x.h"},
             Case{"a Linux name with backslashes stays whole",
                  "/home/ann/projects/not\\a\\folder.cpp", 28, kLinux,
                  "/home/ann/" + e + "/not\\a\\folder.cpp"},
             Case{"Windows: fits", drive, 51, kWindows, drive},
             Case{"Windows: directory shortened", drive, 45, kWindows,
                  "C:\\users\\" + e + "\\a_file_with_a_longer_name_0836.cpp"},
             Case{"Windows: only the name fits", drive, 36, kWindows,
                  e + "\\a_file_with_a_longer_name_0836.cpp"},
             Case{"Windows: not even the name", drive, 11, kWindows, "C:\\us" + e + "6.cpp"},
             Case{"Windows: forward slashes", "C:/users/ann/projects/main.cpp", 19, kWindows,
                  "C:/users/" + e + "/main.cpp"},
             Case{"Windows: mixed, the last separator of either kind", "C:\\src/lib\\deep\\x.h", 11,
                  kWindows, "C:\\src" + e + "\\x.h"},
             Case{"Windows: a network share", "\\\\server\\share\\dir\\main.cpp", 18, kWindows,
                  "\\\\server" + e + "\\main.cpp"},
             Case{"Windows: a file at the drive's root", "C:\\a_longer_file_name.cpp", 24, kWindows,
                  e + "\\a_longer_file_name.cpp"},
         }) {
        SCOPED_TRACE(c.what);
        const auto fits = [&](std::string_view text) {
            return mirrel::platform::DisplayLength(text) <= c.room;
        };
        EXPECT_EQ(ElidePath(c.text, fits, c.separators), c.shown);
    }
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
