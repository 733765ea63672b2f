/*
 * A fixed set of LanguageSyntax values, each built by the Syntax helper from a family, its quote
 * characters, feature flags and optional comment markers. kSampleSyntaxes pairs 30 of them with a
 * display name so that a test, fuzz target or benchmark can loop over all of them and name the
 * case that fails.
 */
#pragma once
// One syntax per family and oddity, written as the language table would give them, for the
// split's tests, fuzz target and benchmark. They stand apart from the table so that a change of
// a row does not move the cases that pin each scanner down.

#include <array>

#include "engine/lines/LanguageSyntax.h"

namespace mirrel::testing {

// name is only a label for reports. syntax is the value handed to the code under test.
struct SampleSyntax {
    const char* name;
    LanguageSyntax syntax;
};

// Parameters follow the field order below. Any argument left out keeps its default: one double
// quote, no feature flags and empty comment markers. The helper sets only these seven fields;
// every other LanguageSyntax field keeps its default.
inline LanguageSyntax Syntax(SyntaxFamily family, std::string_view quotes = "\"",
                             std::uint32_t features = 0, std::string_view line = {},
                             std::string_view line2 = {}, std::string_view open = {},
                             std::string_view close = {}) {
    LanguageSyntax syntax;
    syntax.family = family;
    syntax.quotes = quotes;
    syntax.features = features;
    syntax.lineComment = line;
    syntax.lineComment2 = line2;
    syntax.blockOpen = open;
    syntax.blockClose = close;
    return syntax;
}

// Family None with the default double quote and nothing else set.
inline const LanguageSyntax kText = Syntax(SyntaxFamily::None);
inline const LanguageSyntax kC = Syntax(SyntaxFamily::CLike, "\"", kCharLiterals | kRawStrings);
inline const LanguageSyntax kRust = Syntax(
    SyntaxFamily::CLike, "\"", kNestedBlocks | kRawStrings | kCharLiterals | kMultilineStrings);
inline const LanguageSyntax kCppAssembler =
    Syntax(SyntaxFamily::CLike, "\"", kCharLiterals | kAssemblerLineComments);
inline const LanguageSyntax kJavaScript = Syntax(SyntaxFamily::CLike, "\"'", kBacktickStrings);
// PHP leaves the first line comment empty and gives "#" as the second, so "#" sits beside whatever
// the CLike family itself uses.
inline const LanguageSyntax kPhp = Syntax(SyntaxFamily::CLike, "\"'", kMultilineStrings, {}, "#");
inline const LanguageSyntax kPython =
    Syntax(SyntaxFamily::Hash, "\"'", kTripleQuotedStrings | kDocstrings);
inline const LanguageSyntax kShell =
    Syntax(SyntaxFamily::Hash, "\"'`", kHereDocuments | kSingleQuoteLiteral | kMultilineStrings);
inline const LanguageSyntax kPerl =
    Syntax(SyntaxFamily::Hash, "\"'", kHereDocuments | kPodBlocks | kMultilineStrings);
inline const LanguageSyntax kRuby =
    Syntax(SyntaxFamily::Hash, "\"'", kHereDocuments | kBeginEndBlocks | kMultilineStrings);
inline const LanguageSyntax kYaml = Syntax(SyntaxFamily::Hash, "\"'");
// Julia is a Hash-family syntax that also names its own block markers, "#=" and "=#", and can nest
// them.
inline const LanguageSyntax kJulia =
    Syntax(SyntaxFamily::Hash, "\"", kNestedBlocks | kTripleQuotedStrings, {}, {}, "#=", "=#");
inline const LanguageSyntax kSql = Syntax(
    SyntaxFamily::DoubleDash, "'\"", kSingleQuoteLiteral | kMultilineStrings, {}, {}, "/*", "*/");
inline const LanguageSyntax kLua = Syntax(SyntaxFamily::DoubleDash, "\"'", kLongBrackets);
inline const LanguageSyntax kHaskell =
    Syntax(SyntaxFamily::DoubleDash, "\"", kNestedBlocks | kCharLiterals, {}, {}, "{-", "-}");
inline const LanguageSyntax kAda = Syntax(SyntaxFamily::DoubleDash, "\"", kCharLiterals);
inline const LanguageSyntax kLisp =
    Syntax(SyntaxFamily::Semicolon, "\"", kNestedBlocks | kMultilineStrings, {}, {}, "#|", "|#");
inline const LanguageSyntax kIni = Syntax(SyntaxFamily::Semicolon, "\"", 0, {}, "#");
inline const LanguageSyntax kErlang = Syntax(SyntaxFamily::Percent, "\"");
// An empty quotes string gives TeX no string delimiters at all.
inline const LanguageSyntax kTeX = Syntax(SyntaxFamily::Percent, "");
inline const LanguageSyntax kMatlab = Syntax(SyntaxFamily::Percent, "'\"", kPercentBlocks);
inline const LanguageSyntax kHtml = Syntax(SyntaxFamily::Markup);
inline const LanguageSyntax kDtd =
    Syntax(SyntaxFamily::Markup, "\"'", kMarkupLiterals | kMultilineStrings);
inline const LanguageSyntax kPascal = Syntax(SyntaxFamily::Pascal, "'");
inline const LanguageSyntax kOCaml = Syntax(SyntaxFamily::ML, "\"", kCharLiterals);
inline const LanguageSyntax kFSharp = Syntax(SyntaxFamily::ML, "\"", kCharLiterals, "//");
inline const LanguageSyntax kFortranFixed = Syntax(SyntaxFamily::Fortran, "'\"", kFixedForm);
inline const LanguageSyntax kFortran = Syntax(SyntaxFamily::Fortran, "'\"");
// Batch files get two line-comment markers, "::" and "REM", on top of the Hash family.
inline const LanguageSyntax kBatchFile = Syntax(SyntaxFamily::Hash, "\"", 0, "::", "REM");
// reStructuredText has no family, no quote characters and only its comment flag.
inline const LanguageSyntax kRst = Syntax(SyntaxFamily::None, "", kRstComments);

// The 30 must match the number of entries. One entry too many fails to compile. One too few leaves
// a trailing element with a null name.
inline const std::array<SampleSyntax, 30> kSampleSyntaxes = {{
    {"text", kText},
    {"C", kC},
    {"Rust", kRust},
    {"JavaScript", kJavaScript},
    {"PHP", kPhp},
    {"Python", kPython},
    {"shell", kShell},
    {"Perl", kPerl},
    {"Ruby", kRuby},
    {"YAML", kYaml},
    {"Julia", kJulia},
    {"SQL", kSql},
    {"Lua", kLua},
    {"Haskell", kHaskell},
    {"Ada", kAda},
    {"Lisp", kLisp},
    {"INI", kIni},
    {"Erlang", kErlang},
    {"TeX", kTeX},
    {"MATLAB", kMatlab},
    {"HTML", kHtml},
    {"Pascal", kPascal},
    {"OCaml", kOCaml},
    {"F#", kFSharp},
    {"Fortran 77", kFortranFixed},
    {"Fortran", kFortran},
    {"batch", kBatchFile},
    {"reStructuredText", kRst},
    {"C#, the project type",
     [] {
         // Built in a lambda because projectSyntax is not a parameter of Syntax. Every other field
         // keeps its default.
         LanguageSyntax syntax;
         syntax.family = SyntaxFamily::ProjectType;
         syntax.projectSyntax = CommentSyntax::CSharp;
         return syntax;
     }()},
    {"preprocessed assembler", kCppAssembler},
}};

}  // namespace mirrel::testing
