// The live status line of mirrel-count on a terminal, as the terminal receives it: drawn at the
// first file, wiped before the total and before every message, never a raw control character from
// a file's name, and cut to the terminal's width from the front.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/cli/ToolRunner.h"
#include "tests/support/TestTree.h"

namespace mirrel {
namespace {

using testing::RunOnTerminal;
using testing::TempTree;

const std::string kWipe = "\r\x1b[K";  // back to the line's start, erase to its end
const std::string kHostile = "\x1b]0;owned\x07\x1b[2J";
const std::string kHostileShown = "?]0;owned??[2J";
const std::string kReversed = "\xe2\x80\xae\xe2\x80\xae\xe2\x80\xae\xe2\x80\xae\xe2\x80\xae";
const std::string kReversedShown = "<U+202E><U+202E><U+202E><U+202E><U+202E>";

// What the terminal received, split at each wipe of the line: the first piece is empty (the first
// thing drawn is a status line), the last is what stays on the screen after the status line's end.
std::vector<std::string> SplitAtWipes(const std::string& drawn) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at; (at = drawn.find(kWipe, start)) != std::string::npos;
         start = at + kWipe.size()) {
        pieces.push_back(drawn.substr(start, at - start));
    }
    pieces.push_back(drawn.substr(start));
    return pieces;
}

TEST(StatusLine, IsDrawnAndWipedBeforeTheTotalAndBeforeEachMessage) {
    // A status line is redrawn at most every 50 ms, so a later file may or may not be drawn: the
    // checks hold for any number of redraws after the first.
    struct Case {
        const char* name;
        unsigned short columns;
        std::function<void(const TempTree&)> make;
        std::function<std::string(const TempTree&)> firstLine;  // the first status line drawn
        std::function<std::string(const TempTree&)> message;    // a message line, if any
        std::function<std::string(const TempTree&)> end;        // what is left after the last wipe
    };
    const std::string deep(60, 'd');
    const std::vector<Case> cases = {
        {"the total", 300, [](const TempTree& t) { t.File("a.cpp", "1\n2\n"); },
         [](const TempTree& t) { return "0  " + t.Path("a.cpp"); }, nullptr,
         [](const TempTree&) { return std::string("2\r\n"); }},
        {"a file that cannot be read, with a hostile name", 300,
         [](const TempTree& t) {
             ASSERT_EQ(symlink("nowhere", t.Path("gone" + kHostile + ".cpp").c_str()), 0);
         },
         [](const TempTree& t) { return "0  " + t.Path("gone" + kHostileShown + ".cpp"); },
         [](const TempTree& t) {
             return "mirrel-count: " + t.Path("gone" + kHostileShown + ".cpp") +
                    " was not found.\r\n";
         },
         [](const TempTree&) { return std::string("0\r\n"); }},
        {"a directory that cannot be listed", 300,
         [](const TempTree& t) {
             t.File("a.cpp", "1\n");
             ASSERT_EQ(symlink("loop", t.Path("loop").c_str()), 0);
         },
         [](const TempTree& t) { return "0  " + t.Path("a.cpp"); }, nullptr,
         [](const TempTree& t) {
             return "mirrel-count: " + t.Path("loop") +
                    " could not be listed: Too many levels of symbolic links\r\nFailed!\r\n";
         }},
        // 40 columns: "0  " and the last 36 characters of the path, leaving the last column free.
        {"a path wider than the terminal", 40,
         [deep](const TempTree& t) { t.File(deep + "/a.cpp", "1\n"); },
         [deep](const TempTree& t) {
             const std::string path = t.Path(deep + "/a.cpp");
             return "0  " + path.substr(path.size() - 36);
         },
         nullptr, [](const TempTree&) { return std::string("1\r\n"); }},
        // Each U+202E is shown as "<U+202E>": the line is cut to the width as it is shown.
        {"bidirectional controls in a name", 40,
         [](const TempTree& t) { t.File("a" + kReversed + ".cpp", "1\n"); },
         [](const TempTree& t) {
             const std::string shown = t.Path("a" + kReversedShown + ".cpp");
             return "0  " + shown.substr(shown.size() - 36);
         },
         nullptr, [](const TempTree&) { return std::string("1\r\n"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempTree tree;
        c.make(tree);
        const std::string drawn = RunOnTerminal({"--type", "cpp", tree.Root()}, c.columns);
        const std::vector<std::string> pieces = SplitAtWipes(drawn);
        ASSERT_GE(pieces.size(), 3u) << drawn;
        EXPECT_EQ(pieces[0], "");
        EXPECT_EQ(pieces[1], c.firstLine(tree));
        // A message begins on a wiped line; the total follows it unless a status line came between.
        const std::string message = c.message ? c.message(tree) : std::string();
        const std::string& last = pieces.back();
        EXPECT_TRUE(last == c.end(tree) || (c.message && last == message + c.end(tree))) << drawn;
        bool messageSeen = c.message && last.starts_with(message);
        for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
            const std::string& piece = pieces[i];
            EXPECT_EQ(piece.find('\x1b'), std::string::npos) << piece;
            if (c.message && piece == message) {
                messageSeen = true;
            } else {
                // Anything else is a status line: one line of "TOTAL  NAME".
                EXPECT_EQ(piece.find_first_of("\r\n"), std::string::npos) << piece;
                EXPECT_LT(piece.size(), c.columns) << piece;
            }
        }
        EXPECT_EQ(messageSeen, c.message != nullptr) << drawn;
    }
}

}  // namespace
}  // namespace mirrel
