#pragma once
// A language's syntax (LanguageSyntax.h) resolved into what the family scanner reads: each
// family's own markers where the language gives none, and the family's habits with quotes,
// backslashes and apostrophes. Each family's defaults sit in one function of FamilyRules.cpp.

#include <array>
#include <cstdint>
#include <string_view>

#include "../LanguageSyntax.h"

namespace mirrel::line_kinds {

// A comment marker of at most 8 bytes. A marker made of letters (REM, dnl) is a word: it counts
// where a word begins, in any case, and not when a letter, digit or '_' follows it.
struct Marker {
    static constexpr unsigned kMaxSize = 8;
    std::array<unsigned char, kMaxSize> bytes{};
    std::uint8_t size = 0;
    bool word = false;

    static Marker Of(std::string_view text);
    bool Empty() const { return size == 0; }
};

struct BlockMarkers {
    Marker open;
    Marker close;
};

struct FamilyRules {
    bool comments = true;  // false: no comments at all, only code and blank lines
    std::array<Marker, 2> lineMarkers;
    std::array<BlockMarkers, 2> blocks;
    bool nestedBlocks = false;

    std::array<unsigned char, 4> quotes{};  // bytes that open a string
    std::uint8_t quoteCount = 0;
    bool escapes = true;            // a backslash escapes the next byte of a string
    bool rawSingleQuotes = false;   // '...' has no escapes even where "..." has
    bool multilineStrings = false;  // quoted strings run on over line ends
    bool tripleQuotes = false;
    bool backticks = false;
    bool rawStrings = false;
    bool charLiterals = false;
    bool docstrings = false;
    bool hereDocuments = false;
    bool beginEndBlocks = false;
    bool podBlocks = false;
    bool longBrackets = false;
    bool percentBlocks = false;
    bool fixedForm = false;
    bool rstComments = false;
    bool assemblerLineComments = false;

    bool codeEscapes = false;         // a backslash in code takes the next byte along (\; \% \')
    unsigned char characterMark = 0;  // $x is a character (Erlang): x is never a marker
    bool primes = false;              // ' after a name or a closing bracket is an operator
    bool dollarHash = false;          // $# and ${# are code (shell, Perl)
};

FamilyRules RulesOf(const LanguageSyntax& syntax);

}  // namespace mirrel::line_kinds
