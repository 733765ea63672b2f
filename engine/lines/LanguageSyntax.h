#pragma once
// How a language writes comments and strings: the markers that the language table gives each
// language and that the split's scanners read. A family names the scanner; the markers and the
// features tune it, so that a language joins a family by a row of data, not by code.

#include <cstdint>
#include <string_view>

namespace mirrel {

// The comment and string syntax a file is read with.
enum class CommentSyntax : std::uint8_t {
    CFamily,      // C and C++: // with backslash continuation, /* */, raw strings, 1'000
    CSharp,       // // and /* */, verbatim @"", interpolated $"" with holes, raw """ strings
    Java,         // // and /* */, text blocks """
    VisualBasic,  // ' and REM, "" inside strings, interpolated $""
    Assembler,    // ; to the end of the line, strings in ' or " without escapes
};

enum class SyntaxFamily : std::uint8_t {
    ProjectType,  // one of the five project types' own exact rules: `projectSyntax` says which
    None,   // no comments at all (JSON, plain text): a line with anything but white space is code
    CLike,  // line comment (//) and block comment (/* */), strings with backslash escapes
    Hash,   // # to the end of the line (shell, Python, Perl, Ruby, YAML, CMake, Makefile...)
    DoubleDash,  // -- to the end of the line (SQL, Lua, Haskell, Ada, VHDL)
    Semicolon,   // ; to the end of the line (Lisp, Clojure, assembler, INI)
    Percent,     // % to the end of the line (Erlang, TeX, MATLAB)
    Markup,      // <!-- --> only (XML, HTML, Markdown)
    Pascal,      // { } and (* *) blocks, // lines
    ML,          // (* *) blocks that nest (OCaml, F#)
    Fortran,     // ! to the end of the line; in fixed form also C, c or * in column 1
};

// What a family's scanner does beyond its plain markers; a language sets the ones it has.
enum SyntaxFeature : std::uint32_t {
    kNestedBlocks = 1u << 0,         // block comments nest (Rust, Swift, Kotlin, Scala, D, Haskell)
    kTripleQuotedStrings = 1u << 1,  // """ and ''' strings span lines (Python)
    kDocstrings = 1u << 2,           // a string that is a statement of its own is a comment
    kHereDocuments = 1u << 3,        // <<WORD ... WORD (shell, Perl, Ruby)
    kBeginEndBlocks = 1u << 4,       // =begin ... =end at the start of a line (Ruby)
    kPodBlocks = 1u << 5,            // =pod/=head ... =cut at the start of a line (Perl)
    kLongBrackets = 1u << 6,         // --[[ ]] and [==[ ]==] (Lua)
    kPercentBlocks = 1u << 7,        // %{ ... %} on lines of their own (MATLAB)
    kFixedForm = 1u << 8,            // C, c or * in column 1 is a comment (Fortran 77)
    kBacktickStrings = 1u << 9,      // `...` spans lines (JavaScript templates, Go raw strings)
    kRawStrings = 1u << 10,          // r"..." / r#"..."# (Rust), R"(...)" (C++)
    kCharLiterals = 1u << 11,        // '...' is a character, not a string that spans (C-like)
    kSingleQuoteLiteral = 1u << 12,  // '...' is a string without escapes (shell, SQL, Pascal)
    kMultilineStrings = 1u << 13,    // quoted strings run on over line ends (shell, Ruby, SQL,
                                     // Lisp); without it one ends with its line, so that a quote
                                     // that opens no string (in a regular expression, an
                                     // apostrophe in text) takes at most the rest of its line
    kMarkupLiterals = 1u << 14,      // quotes open literals even in markup, where text is plain
                                     // (DTD: entity values hold <!-- as text)
    kRstComments = 1u << 15,         // a ".." line that is no directive, target or footnote is
                                     // a comment, with the lines indented under it
                                     // (reStructuredText; MarkerScanner.h has the rule)
    kAssemblerLineComments = 1u << 16,  // a line that starts with ; @ | or ! is a comment, and so
                                        // is a # line that is no preprocessor directive: the
                                        // comment characters of GNU as's targets, in a file
                                        // that the C preprocessor reads first (.S)
};

struct LanguageSyntax {
    SyntaxFamily family = SyntaxFamily::None;
    CommentSyntax projectSyntax = CommentSyntax::CFamily;  // for SyntaxFamily::ProjectType only
    std::string_view lineComment;   // empty: the family's own (// for CLike, # for Hash...)
    std::string_view lineComment2;  // a second line marker ("#" in PHP, "REM" in batch files)
    std::string_view blockOpen;     // empty: the family's own, or none
    std::string_view blockClose;
    std::string_view quotes = "\"";  // the bytes that open a string
    std::uint32_t features = 0;      // SyntaxFeature bits
};

}  // namespace mirrel
