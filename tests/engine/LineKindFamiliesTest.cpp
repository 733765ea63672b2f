// The split of the languages of the table, family by family: a table of small sources for each
// family and its oddities, every one of them also fed in blocks of every size, and random
// sources built from lines whose kind is known.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/lines/LineKinds.h"
#include "engine/lines/LineRule.h"
#include "tests/support/SampleSyntaxes.h"

namespace mirrel {

// Declared here so that a failing EXPECT_EQ or ASSERT_EQ on two LineSplit values prints their
// figures. It has to sit in namespace mirrel, beside LineSplit, so that argument-dependent lookup
// finds it.
std::ostream& operator<<(std::ostream& out, const LineSplit& split);  // LineKindsTest.cpp

namespace {

using namespace mirrel::testing;

// Gives the string's bytes as unsigned char, the type the splitters take. It uses data() with
// size(), so embedded NULs stay part of the input. The pointer is good only while `text` lives and
// is unchanged.
const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// The reference split: the whole source in a single call. Every block-fed and byte-fed run below
// is compared against it.
LineSplit SplitWhole(const LanguageSyntax& syntax, const std::string& text) {
    return SplitLinesInBytes(syntax, Bytes(text), text.size());
}

// Feeds `text` in blocks of `step` bytes, each in a buffer of its own, checking that Feed stops
// exactly where the line rule stops.
LineSplit SplitInBlocks(const LanguageSyntax& syntax, const std::string& text, std::size_t step) {
    // One kind counter and one plain line counter see the same blocks, so a disagreement over
    // stopping shows up at the block where it happens.
    LineKindCounter kinds(syntax);
    LineRuleCounter rule;
    // substr clamps the last block. For example, 10 bytes in steps of 4 give blocks at 0, 4 and 8
    // of sizes 4, 4 and 2. Each block is a new string destroyed at the end of its pass, so no
    // bytes of an earlier block can still be read through it.
    for (std::size_t at = 0; at < text.size(); at += step) {
        const std::string block = text.substr(at, step);
        const bool goOn = kinds.Feed(Bytes(block), block.size());
        EXPECT_EQ(goOn, rule.Feed(Bytes(block), block.size())) << "block at " << at;
        // Once Feed says stop (for instance after a 0x1A byte), nothing more is fed. Any later
        // bytes must not change the result.
        if (!goOn) break;
    }
    // Finish runs whether Feed stopped early or ran out of input, and it always runs before Split
    // reads the figures.
    kinds.Finish();
    return kinds.Split();
}

// One table row. `what` labels failures, and `expected` holds the code, comment and blank line
// counts. The random test sums these fields in that order.
struct Case {
    const char* what;
    std::string text;
    LineSplit expected;
};

// Each case as a whole and in blocks of every size up to its length.
void ExpectCases(const LanguageSyntax& syntax, const std::vector<Case>& cases) {
    // The whole-text check uses EXPECT so that every case is reported. The block checks use
    // ASSERT, which on the first wrong step returns from ExpectCases only, not from the test.
    for (const Case& c : cases) {
        EXPECT_EQ(SplitWhole(syntax, c.text), c.expected) << c.what;
        // Steps run from 1 to length minus one. A step equal to the length would only repeat the
        // whole-text run as one block.
        for (std::size_t step = 1; step < c.text.size(); ++step) {
            ASSERT_EQ(SplitInBlocks(syntax, c.text, step), c.expected)
                << c.what << ", blocks of " << step;
        }
    }
}

// A one-byte string holding NUL. A "\0" inside a string literal would end the C string there and
// be lost when concatenated.
std::string Nul() { return std::string(1, '\0'); }

TEST(LineKindFamilies, NoComments) {
    // With no comment syntax, "# b" and "// c" count as code and an open quote does not carry into
    // the next line. "a\n\n  \n# b\n// c\n" gives 3 code lines and 2 blank ones, so a spaces-only
    // line is blank.
    ExpectCases(kText, {
                           {"text and blank lines", "a\n\n  \n# b\n// c\n", {3, 0, 2}},
                           {"quotes mean nothing", "\"a\n\n", {1, 0, 1}},
                       });
}

TEST(LineKindFamilies, CLike) {
    ExpectCases(kC,
                {
                    {"line, block and code", "// a\nint b; /* c */\n/* d\n\n*/\n\nx;\n", {2, 4, 1}},
                    {"markers in strings", "s = \"/* // \";\nt = \"\\\" /*\";\n// c\n", {2, 1, 0}},
                    {"quote in a character", "c = '\"'; /* a\n*/\n", {1, 1, 0}},
                    {"escaped apostrophe", "c = '\\''; // a\n/* b */\n", {1, 1, 0}},
                    {"string ends with its line", "s = \"abc\n// c\n", {1, 1, 0}},
                    {"spliced string", "s = \"a\\\n// b\";\n// c\n", {2, 1, 0}},
                    {"raw string", "s = R\"x(\n/* a )\" \n)x\"; // b\n// c\n", {3, 1, 0}},
                    {"no nesting in C", "/* a /* b */ c */\n", {1, 0, 0}},
                    {"a block that does not close", "x;\n/* a\n\n", {1, 2, 0}},
                    {"division", "a = b / c;\n", {1, 0, 0}},
                });
    ExpectCases(
        kRust, {
                   {"nested blocks", "/* a /* b */ c */\nlet x = 1;\n/* /* */\n*/\n", {1, 3, 0}},
                   {"raw strings", "let s = r\"\\\"; // a\n/* b */\n", {1, 1, 0}},
                   {"raw string with hashes", "let s = r#\"a \"# /* \"#;\n// b\n", {1, 1, 0}},
                   {"byte raw string", "let s = br##\"\n/*\"#\n\"##;\n", {3, 0, 0}},
                   {"raw identifier", "let r#type = 1; // a\n// b\n", {1, 1, 0}},
                   {"lifetimes are no characters", "fn f<'a>(x: &'a str) {} /* a\n*/\n", {1, 1, 0}},
                   {"character literals", "let c = '\"'; let d = '\\''; /* a\n*/\n", {1, 1, 0}},
                   {"strings span lines", "let s = \"a\n// b\n\";\n", {3, 0, 0}},
               });
    // A comment character from @ ; | ! counts only as the first non-blank on its line, so "mov r0,
    // r1 @ e" is code. A # line is code when a directive word follows it, even after a space ("#
    // define"). A bare "#", "  # a" and "#ifdefined" are comments, which gives 4 code and 3
    // comment lines.
    ExpectCases(
        kCppAssembler,
        {
            {"a comment character first on its line",
             "@ a\n; b\n\t| c\n  ! d\nmov r0, r1 @ e\n.type f, @function\n",
             {2, 4, 0}},
            {"# lines that are no directive",
             "  # a\n#include <a.h>\n# define X 1\n#if X\n#endif\n#\n#ifdefined\n",
             {4, 3, 0}},
            {"the rest of the line is the comment's", "@ don't /* a\nnop\nnop\n", {2, 1, 0}},
            {"inside a block comment", "/*\n@ a\n*/\n", {0, 3, 0}},
            {"a line spliced onto the one before", "ldr r0, [r1,\\\n\t#OFFS]\n", {2, 0, 0}},
            {"spliced after a CR", "mov r0, \\\r\n\t#1\n", {2, 0, 0}},
            {"IA-64's stop is code", ";;\n\t;;\t// a\n;; \\\nx\n;; b\n;;; c\n;;", {5, 2, 0}},
            {"C comments too", "// a\nnop /* b */\n", {1, 1, 0}},
        });
    // A backtick template keeps every line it spans as code, the empty one included, until its
    // closing backtick. Only then can "// c" be a comment.
    ExpectCases(kJavaScript,
                {
                    {"template spans lines", "s = `a\n// b\n\n${x}`;\n// c\n", {4, 1, 0}},
                    {"apostrophe strings", "s = '/*'; // a\n", {1, 0, 0}},
                    {"escaped backtick", "s = `\\` /*`;\n// c\n", {1, 1, 0}},
                });
    // PHP takes both # and // as line markers, but a line with code before a # stays code.
    ExpectCases(kPhp, {
                          {"second line marker", "# a\n$x = 1; # b\n// c\n", {1, 2, 0}},
                          {"hash inside a string", "$s = \"#\";\n", {1, 0, 0}},
                      });
}

TEST(LineKindFamilies, Hash) {
    // A string standing alone as a statement counts as comment, along with the blank lines inside
    // it. In the docstring case the "def" and "return" lines are code and the four string lines
    // are comment. A string that is assigned, passed, followed by code or left unterminated keeps
    // all its lines as code.
    ExpectCases(
        kPython,
        {
            {"comments and code", "# a\nx = 1  # b\n\n", {1, 1, 1}},
            {"hash in strings", "s = '#'\nt = \"#\"  # c\n", {2, 0, 0}},
            {"docstring",
             "def f():\n    \"\"\"Doc.\n\n    More.\n    \"\"\"\n    return 1\n",
             {2, 4, 0}},
            {"one-line docstring", "\"\"\"Module.\"\"\"\nimport os\n", {1, 1, 0}},
            {"docstring with a comment after it", "'''a\nb'''  # c\n", {0, 2, 0}},
            {"a string statement in plain quotes", "'doc'\n", {0, 1, 0}},
            {"deeply indented docstring with a prefix",
             "\t\t\t\t\t\t\t\t\t\t\t\tR\"\t\t\t\t\t\"\t",
             {0, 1, 0}},
            {"docstrings with a prefix",
             "    r'''a\n\\d'''\nu\"b\"\nx = r'c'\nbr'''d\n'''\n",
             {1, 5, 0}},
            {"string assigned is code", "s = \"\"\"\n# a\n\"\"\"\n", {3, 0, 0}},
            {"string then code", "\"\"\"a\nb\"\"\".strip()\n", {2, 0, 0}},
            {"string, space, code", "'''a\n''' + b\n", {2, 0, 0}},
            {"string argument on its own line", "f(\n    \"\"\"a\n    \"\"\",\n)\n", {4, 0, 0}},
            {"two strings on a line", "'''a''' '''b'''\n", {1, 0, 0}},
            {"unterminated docstring", "\"\"\"a\n\nb\n", {3, 0, 0}},
            {"plain string does not span", "s = 'a\n# b\n", {1, 1, 0}},
            {"escaped quote in a triple string", "x = '''\\''' # a\n'''\n# b\n", {2, 1, 0}},
            {"empty string", "s = ''  # a\n", {1, 0, 0}},
            {"NUL inside a docstring", "\"\"\"a\nb" + Nul() + "\n\"\"\"\n", {3, 0, 0}},
        });
    // A here-document's body, its blank lines and its closing word all count as code. A "#" only
    // starts a comment where it is not part of $# or ${#...}. Neither "<<<" nor "<<" inside
    // $((...)) opens a body, so the "# b" after them stays a comment.
    ExpectCases(
        kShell,
        {
            {"comments", "#!/bin/sh\n# a\necho a # b\n", {1, 2, 0}},
            {"dollar hash", "echo $# ${#a} # b\n# c\n", {1, 1, 0}},
            {"escaped quote", "echo don\\'t # a\n# b\n", {1, 1, 0}},
            {"single quotes keep backslashes", "echo 'a\\' # b\n# c\n", {1, 1, 0}},
            {"dollar quotes take escapes", "echo $'it\\'s' # b\n# c\n", {1, 1, 0}},
            {"strings span lines", "echo \"a\n# b\n\"\n", {3, 0, 0}},
            {"here-document", "cat <<EOF\n# not a comment\n\nEOF\n# c\n", {4, 1, 0}},
            {"quoted here-document word", "cat <<'END_1' | x\n# a\n  END_1\n# b\n", {3, 1, 0}},
            {"indented here-document", "\tcat <<-EOF\n\t# a\n\tEOF\n# b\n", {3, 1, 0}},
            {"here-string is not a here-document", "cat <<< \"x\"\n# a\n", {1, 1, 0}},
            {"a shift is not a here-document", "echo $((1<<n)) # a\n# b\nn\n", {2, 1, 0}},
            {"here-document never closed", "cat <<EOF\n# a\n", {2, 0, 0}},
        });
    // POD from "=head1" or "=pod" up to and including "=cut" counts as comment, and with no "=cut"
    // it runs to the end. This holds only at a line start, since "my $a =pod;" is code.
    ExpectCases(kPerl, {
                           {"POD", "=head1 NAME\n\nx - y\n\n=cut\nmy $x = 1;\n", {1, 5, 0}},
                           {"POD to the end", "x();\n=pod\n\ntext\n", {1, 3, 0}},
                           {"equals not at a line start", "my $a =pod;\n", {1, 0, 0}},
                           {"here-document", "print <<\"EOT\";\n# a\nEOT\n# b\n", {3, 1, 0}},
                           {"array size", "my $n = $#list; # a\n", {1, 0, 0}},
                       });
    // "=begin" counts only as a whole word: "=beginning = 1" is code. "<<" followed by a space is
    // an append, so the next "# a" stays a comment.
    ExpectCases(kRuby, {
                           {"begin and end", "=begin\nanything\n\n=end\nputs 1\n", {1, 4, 0}},
                           {"=beginning is no block", "=beginning = 1\n# a\n", {1, 1, 0}},
                           {"squiggly here-document", "x = <<~SQL\n  # a\n  SQL\n# b\n", {3, 1, 0}},
                           {"append is no here-document", "list << item\n# a\n", {1, 1, 0}},
                       });
    ExpectCases(kYaml,
                {
                    {"apostrophe in plain text ends with its line", "a: don't\n# b\n", {1, 1, 0}},
                });
    ExpectCases(kJulia, {
                            {"nested block", "#= a #= b =# c =#\nx = 1\n", {1, 1, 0}},
                            {"block over lines", "#=\n\n=#\n# a\n", {0, 4, 0}},
                        });
    // REM counts in any case, after blanks or "@", and only as a whole word. "remark" and "echo
    // REM" are code, which gives 3 code and 4 comment lines. A "#" is plain code in this family.
    ExpectCases(kBatchFile, {
                                {"REM and ::",
                                 "@echo off\nREM a\n  rem b\n@REM c\n:: d\nremark\necho REM\n",
                                 {3, 4, 0}},
                                {"REM at the very end", "REM", {0, 1, 0}},
                                {"hash is code in batch", "# a\n", {1, 0, 0}},
                            });
}

TEST(LineKindFamilies, DoubleDash) {
    // A doubled apostrophe stays inside the string, and a backslash before an apostrophe still
    // closes it. A string left open carries to the next lines, so "-- a" inside it is code.
    ExpectCases(kSql, {
                          {"line and block", "-- a\nSELECT 1; -- b\n/* c\n*/\n", {1, 3, 0}},
                          {"doubled quote", "SELECT 'it''s -- no';\n-- a\n", {1, 1, 0}},
                          {"backslash does not escape", "SELECT 'a\\'; -- b\n-- c\n", {1, 1, 0}},
                          {"string spans lines", "SELECT '\n-- a\n';\n", {3, 0, 0}},
                      });
    // A long comment closes only at a bracket of its own level, so "]]" inside "--[==[" is still
    // comment. "--[ a" and "--[=x" are ordinary line comments, and "t[i[1]]" opens no long string.
    ExpectCases(kLua, {
                          {"long comment", "--[[ a\n\nb ]]\nx = 1\n", {1, 3, 0}},
                          {"long comment with level", "--[==[\n]]\n]==]\n", {0, 3, 0}},
                          {"long string", "s = [[\n-- a\n]]\n-- b\n", {3, 1, 0}},
                          {"long string with level", "s = [=[ ]] -- ]=]\n", {1, 0, 0}},
                          {"line comment that looks long", "--[ a\nx()\n--[=x\n", {1, 2, 0}},
                          {"index is no long string", "t[i[1]] = 1 -- a\n-- b\n", {1, 1, 0}},
                      });
    // Haskell blocks nest. An apostrophe after an identifier (x') is a prime and opens no
    // character literal, but '"' is a literal whose quote opens no string.
    ExpectCases(kHaskell, {
                              {"nested blocks", "{- a {- b -} c -}\nmain = 1\n", {1, 1, 0}},
                              {"block over lines", "{-\n  {- -}\n\n-}\n", {0, 4, 0}},
                              {"primes are no characters", "f x' = x' -- a\n{- b -}\n", {1, 1, 0}},
                              {"character literal", "c = '\"' -- a\n-- b\n", {1, 1, 0}},
                          });
    // The apostrophe in X'Length opens no literal, so the double quote after "--" stays in the
    // comment and the next line is still a comment.
    ExpectCases(kAda, {
                          {"attribute", "X'Length -- \"a\n-- b\n", {1, 1, 0}},
                          {"character", "C := '-'; -- a\n", {1, 0, 0}},
                      });
}

TEST(LineKindFamilies, Semicolon) {
    // #\; and #\" are characters, so ";" after them still starts a comment. A leading quote before
    // a list opens no string, while "..." strings span lines.
    ExpectCases(kLisp, {
                           {"comments", ";; a\n(defun f () 1) ; b\n", {1, 1, 0}},
                           {"character semicolon", "(list #\\; #\\\") ; a\n; b\n", {1, 1, 0}},
                           {"nested block", "#| a #| b |# c |#\n(f)\n", {1, 1, 0}},
                           {"strings span lines", "(f \"a\n; b\n\")\n", {3, 0, 0}},
                           {"quote is no string", "'(a b) ; c\n; d\n", {1, 1, 0}},
                       });
    // INI takes both ";" and "#" at the start of a line, but "k=v ; c" counts as code.
    ExpectCases(kIni, {
                          {"both markers", "; a\n# b\n[s]\nk=v ; c\n", {2, 2, 0}},
                      });
}

TEST(LineKindFamilies, Percent) {
    // $% and $" are Erlang character literals, and $\" is an escaped one. None of them opens a
    // string or starts a comment.
    ExpectCases(kErlang, {
                             {"comments", "%% a\nf() -> 1. % b\n", {1, 1, 0}},
                             {"character percent", "X = $%, Y = $\". % a\n% b\n", {1, 1, 0}},
                             {"escaped character", "X = $\\\". % a\n% b\n", {1, 1, 0}},
                             {"percent in a string", "S = \"%\".\n", {1, 0, 0}},
                         });
    // A backslash before % keeps it as text, so the line is code with a trailing comment.
    ExpectCases(kTeX, {
                          {"escaped percent", "50\\% off % a\n% b\n", {1, 1, 0}},
                      });
    // "%{" and "%}" are block markers only when alone on their line, with blanks or CR around them
    // allowed, and they nest. "%{ a" is a line comment. An apostrophe after a name or after x is a
    // transpose and opens no string.
    ExpectCases(kMatlab,
                {
                    {"block comment", "%{\nanything\n\n%}\nx = 1;\n", {1, 4, 0}},
                    {"nested blocks", "%{\n%{\n%}\nx\n%}\ny\n", {1, 5, 0}},
                    {"block markers with text are line comments", "%{ a\nx = 1;\n", {1, 1, 0}},
                    {"transpose is no string", "y = x' + a'; % b\n% c\n", {1, 1, 0}},
                    {"string", "s = 'a % b';\n", {1, 0, 0}},
                    {"indented markers", "  %{  \n  a\n  %}\r\n", {0, 3, 0}},
                });
}

TEST(LineKindFamilies, Markup) {
    // Only "<!--" opens a comment, and "--->" still closes it. Apostrophes in text open nothing.
    ExpectCases(kHtml, {
                           {"comment over lines", "<p>\n<!-- a\n\n-->\n</p>\n", {2, 3, 0}},
                           {"apostrophes in text", "<p>don't</p>\n<!-- a -->\n", {1, 1, 0}},
                           {"not a comment", "<!- a ->\n", {1, 0, 0}},
                           {"dashes before the end", "<!-- a --->\n", {0, 1, 0}},
                       });
    // Quoted entity values hide comment markers, may span lines and take no backslash escapes.
    // Inside a comment, quotes are ignored.
    ExpectCases(kDtd,
                {
                    {"comment marker in an entity value",
                     "<!ENTITY % e \"<!-- x\">\n<!ENTITY f '-->'>\n<!-- a -->\n",
                     {2, 1, 0}},
                    {"literal over lines", "<!ENTITY e \"a\n<!--\nb\">\n", {3, 0, 0}},
                    {"no escapes", "<!ENTITY e \"a\\\">\n<!-- a -->\n", {1, 1, 0}},
                    {"quotes in a comment", "<!-- don't\n-->\n<!ELEMENT doc EMPTY>\n", {1, 2, 0}},
                });
}

TEST(LineKindFamilies, Pascal) {
    // Pascal has three comment forms, blocks do not nest, and a doubled apostrophe stays inside
    // the string. In "{ a { b } c }" the first "}" closes the block, so " c }" leaves the line
    // code.
    ExpectCases(kPascal, {
                             {"all three", "{ a }\n(* b\n*)\n// c\nx := 1;\n", {1, 4, 0}},
                             {"markers in strings", "s := '{ (* //';\n", {1, 0, 0}},
                             {"doubled apostrophe", "s := 'it''s'; { a\n}\n", {1, 1, 0}},
                             {"blocks do not nest", "{ a { b } c }\n", {1, 0, 0}},
                         });
}

TEST(LineKindFamilies, ML) {
    // OCaml blocks nest, 'a is a type variable and not a character, and "(*" inside a string opens
    // nothing.
    ExpectCases(kOCaml, {
                            {"nested", "(* a (* b *) c *)\nlet x = 1\n", {1, 1, 0}},
                            {"block over lines", "(*\n(* *)\n\n*)\n", {0, 4, 0}},
                            {"type variable", "type 'a t = 'a list (* a\n*)\n", {1, 1, 0}},
                            {"character", "let c = '\"' (* a *)\n", {1, 0, 0}},
                            {"marker in a string", "let s = \"(*\"\n", {1, 0, 0}},
                        });
    ExpectCases(kFSharp, {
                             {"line marker", "// a\nlet x = 1 // b\n(* c *)\n", {1, 2, 0}},
                         });
}

TEST(LineKindFamilies, Fortran) {
    // In fixed form, C, c or * counts only in column one, and "!" starts a comment outside
    // strings. " C = 1" is code.
    ExpectCases(kFortranFixed, {
                                   {"column one", "C a\nc b\n* c\n      X = 1\n! d\n", {1, 4, 0}},
                                   {"C past column one is code", " C = 1\n", {1, 0, 0}},
                                   {"bang in a string", "      S = 'a!b'\n", {1, 0, 0}},
                               });
    ExpectCases(kFortran, {
                              {"free form", "! a\nx = 1 ! b\nCALL f()\n", {2, 1, 0}},
                              {"doubled quote", "s = 'it''s ! no'\n", {1, 0, 0}},
                          });
}

TEST(LineKindFamilies, ReStructuredText) {
    ExpectCases(kRst,
                {
                    {"a comment and the lines under it", ".. a\n   b\n\n   c\n\nd\n", {1, 4, 1}},
                    {"blank lines after it are blank", ".. a\n\n\nb\n", {1, 1, 2}},
                    {"deeper than its own ..", "  .. a\n    b\n  c\n    d\n", {2, 2, 0}},
                    {"a tab counts to column eight", ".. a\n\tb\n", {0, 2, 0}},
                    {"a bare .. and a blank line", "..\n\n   a\n", {1, 1, 1}},
                    {"a bare .. and lines under it", "..\n   a\n   b\nc\n", {1, 3, 0}},
                    {"a directive, its content", ".. note::\n\n   a\n", {2, 0, 1}},
                    {"a directive with options", ".. code-block:: c\n   :linenos:\n", {2, 0, 0}},
                    {"targets, footnotes, substitutions",
                     ".. _a: b\n.. [1] c\n.. |d| image:: e\n",
                     {3, 0, 0}},
                    {"not a directive", ".. a: b\n.. c ::\n..::\n", {1, 2, 0}},
                    {"no white space after ..", "...\n..a\n", {2, 0, 0}},
                    {"comment at the end, blank after it", "a\n.. b\n\n  ", {1, 1, 2}},
                    {"CR LF", ".. a\r\n\r\n  b\r\n", {0, 3, 0}},
                    {"indented past the look-ahead", std::string(70, ' ') + ".. a\n", {1, 0, 0}},
                });
}

// Everything the frame adds around a family's scanner: the byte-order mark, the NUL, the 0x1A.
TEST(LineKindFamilies, FileRulesHoldForEveryFamily) {
    // Every sample family runs the same five cases. SCOPED_TRACE adds the family's name to any
    // failure raised inside ExpectCases.
    for (const SampleSyntax& sample : kSampleSyntaxes) {
        SCOPED_TRACE(sample.name);
        ExpectCases(sample.syntax, {
                                       {"byte-order mark", "\xEF\xBB\xBF\n", {0, 0, 1}},
                                       {"NUL makes all code", "x\n" + Nul() + "\n\n", {1, 0, 0}},
                                       {"NUL inside a line", "x\ny" + Nul() + "\n\n", {3, 0, 0}},
                                       {"0x1A ends the file", "x\n\x1A\n\n", {1, 0, 0}},
                                       {"CR LF", "x\r\n\r\n", {1, 0, 1}},
                                   });
    }
}

// The code loop takes 32 bytes at a time and passes some comments and literals by itself; fed one
// byte at a time it never does. So each family's markers at every position of a few chunks must
// split alike both ways.
TEST(LineKindFamilies, WholeBlocksSplitAsSingleBytesWhereverTheStateChanges) {
    // 90 columns with an 'a' at 3, 10, 17, ... 87, so the run is not blank and spans more than two
    // 32-byte chunks.
    std::string run(90, ' ');
    for (std::size_t k = 3; k < run.size(); k += 7) run[k] = 'a';
    // Each insert is one family's marker, literal or line shape. Some are left open ("'a ",
    // "\"a\n", "\"\"\"") so that their state carries into the run.
    const std::vector<std::string> inserts = {"\n",
                                              "\n  \n",
                                              "// a\n",
                                              "//\n\n",
                                              "/* a */",
                                              "\"a\" ",
                                              "\"\" ",
                                              "\"\\\"\"",
                                              "'x' ",
                                              "'a ",
                                              "\"a\n",
                                              "# a\n",
                                              "-- a\n",
                                              "; a\n",
                                              "% a\n",
                                              "<!-- a -->",
                                              "(* a *)",
                                              "{ a }",
                                              "`a`",
                                              "[[a]]",
                                              "\"\"\"",
                                              "\\\" ",
                                              "\x1A",
                                              "R\"(a\" /*)\"\nx\n*/",
                                              "r#\"a\" /*\"#\nx\n*/",
                                              "u8\"a\"",
                                              "\n.. a\n  b\n\n  c\nd",
                                              "\n..\n\n  a\n",
                                              std::string("\"\0\"", 3)};
    for (const SampleSyntax& sample : kSampleSyntaxes) {
        // The "\n\n" prefix moves every insert two bytes, and with it the inserted line's start,
        // relative to the chunk grid.
        for (const std::string prefix : {"", "\n\n"}) {
            for (const std::string& insert : inserts) {
                // Offsets 0, 3, ... 66 are 23 positions whose remainders mod 32 are all different.
                // For example, 33 starts one byte into the second chunk and 66 two bytes into the
                // third.
                for (std::size_t at = 0; at <= 66; at += 3) {
                    std::string text = prefix + run + "\n";
                    text.insert(prefix.size() + at, insert);
                    // Feeding one byte at a time is the reference here, because the 32-byte path
                    // cannot run on single bytes.
                    ASSERT_EQ(SplitWhole(sample.syntax, text),
                              SplitInBlocks(sample.syntax, text, 1))
                        << sample.name << ", '" << insert << "' at " << at;
                }
            }
        }
    }
}

// Whole lines whose kind is known, for random sources of a family.
struct Piece {
    // A run of whole lines ending in a line end. Its split is what it adds wherever it sits, so
    // each piece must close every comment, string or here-document it opens.
    std::string text;
    LineSplit split;
};

struct FamilyPieces {
    const char* name;
    LanguageSyntax syntax;
    std::vector<Piece> pieces;
};

std::vector<FamilyPieces> KnownPieces() {
    // Spaces and a tab make a blank line in every family, so this piece is shared by all of them.
    const Piece blank{"  \t\n", {0, 0, 1}};
    return {
        {"Rust",
         kRust,
         {blank,
          {"let s = \"/* // \\\" \";\n", {1, 0, 0}},
          {"/* a /* b */\n\n c */\n", {0, 3, 0}},
          {"// a \"\n", {0, 1, 0}},
          {"let r = r#\"\n// \"\n\"#; // c\n", {3, 0, 0}},
          {"fn f<'a>(x: &'a str) {} // '\n", {1, 0, 0}},
          {"let c = '\"'; /* a\n*/\n", {1, 1, 0}}}},
        {"Python",
         kPython,
         {blank,
          {"x = 1  # a\n", {1, 0, 0}},
          {"# a '''\n", {0, 1, 0}},
          {"    '''doc\n\n    # b\n    '''\n", {0, 4, 0}},
          {"s = \"\"\"\n# a\n\"\"\"\n", {3, 0, 0}},
          {"f(\n  'a'\n)\n", {3, 0, 0}},
          {"t = '#' \"#\"\n", {1, 0, 0}}}},
        {"shell",
         kShell,
         {blank,
          {"echo $# 'a\\' # b\n", {1, 0, 0}},
          {"# it's\n", {0, 1, 0}},
          {"cat <<EOF\n# a\n\nEOF\n", {4, 0, 0}},
          {"echo \"a\n# b\"\n", {2, 0, 0}},
          {"echo don\\'t\n", {1, 0, 0}}}},
        {"Ruby",
         kRuby,
         {blank,
          {"=begin\n# a\n\n=end\n", {0, 4, 0}},
          {"x = <<~SQL\n  # a\n  SQL\n", {3, 0, 0}},
          {"list << item # a\n", {1, 0, 0}}}},
        {"Perl",
         kPerl,
         {blank, {"=head1 A\n\nb\n=cut\n", {0, 4, 0}}, {"my $n = $#a; # b\n", {1, 0, 0}}}},
        {"SQL",
         kSql,
         {blank,
          {"SELECT 'it''s -- no' -- a\n", {1, 0, 0}},
          {"/* a\n-- b */\n", {0, 2, 0}},
          {"-- a '\n", {0, 1, 0}}}},
        {"Lua",
         kLua,
         {blank,
          {"--[==[ a\n]]\n]==]\n", {0, 3, 0}},
          {"s = [[\n-- a\n]] -- b\n", {3, 0, 0}},
          {"-- a [[\n", {0, 1, 0}},
          {"t[i[1]] = '--'\n", {1, 0, 0}}}},
        {"Haskell",
         kHaskell,
         {blank,
          {"{- a {- b -}\n-}\n", {0, 2, 0}},
          {"f x' = '\"' -- a\n", {1, 0, 0}},
          {"-- {-\n", {0, 1, 0}}}},
        {"Lisp",
         kLisp,
         {blank,
          {"(list #\\; #\\\") ; a\n", {1, 0, 0}},
          {"#| a #| b |#\n|#\n", {0, 2, 0}},
          {"(f \"\n;\")\n", {2, 0, 0}}}},
        {"MATLAB",
         kMatlab,
         {blank,
          {"%{\n%{\n%}\nx\n%}\n", {0, 5, 0}},
          {"y = x' + 'a%'; % b\n", {1, 0, 0}},
          {"%{ a\n", {0, 1, 0}}}},
        {"HTML", kHtml, {blank, {"<p>don't</p>\n", {1, 0, 0}}, {"<!-- a\n\n--->\n", {0, 3, 0}}}},
        {"Pascal",
         kPascal,
         {blank,
          {"s := '{ (* //''';\n", {1, 0, 0}},
          {"{ a\n}\n", {0, 2, 0}},
          {"(* a { *)\n", {0, 1, 0}},
          {"// a '\n", {0, 1, 0}}}},
        {"OCaml",
         kOCaml,
         {blank,
          {"(* a (* b *)\n\n*)\n", {0, 3, 0}},
          {"type 'a t = 'a list\n", {1, 0, 0}},
          {"let s = \"(*\" (* a *)\n", {1, 0, 0}}}},
        {"Fortran 77",
         kFortranFixed,
         {blank,
          {"C a '\n", {0, 1, 0}},
          {"      S = 'a!b' ! c\n", {1, 0, 0}},
          {"* a\n", {0, 1, 0}}}},
        {"JavaScript",
         kJavaScript,
         {blank,
          {"        const url = \"http://example.org/*\"; // the address, with its // and /*\n",
           {1, 0, 0}},
          {"        // a whole-line comment about the statement that follows it here\n", {0, 1, 0}},
          {"        s = 'it\\'s' + `a\n// b\n` + \"\\\"\"; /* c\n d */\n", {3, 1, 0}},
          {"/**\n * A documentation block.\n */\n", {0, 3, 0}}}},
        {"batch",
         kBatchFile,
         {blank, {"@REM a\n", {0, 1, 0}}, {"remark\n", {1, 0, 0}}, {":: a\n", {0, 1, 0}}}},
    };
}

TEST(LineKindFamilies, RandomSourcesOfKnownLinesSplitAsBuilt) {
    // A fixed seed keeps every round the same from run to run, so a failure can be reproduced.
    std::mt19937 random(28);
    for (const FamilyPieces& family : KnownPieces()) {
        for (int round = 0; round < 300; ++round) {
            std::string text;
            LineSplit expected;
            // Between 0 and 29 pieces. Zero gives an empty text whose expected split is all zeros.
            const int count = static_cast<int>(random() % 30);
            for (int k = 0; k < count; ++k) {
                const Piece& piece = family.pieces[random() % family.pieces.size()];
                text += piece.text;
                // The expected figures are the sum of the pieces' own figures. This holds only
                // because no piece leaves state open.
                expected.code += piece.split.code;
                expected.comment += piece.split.comment;
                expected.blank += piece.split.blank;
            }
            // Every third round turns each LF into CR LF and expects the same figures.
            if (round % 3 == 1) {  // CR LF line ends
                std::string crlf;
                for (const char c : text)
                    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
                text = crlf;
            }
            ASSERT_EQ(SplitWhole(family.syntax, text), expected) << family.name << ": " << text;
            // Block sizes from 1 to 80 bytes, so a block can end inside any line or marker.
            const std::size_t step = 1 + random() % 80;
            ASSERT_EQ(SplitInBlocks(family.syntax, text, step), expected)
                << family.name << ", blocks of " << step << ": " << text;
        }
    }
}

// Random bytes built from every family's markers: whatever they make of them, the figures add up
// to the rule's count and do not depend on where the blocks end.
std::string RandomSource(std::mt19937& random) {
    // Markers of every family, openers and closers unpaired, mixed with line ends, CRs and a
    // byte-order mark. No expected split is known, only that it must be consistent.
    static const char* const kPieces[] = {
        "//",   "/*",           "*/",  "#",      "--",   "[[",   "]]",   "[==[",
        "]==]", "{-",           "-}",  "(*",     "*)",   "{",    "}",    "%{",
        "%}",   "<!--",         "-->", "=begin", "=end", "=pod", "=cut", "<<EOF",
        "EOF",  "<<'X'",        "X",   "\"\"\"", "'''",  "\"",   "'",    "`",
        "\\",   "r#\"",         "\"#", "R\"x(",  ")x\"", "REM",  "@",    "$",
        "#|",   "|#",           ";",   "%",      "!",    "C",    "(",    ")",
        "\n",   "\n",           "\n",  "\r\n",   "\r",   " ",    "\t",   "x",
        "a'",   "\xEF\xBB\xBF", "..",  "\n.. ",  "::",   "   ",  ".. _", "|"};
    // Out of 1000 rolls, 6 add a NUL, 3 add 0x1A, 6 add a run of 60 to 259 copies of one of 'x', '
    // ', '-', '*', and the rest add one piece.
    std::uniform_int_distribution<int> pick(0, 999);
    std::string text;
    // Up to 59 pieces, and none at all when the roll is a multiple of 60.
    const int pieces = pick(random) % 60;
    for (int i = 0; i < pieces; ++i) {
        const int roll = pick(random);
        if (roll < 6) {
            text += Nul();
        } else if (roll < 9) {
            text += '\x1A';
        } else if (roll < 15) {
            text += std::string(60 + pick(random) % 200, "x -*"[pick(random) % 4]);
        } else {
            text += kPieces[pick(random) % std::size(kPieces)];
        }
    }
    return text;
}

TEST(LineKindFamilies, RandomBytesSplitIntoTheRulesLinesInAnyBlocks) {
    std::mt19937 random(280);
    for (int round = 0; round < 6000; ++round) {
        const std::string text = RandomSource(random);
        // Families take turns by round, so each one gets about 6000 divided by their count of
        // sources.
        const SampleSyntax& sample = kSampleSyntaxes[round % kSampleSyntaxes.size()];
        const LineSplit whole = SplitWhole(sample.syntax, text);
        // Whatever the split decides, code, comment and blank must add up to the line count from
        // CountLinesInBytes on the same bytes.
        ASSERT_EQ(whole.Lines(), CountLinesInBytes(Bytes(text), text.size()))
            << "round " << round << ", " << sample.name;
        // The whole-text split serves as the expected value for a random block size from 1 to 70.
        const std::size_t step = 1 + random() % 70;
        ASSERT_EQ(SplitInBlocks(sample.syntax, text, step), whole)
            << "round " << round << ", " << sample.name << ", blocks of " << step;
    }
}

// Lines thick with "..." literals, several to a 64-byte chunk and often across a chunk's end, with
// escaped quotes and what stops such a literal (an LF, a NUL, an escaped space, a third quote).
TEST(LineKindFamilies, LiteralsPassedByTheChunksSplitAsByteByByte) {
    // Escaped quotes, lone backslashes, triple quotes, an escaped space and quotes hidden in
    // comments, raw strings and a character literal.
    static const char* const kPieces[] = {
        "\"a\\\"b\"", "\"\\\\\"", "\\", "\"", "\"\"\"", "\"\\ \"",  "'\"'",
        "// \"\n",    "/* \" */", "\n", "x",  "  ",     "r#\"a\"#", "R\"(a)\""};
    std::mt19937 random(2828);
    std::uniform_int_distribution<int> pick(0, 999);
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        // Each round builds 20 to 169 pieces.
        for (int i = 0, pieces = 20 + pick(random) % 150; i < pieces; ++i) {
            const int roll = pick(random);
            if (roll < 3) {
                // A rare NUL, 3 in 1000 rolls, to stop a literal mid-way.
                text += std::string(1, '\0');
            } else if (roll < 55) {
                // A quoted run of 0 to 89 copies of one of 'a', a backslash, a space or an
                // apostrophe. With three backslashes, the last one escapes the closing quote in
                // families that take escapes, so the literal runs on. With two, it closes.
                text += '"' + std::string(pick(random) % 90, "a\\ '"[pick(random) % 4]) + '"';
            } else {
                text += kPieces[pick(random) % std::size(kPieces)];
            }
        }
        const SampleSyntax& sample = kSampleSyntaxes[round % kSampleSyntaxes.size()];
        // Block-fed runs are compared against byte-by-byte feeding, which never takes the chunk
        // path.
        ASSERT_EQ(SplitWhole(sample.syntax, text), SplitInBlocks(sample.syntax, text, 1))
            << "round " << round << ", " << sample.name;
    }
}

}  // namespace
}  // namespace mirrel
