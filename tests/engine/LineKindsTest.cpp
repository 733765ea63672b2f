/*
 * Checks that the line-kind counter sorts each line of a source file into code, comment or blank
 * for several syntaxes, and that the split never depends on how the bytes are cut into blocks. A
 * table of cases pairs a syntax number and a text with the expected split. SplitWhole counts a
 * text in one call, while SplitInBlocks feeds a LineKindCounter block by block next to a
 * LineRuleCounter and checks that both stop feeding at the same block. The later tests compare
 * whole-text splits with byte-by-byte feeding over inputs built around chunk ends, random sources
 * and literal-heavy lines, and a Linux-only test catches reads past a block's end.
 */
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#endif

#include <random>
#include <string>
#include <vector>

#include "engine/lines/LineKinds.h"
#include "engine/lines/LineRule.h"

namespace mirrel {

// Lets gtest print a LineSplit in failure messages; it sits in namespace mirrel so that
// argument-dependent lookup finds it for EXPECT_EQ and ASSERT_EQ.
std::ostream& operator<<(std::ostream& out, const LineSplit& split) {
    return out << "{code " << split.code << ", comment " << split.comment << ", blank "
               << split.blank << "}";
}

namespace {

// Syntax numbers passed as the counter's type. The case table also uses 0, which it expects to
// split like C, and the random test reaches 0 through 5 with round % 6.
constexpr int kCpp = 1, kCSharp = 2, kJava = 3, kVisualBasic = 4, kAssembler = 5;

// The pointer views the string's own buffer, so it is valid only while that string lives and is
// not changed.
const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// Feeds the whole text in one call and is the reference that every block-wise split is compared
// with.
LineSplit SplitWhole(int type, const std::string& text) {
    return SplitLinesInBytes(type, Bytes(text), text.size());
}

std::string Chars(std::size_t count, char c = 'x') { return std::string(count, c); }
// Builds the one-byte string explicitly, because a "\0" literal converted to std::string would
// stop at the NUL and give an empty string.
std::string Nul() { return std::string(1, '\0'); }

// One table row: `what` names the row in failure output, and `expected` lists the code, comment
// and blank line counts, in the order operator<< prints them.
struct Case {
    const char* what;
    int type;
    std::string text;
    LineSplit expected;
};

// Builds a fresh table on each call. Every test that loops over it therefore gets its own copy.
std::vector<Case> Cases() {
    // Expected counts trace the text line by line. For example, "int a;\n\n// c\n" is one code,
    // one blank and one comment line, giving {1, 1, 1}. After a NUL, every line the rule counts
    // becomes code: "// a\n" followed by a NUL at a line start gives the rule one line, so the
    // split is {1, 0, 0}.
    return {
        // Lines, white space and line ends, the same for every syntax.
        {"empty file", kCpp, "", {0, 0, 0}},
        {"last line unterminated", kCpp, "int a;", {1, 0, 0}},
        {"white space only", kCpp, "  \t \n\n\v\f\n", {0, 0, 3}},
        {"code, blank, comment", kCpp, "int a;\n\n// c\n", {1, 1, 1}},
        {"CR LF lines", kCpp, "int a;\r\n\r\n// c\r\n", {1, 1, 1}},
        {"lone CR is white space inside one line", kCpp, "int a;\r// c\r", {1, 0, 0}},
        {"lone CR alone is a blank line", kCpp, "\r", {0, 0, 1}},
        {"CR after the last LF is one more line", kCpp, "// c\r\n\r", {0, 1, 1}},
        {"byte-order mark is white space", kCpp, "\xEF\xBB\xBF// header\nint a;\n", {1, 1, 0}},
        {"byte-order mark then blank", kCpp, "\xEF\xBB\xBF\n", {0, 0, 1}},
        {"part of a byte-order mark is code", kCpp, "\xEF\xBB\n", {1, 0, 0}},

        // C and C++.
        {"code with a trailing comment is code", kCpp, "int a; // c\n", {1, 0, 0}},
        {"comment then code is code", kCpp, "/* a */ int b;\n", {1, 0, 0}},
        {"block comment with blank lines", kCpp, "/* a\n\n   \n */\n", {0, 4, 0}},
        {"code on both ends of a block comment", kCpp, "x = 1; /* a\n b */ y = 2;\n", {2, 0, 0}},
        {"white space after the comment end", kCpp, "/* a\n*/  \t\n", {0, 2, 0}},
        {"division is code", kCpp, "a = b / c;\n/\n", {2, 0, 0}},
        {"/* inside a string", kCpp, "s = \"/* no\";\nint b;\n", {2, 0, 0}},
        {"// inside a string", kCpp, "s = \"http://x\";\n", {1, 0, 0}},
        {"escaped quote in a string", kCpp, "s = \"\\\" /* \"; /* x\n*/\n", {1, 1, 0}},
        {"escaped backslash ends a string", kCpp, "s = \"\\\\\"; /* x\n*/\n", {1, 1, 0}},
        {"quote in a character literal", kCpp, "c = '\"'; /* x\n*/\n", {1, 1, 0}},
        {"escaped apostrophe", kCpp, "c = '\\''; /* x\n*/\n", {1, 1, 0}},
        {"unterminated string ends with its line", kCpp, "s = \"abc\n// c\n", {1, 1, 0}},
        {"string continued by backslash", kCpp, "s = \"a\\\n/* b\"; // c\n/* d */\n", {2, 1, 0}},
        {"// ending in a backslash", kCpp, "// a \\\nstill comment\ncode;\n", {1, 2, 0}},
        {"// backslash, spaces, CR LF", kCpp, "// a \\  \r\nstill comment\r\n", {0, 2, 0}},
        {"// backslash before text", kCpp, "// C:\\dir\\ file\ncode;\n", {1, 1, 0}},
        {"// continued onto a blank line", kCpp, "// a\\\n\nint b;\n", {1, 2, 0}},
        {"unterminated block comment", kCpp, "int a;\n/* open\n\n   ", {1, 3, 0}},
        {"raw string hides comments",
         kCpp,
         "s = R\"x(\n/* a\n// b\n)\" )y\"\n)x\";\n// c\n",
         {5, 1, 0}},
        {"raw string without delimiter", kCpp, "s = R\"(a)\"; // c\n/* d */\n", {1, 1, 0}},
        {"raw string prefixes",
         kCpp,
         "a = u8R\"(\n/*)\";\nb = LR\"(\n/*)\";\nc = uR\"(/*)\";\nd = UR\"(/*)\";\n// e\n",
         {6, 1, 0}},
        {"R at the end of a name is no prefix", kCpp, "FOOR\"(\";\n/* c */\n", {1, 1, 0}},
        {"raw delimiter that is not one", kCpp, "s = R\"a b\"; /* c\n*/\n", {1, 1, 0}},
        {"digit separators", kCpp, "n = 1'000'000; /* a\nb */\n", {1, 1, 0}},
        {"hex digit separator", kCpp, "n = 0xFF'FF; /* a\nb */\n", {1, 1, 0}},
        {"character prefix is no separator", kCpp, "c = L'\"'; /* a\n*/\n", {1, 1, 0}},
        {"u8 character prefix", kCpp, "c = u8'\"'; /* a\n*/\n", {1, 1, 0}},
        {"line longer than a piece in a comment", kCpp, "/*\n" + Chars(300) + "\n*/\n", {0, 3, 0}},
        {"long line comment", kCpp, "// " + Chars(500, '/') + "\n", {0, 1, 0}},
        {"long code line with a comment", kCpp, Chars(200) + " // " + Chars(200) + "\n", {1, 0, 0}},
        {"0x1A in a comment ends the file",
         kCpp,
         "int a;\n/* b \x1A c */ int d;\nint e;\n",
         {1, 1, 0}},
        {"0x1A after code", kCpp, "int a;\x1A\n\n", {1, 0, 0}},
        {"0x1A at a line start",
         kCpp,
         "// a\n\x1A"
         "b\n",
         {0, 1, 0}},
        {"a count by extension reads C", 0, "s = R\"(/*)\"; // c\n/* d */\n", {1, 1, 0}},

        // C#.
        {"C# comments", kCSharp, "// c\nint a; /* b */\n\n/* d\n */\n", {1, 3, 1}},
        {"verbatim string spans lines",
         kCSharp,
         "s = @\"a\n/* no\n\"\" // no\";\n/* c */\n",
         {3, 1, 0}},
        {"backslash ends nothing in a verbatim string",
         kCSharp,
         "p = @\"C:\\\"; /* c\n*/\n",
         {1, 1, 0}},
        {"empty string", kCSharp, "s = \"\"; // c\n/* d */\n", {1, 1, 0}},
        {"unterminated string ends with its line", kCSharp, "s = \"abc\n// c\n", {1, 1, 0}},
        {"interpolation holds strings",
         kCSharp,
         "t = $\"{(s == \"a\" ? \"/*\" : \"b\")}\";\n// c\nint x;\n",
         {2, 1, 0}},
        {"doubled braces are text", kCSharp, "s = $\"{{ /* }}\";\nint b;\n", {2, 0, 0}},
        {"nested interpolation", kCSharp, "s = $\"a{$\"b{c}\"}d /* \";\nint e;\n", {2, 0, 0}},
        {"braces inside a hole", kCSharp, "s = $\"{new[] { 1 }.Length} /*\";\nint e;\n", {2, 0, 0}},
        {"interpolated verbatim", kCSharp, "s = $@\"{a}\n/* no */\";\nint b;\n", {3, 0, 0}},
        {"verbatim interpolated, quotes first",
         kCSharp,
         "s = @$\"\"\"{a}/*\";\nint b;\n",
         {2, 0, 0}},
        {"raw string",
         kCSharp,
         "s = \"\"\"\n  /* no */\n  \"\" // no\n  \"\"\";\n// c\n",
         {4, 1, 0}},
        {"raw string of four quotes",
         kCSharp,
         "s = \"\"\"\"\n\"\"\" /*\n\"\"\"\";\nint a;\n",
         {4, 0, 0}},
        {"raw interpolated", kCSharp, "s = $$\"\"\"\n{{{a}}} /* no\n\"\"\";\nint b;\n", {4, 0, 0}},
        {"quote in a character literal", kCSharp, "c = '\"'; /* x\n*/\n", {1, 1, 0}},
        {"no backslash continuation in C#", kCSharp, "// a \\\nint b;\n", {1, 1, 0}},

        // Java.
        {"Java comments", kJava, "// c\nint a; /* b */\n\n/**\n * doc\n */\n", {1, 4, 1}},
        {"text block",
         kJava,
         "s = \"\"\"\n    /* no\n    \"\" // no\n    \"\"\";\n// c\n",
         {4, 1, 0}},
        {"escaped quotes in a text block",
         kJava,
         "s = \"\"\"\n  a \\\"\"\" /* no\n  \"\"\";\nint b;\n",
         {4, 0, 0}},
        {"empty string", kJava, "s = \"\"; // c\n/* d */\n", {1, 1, 0}},
        {"character literals", kJava, "c = '\"'; d = '\\''; /* x\n*/\n", {1, 1, 0}},

        // VB.
        {"VB comments", kVisualBasic, "' c\nDim a = 1 ' trailing\n\n", {1, 1, 1}},
        {"REM at a statement start",
         kVisualBasic,
         "REM a\n  rem b\nRemark = 1\nREM\nx = 1 : REM c\n:REM d\n",
         {3, 3, 0}},
        {"REM inside a line is a name", kVisualBasic, "Dim REM2 = REM3\nx = REM\n", {2, 0, 0}},
        {"REM with CR LF and tab", kVisualBasic, "REM\ta\r\nx = 1\r\nREM\r\n", {1, 2, 0}},
        {"apostrophe in a string", kVisualBasic, "s = \"don't\" ' c\n' d\n", {1, 1, 0}},
        {"doubled quotes", kVisualBasic, "s = \"a \"\"' no\"\"\"\n' d\n", {1, 1, 0}},
        {"string spans lines", kVisualBasic, "s = \"a\n' no\n\"\n' c\n", {3, 1, 0}},
        {"interpolated string", kVisualBasic, "s = $\"{a} ' no {{\"\n' c\n", {1, 1, 0}},
        {"string in a hole", kVisualBasic, "s = $\"{F(\"}\")} ' no\"\n' c\n", {1, 1, 0}},

        // Assembler.
        {"assembler comments", kAssembler, "; c\nmov ax, 1 ; trailing\n\n  ;x\n", {1, 2, 1}},
        {"semicolon in strings", kAssembler, "db \"a;b\", 0\ndb 'it''s; ok'\n; c\n", {2, 1, 0}},
        {"other quote inside a string", kAssembler, "db '\"', 0 ; c\n; d\n", {1, 1, 0}},
        {"unterminated string ends with its line", kAssembler, "db 'oops\n; c\n", {1, 1, 0}},
        {"no slash comments in assembler", kAssembler, "// a\n/* b */\n", {2, 0, 0}},

        // A NUL makes the file all code, counted by the rule.
        {"NUL at a line start ends the count", kCpp, "// a\n" + Nul() + "// b\n", {1, 0, 0}},
        {"NUL inside a line", kCpp, "// a\nb" + Nul() + "c\n\n/* d */\n", {4, 0, 0}},
        {"first byte NUL", kCpp, Nul() + "int a;\n", {0, 0, 0}},
        {"NUL in a long commented line",
         kCpp,
         "// " + Chars(7) + Nul() + Chars(289) + "\n",
         {2, 0, 0}},
        {"NUL just after a full piece", kCpp, "// " + Chars(125) + Nul() + "ab\n", {1, 0, 0}},
        {"NUL in the second piece of a line",
         kJava,
         Chars(130) + Nul() + Chars(200) + "\n",
         {2, 0, 0}},
        {"NUL after a CR", kVisualBasic, "' a\n\r" + Nul() + "\n", {2, 0, 0}},
        {"NUL after 0x1A is never read", kCpp, "// a\n\x1A" + Nul(), {0, 1, 0}},
    };
}

// EXPECT_EQ keeps going after a mismatch, so one run reports every failing row by its name.
TEST(LineKinds, SplitsEachCase) {
    for (const Case& c : Cases()) {
        EXPECT_EQ(SplitWhole(c.type, c.text), c.expected) << c.what;
    }
}

// Feeds `text` in blocks that end at the given offsets, checking that Feed stops exactly where the
// line rule stops.
LineSplit SplitInBlocks(int type, const std::string& text, const std::vector<std::size_t>& ends) {
    // The counter under test. The LineRuleCounter beside it is the reference for when feeding must
    // stop.
    LineKindCounter kinds(type);
    LineRuleCounter rule;
    std::size_t at = 0;
    for (const std::size_t end : ends) {
        // Feed returns false once no later byte can change the count. The next check requires the
        // kind counter to reach that point in the same block as the rule.
        const bool goOn = kinds.Feed(Bytes(text) + at, end - at);
        EXPECT_EQ(goOn, rule.Feed(Bytes(text) + at, end - at)) << "block ending at " << end;
        // Stops feeding at the first false, as a caller reading a file would, so bytes after the
        // stop are never seen.
        if (!goOn) break;
        at = end;
    }
    // Finish comes after the loop even when it ended early. The "last line unterminated" row, "int
    // a;" giving {1, 0, 0}, depends on the split being complete at that point.
    kinds.Finish();
    return kinds.Split();
}

#if defined(__linux__)
// A block that ends right before a page the process may not read: a vector loop that looks at
// one byte past its block (as the comment loop's test for a "*/" over a chunk's end could) stops
// the test with a fault instead of passing by luck on the string's terminator.
TEST(LineKinds, ReadsNothingPastTheEndOfABlock) {
    // Maps two pages and makes the second unreadable. A read of even one byte past the first page
    // then faults instead of returning whatever byte happens to follow.
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* pages =
        ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    auto* guarded = static_cast<unsigned char*>(pages);
    ASSERT_EQ(::mprotect(guarded + page, page, PROT_NONE), 0);
    // The openings leave the scanner inside a block comment, a line comment, a string, or a block
    // comment already on its second line, when the text ends at the page edge.
    for (const std::string opening : {"/*", "x = 1; // ", "s = \"", "/* a\n * b"}) {
        for (std::size_t length = 0; length <= 200; ++length) {
            for (const char last : {'*', '/', '"', '\\', '\n', 'x'}) {
                // The filler alternates by length: lengths divisible by 3 use spaces and the
                // others use 'x', so runs of white space and of code both reach every distance
                // from the end.
                const std::string text = opening + Chars(length, length % 3 ? 'x' : ' ') + last;
                unsigned char* start = guarded + page - text.size();
                std::memcpy(start, text.data(), text.size());
                for (const int type : {kCpp, kCSharp, kJava}) {
                    LineKindCounter kinds(type);
                    kinds.Feed(start, text.size());
                    kinds.Finish();
                    // The reference splits the same text in ordinary memory, fed as one byte and
                    // then the rest.
                    ASSERT_EQ(kinds.Split(), SplitInBlocks(type, text, {1, text.size()}))
                        << "type " << type << ": " << text;
                }
            }
        }
    }
    ::munmap(pages, 2 * page);
}
#endif

// For each step from 1 to size - 1, block ends fall at step, 2·step and so on, plus the text's
// end. A 7-byte text with step 3 is fed as blocks ending at 3, 6 and 7.
TEST(LineKinds, EveryCaseSplitsTheSameInBlocksOfAnySize) {
    for (const Case& c : Cases()) {
        for (std::size_t step = 1; step < c.text.size(); ++step) {
            std::vector<std::size_t> ends;
            for (std::size_t end = step; end < c.text.size(); end += step) ends.push_back(end);
            ends.push_back(c.text.size());
            ASSERT_EQ(SplitInBlocks(c.type, c.text, ends), c.expected)
                << c.what << ", blocks of " << step;
        }
    }
}

// The vector loops take 32 bytes at a time; feeding one byte at a time never reaches them. So a
// line end, a comment end, a stop byte, or a comment or literal the code loop passes over itself,
// at every position of a few chunks must split alike.
TEST(LineKinds, WholeBlocksSplitAsSingleBytesWhereverTheStateChanges) {
    // A 100-byte run of spaces with an 'a' every seven bytes from offset 3. Lines stay non-blank
    // while white space still spans most of each chunk.
    std::string run(100, ' ');
    for (std::size_t k = 3; k < run.size(); k += 7) run[k] = 'a';
    // The prefixes start the run in plain code, inside an open block comment, or two lines down.
    for (const std::string prefix : {"", "/*", "\n\n"}) {
        for (const std::string& insert : std::vector<std::string>{"\n",
                                                                  "\n\n",
                                                                  "\n  \n",
                                                                  "*/",
                                                                  "*",
                                                                  "/",
                                                                  "\"",
                                                                  "\x1A",
                                                                  "// a\n",
                                                                  "//\n\n",
                                                                  "// a\\\n",
                                                                  "\"a\" ",
                                                                  "\"\" ",
                                                                  "\"\"\"",
                                                                  "\"\\\"\"",
                                                                  "\"\\ \n\"",
                                                                  "'x'",
                                                                  "1'0'",
                                                                  "@\"a\\\"",
                                                                  "$\"{a}\"",
                                                                  "R\"(a)\"",
                                                                  "\"a\n",
                                                                  std::string("\"a\0\"", 4)}) {
            // Slides each insert across the first 70 bytes of the run, so every position in and
            // around the first chunks gets one.
            for (std::size_t at = 0; at <= 70; ++at) {
                std::string text = prefix + run + "\n";
                text.insert(prefix.size() + at, insert);
                // Block ends 1, 2, …, size feed the text one byte at a time, which keeps the
                // vector loops from ever running.
                std::vector<std::size_t> bytes(text.size());
                for (std::size_t end = 1; end <= text.size(); ++end) bytes[end - 1] = end;
                // Assembler is left out of this loop; C#, Java and VB still see every insert, even
                // those written for C++.
                for (const int type : {kCpp, kCSharp, kJava, kVisualBasic}) {
                    ASSERT_EQ(SplitWhole(type, text), SplitInBlocks(type, text, bytes))
                        << "type " << type << ", after '" << prefix << "', '" << insert << "' at "
                        << at;
                }
            }
        }
    }
}

// A // comment that runs over a chunk's end is ended by the first LF after it, wherever that
// falls in the rest of the text; a NUL or 0x1A before it, in a whole vector or in the bytes
// after the last one, is the state machine's to read.
TEST(LineKinds, LineCommentsOverAChunksEndEndWhereByteByByteReadingEndsThem) {
    // Starts near the end of the first 64-byte chunk. At 62 the two slashes are the chunk's last
    // bytes, and at 63 they straddle its end.
    for (const std::size_t start : {40, 55, 61, 62, 63}) {
        for (std::size_t at = start + 2; at < 150; ++at) {
            for (const char stop : {'\n', '\0', '\x1A'}) {
                // The text is the run, the "//", spaces up to offset 162, then "\nx\n", so it is
                // 165 bytes long whatever the start.
                std::string text = Chars(start) + "//" + Chars(160 - start, ' ') + "\nx\n";
                // The stop byte goes somewhere after the "//" and before offset 150, so the byte
                // after it always exists.
                text[at] = stop;
                text[at + 1] = '\n';  // an LF right after a NUL must not end the comment
                // The cuts keep the whole text, end right after the stop byte, or end two bytes
                // past it. A stop byte near the end of the input is checked as well as one in the
                // middle.
                for (const std::size_t tail : {text.size(), at + 1, at + 3}) {
                    const std::string cut = text.substr(0, tail);
                    std::vector<std::size_t> bytes(cut.size());
                    for (std::size_t end = 1; end <= cut.size(); ++end) bytes[end - 1] = end;
                    for (const int type : {kCpp, kCSharp, kJava}) {
                        ASSERT_EQ(SplitWhole(type, cut), SplitInBlocks(type, cut, bytes))
                            << "type " << type << ", // at " << start << ", byte " << int(stop)
                            << " at " << at << ", " << tail << " bytes";
                    }
                }
            }
        }
    }
}

// Random sources built from the pieces that move the scanner between states, with the bytes that
// matter to the line rule mixed in.
std::string RandomSource(std::mt19937& random) {
    // Pieces that open or close comments, strings, raw strings, verbatim and interpolated strings,
    // REM and digit separators. LF appears three times so that lines stay short.
    static const char* const kPieces[] = {
        "//",    "/*",   "*/",   "*",    "/",     "\"",  "\"\"\"", "'",    "\\",          "\\ ",
        "R\"x(", ")x\"", ")",    "R\"(", "u8R\"", "@\"", "$\"",    "$@\"", "$$\"\"\"",    "{",
        "}",     "{{",   "}}",   "REM ", "rem",   ":",   ";",      "1'0",  "L'",          "\n",
        "\n",    "\n",   "\r\n", "\r",   " ",     "\t",  "int a",  "x",    "\xEF\xBB\xBF"};
    // Draws from 0 to 999, read below as per mille odds.
    std::uniform_int_distribution<int> pick(0, 999);
    std::string text;
    // Up to 59 pieces; a draw of 0 gives an empty source.
    const int pieces = pick(random) % 60;
    for (int i = 0; i < pieces; ++i) {
        const int roll = pick(random);
        // About 0.8% NUL, 0.4% 0x1A and 0.8% runs of 100 to 299 copies of one of 'x', '/', ' ' or
        // '*', with the rest from the piece table.
        if (roll < 8) {
            text += Nul();
        } else if (roll < 12) {
            text += '\x1A';
        } else if (roll < 20) {
            text += Chars(100 + pick(random) % 200, "x/ *"[pick(random) % 4]);
        } else {
            text += kPieces[pick(random) % std::size(kPieces)];
        }
    }
    return text;
}

TEST(LineKinds, RandomSourcesSplitIntoTheRulesLinesInAnyBlocks) {
    // A fixed seed makes every round repeat exactly, so a failure message's round number
    // reproduces it.
    std::mt19937 random(20);
    for (int round = 0; round < 20000; ++round) {
        const std::string text = RandomSource(random);
        // Cycles through types 0 to 5, so each syntax gets every sixth round.
        const int type = round % 6;
        const LineSplit whole = SplitWhole(type, text);
        // Whatever the syntax, code, comment and blank lines together must equal the line rule's
        // own count of the same bytes.
        ASSERT_EQ(whole.Lines(), CountLinesInBytes(Bytes(text), text.size()))
            << "round " << round << ", type " << type;

        std::vector<std::size_t> ends;
        for (std::size_t at = 0; at < text.size();) {
            // Blocks of 1 to 12 bytes, with the last one cut to the text's end.
            at = std::min(text.size(), at + 1 + random() % 12);
            ends.push_back(at);
        }
        // The block-wise split must match the whole-text split exactly, not just in its total.
        ASSERT_EQ(SplitInBlocks(type, text, ends), whole) << "round " << round << ", type " << type;
    }
}

// Lines thick with literals, so that the code loop finds several in one 64-byte chunk, with
// escaped quotes behind runs of backslashes of either length, literals that run on into the next
// chunk, and what stops such a literal there (an LF, a NUL, an escaped space, a third quote).
std::string LiteralLines(std::mt19937& random) {
    // Quoted strings with escaped quotes behind one, two or three backslashes, bare quotes and
    // backslashes, character literals, comments holding quotes, and raw, verbatim and interpolated
    // strings.
    static const char* const kPieces[] = {
        "\"ab\"",     "\"a\\\"b\"", "\"\\\\\"", "\"\\\\\\\"\"", "\\",      "\\\\",
        "\"",         "\"\"",       "\"\"\"",   "\"\\ \"",      "'\"'",    "'\\''",
        "// \"x\"\n", "/* \" */",   "x",        "  ",           "\n",      "\n",
        "\r\n",       "\t",         "R\"(a)\"", "@\"a\\\"",     "$\"{a}\""};
    std::uniform_int_distribution<int> pick(0, 999);
    std::string text;
    // 20 to 219 pieces, so most texts span several 64-byte chunks.
    const int pieces = 20 + pick(random) % 200;
    for (int i = 0; i < pieces; ++i) {
        const int roll = pick(random);
        // About 0.3% NUL, 0.2% 0x1A and 5.5% long quoted literals of 0 to 89 copies of one byte.
        // The rest come from the piece table.
        if (roll < 3) {
            text += Nul();
        } else if (roll < 5) {
            text += '\x1A';
        } else if (roll < 60) {
            // A long literal, often across a chunk's end, its inside sometimes escaped.
            text += '"' + Chars(pick(random) % 90, "ab\\ '/"[pick(random) % 6]) + '"';
        } else {
            text += kPieces[pick(random) % std::size(kPieces)];
        }
    }
    return text;
}

TEST(LineKinds, LiteralsPassedByTheChunksSplitAsByteByByte) {
    // A fixed seed, separate from the random-source test's, so failing rounds reproduce.
    std::mt19937 random(28);
    for (int round = 0; round < 6000; ++round) {
        const std::string text = LiteralLines(random);
        // Types 1 to 3 only, the three C-like syntaxes, in turn.
        const int type = 1 + round % 3;
        std::vector<std::size_t> bytes(text.size());
        for (std::size_t end = 1; end <= text.size(); ++end) bytes[end - 1] = end;
        // Feeding one byte at a time is the reference here, as in the chunk-position test above.
        ASSERT_EQ(SplitWhole(type, text), SplitInBlocks(type, text, bytes))
            << "round " << round << ", type " << type;
    }
}

}  // namespace
}  // namespace mirrel
