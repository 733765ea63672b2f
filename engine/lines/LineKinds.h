#pragma once
// Splits the lines of one file into code, comment and blank lines, fed the same raw byte blocks as
// LineRuleCounter and in the same single pass. The lines are exactly those of the line rule
// (LineRule.h), so code + comment + blank always equals its count:
//  - a line holding anything that is neither white space nor comment is code, even when it also
//    holds a comment; a line inside a string literal that spans lines is code;
//  - a line touched by a comment and otherwise white space is a comment, a line wholly inside a
//    block comment included;
//  - any other line is blank (white space is space, tab, CR, VT, FF, and a UTF-8 byte-order mark
//    at the start of the file);
//  - a file that holds a NUL before its end is not text: its lines are counted by the rule and
//    every one of them is code.
//  - a docstring (a string that stands as a statement of its own, in a language that has them)
//    is a comment, every line of it.
// The five project types are read by their own state machine here; a language of the table by
// its family's scanner (families/MarkerScanner.h). Both are byte-class state machines: no regular
// expressions, no line buffer, a few bytes of look-back and look-ahead kept across blocks, so
// memory does not grow with line length or file size.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "LanguageSyntax.h"
#include "LineKindScan.h"
#include "LineRule.h"
#include "LineSplit.h"
#include "families/MarkerScanner.h"

namespace mirrel {

// The syntax of a project type (1 to 5). Any other number, such as the 0 of a count by extension,
// reads the file as C: most languages a user would add by extension (C, other C++ suffixes,
// JavaScript, Go, Rust...) share its comment markers, and a file without them simply has none.
CommentSyntax CommentSyntaxOf(int projectType);

class LineKindCounter {
public:
    explicit LineKindCounter(int projectType) : LineKindCounter(CommentSyntaxOf(projectType)) {}
    explicit LineKindCounter(CommentSyntax syntax);
    // A language of the language table, read by its family's scanner (families/); a project
    // type's syntax by that type's own rules.
    explicit LineKindCounter(const LanguageSyntax& syntax);

    // Feeds the next bytes. Returns false once the line rule has ended the file, exactly when
    // LineRuleCounter::Feed would for the same bytes.
    bool Feed(const unsigned char* data, std::size_t size);

    // Marks the end of the file. Call once, after the last Feed, also when Feed returned false.
    void Finish();

    // The split of the lines fed so far; complete after Finish.
    LineSplit Split() const;

    // False once a NUL has been read: the file counts as all code.
    bool IsText() const { return !m_binaryRest; }

private:
    enum class State : std::uint8_t {
        Code,
        StatementStart,  // VB: only white space since the line or a ':' began; REM may follow
        RemR,
        RemRE,
        RemREM,
        Slash,  // a '/' that may open a comment
        LineComment,
        LineCommentBackslash,  // C: a backslash, maybe followed by white space, in a // comment
        BlockComment,
        BlockCommentStar,
        QuoteRun,           // opening quotes being counted: "" is empty, """ opens a raw string
        String,             // inside a literal; m_string says which kind
        StringEscape,       // after a backslash
        StringEscapeSpace,  // C: a backslash followed by white space, perhaps a line splice
        StringQuote,        // quotes inside a literal that may close it
        StringBrace,        // '{' in an interpolated literal: a hole or a literal brace
        RawDelimiter,       // C++: reading the delimiter of R"delim(
        RawClose,           // C++: matching )delim"
    };

    enum class StringKind : std::uint8_t {
        Escaped,       // backslash escapes; ends at the end of the line when unterminated
        Plain,         // no escapes; ends at the end of the line when unterminated
        Doubled,       // "" stands for a quote; spans lines (C# verbatim, VB)
        RawDelimited,  // C++ R"delim(...)delim"
        RawQuoted,     // ends at a run of m_rawQuotes quotes (C# raw strings, Java text blocks)
    };

    struct StringSyntax {
        StringKind kind = StringKind::Escaped;
        unsigned char quote = '"';
        bool escapes = false;       // backslash escapes inside a raw-quoted literal (Java)
        bool interpolated = false;  // '{' opens a hole of code
        std::uint8_t rawQuotes = 0;
        std::uint8_t dollars = 0;  // braces that open a hole in a raw interpolated literal
    };

    // An interpolation hole: the literal to return to and the braces opened inside the hole.
    struct Hole {
        StringSyntax string;
        std::uint32_t braces = 0;
    };

    static constexpr unsigned kHistory = 8;
    static constexpr unsigned kMaxHoles = 16;
    static constexpr unsigned kMaxRawDelimiter = 16;

    std::size_t Scan(const unsigned char* data, std::size_t begin, std::size_t size);
    std::size_t MatchByteOrderMark(const unsigned char* data, std::size_t size);
    std::size_t SkipQuiet(const unsigned char* data, std::size_t i, std::size_t size);
    bool Step(const unsigned char* data, std::size_t i);
    bool StepCode(const unsigned char* data, std::size_t i);
    bool StepString(unsigned char byte);
    void StartRawQuoted();
    void OnLineFeed();
    void UseString(const StringSyntax& string);
    void OpenString(const StringSyntax& string);
    void CloseString();
    bool StringEndsWithLine() const;
    void OpenHole();
    void UseCodeTable();
    unsigned char Before(const unsigned char* data, std::size_t i, unsigned back) const;
    void KeepHistory(const unsigned char* data, std::size_t size);
    void EnterBinary(std::uint64_t nulOffset);
    bool FeedFamily(const unsigned char* data, std::size_t size);
    bool ScanFamily(const unsigned char* data, std::size_t size);
    bool FamilyStopped(const line_kinds::MarkerScanner::Result& result, const unsigned char* data,
                       std::size_t size, std::uint64_t base, const unsigned char* rest,
                       std::size_t restSize);
    void FinishFamily();
    State LineStartState() const;

    CommentSyntax m_syntax;
    State m_state;
    const line_kinds::ScanSet* m_codeSet;  // the Code state's bytes (braces count in holes)
    line_kinds::LineTally m_tally;
    std::uint64_t m_consumed = 0;  // bytes read before this block (or up to the end of the file)
    unsigned m_byteOrderMark = 0;  // bytes of a UTF-8 byte-order mark matched at the start
    bool m_pastByteOrderMark = false;
    bool m_ended = false;
    bool m_finished = false;
    std::array<unsigned char, kHistory> m_history;  // the bytes before the current block

    StringSyntax m_string;
    const line_kinds::ScanSet* m_stringSet = nullptr;  // the String state's bytes
    unsigned m_run = 0;  // quotes, braces or delimiter characters matched so far
    std::array<unsigned char, kMaxRawDelimiter> m_delimiter{};
    unsigned m_delimiterLength = 0;
    std::array<Hole, kMaxHoles> m_holes{};
    unsigned m_holeCount = 0;

    // A language of the table: its family's scanner, and the bytes it could not yet decide on
    // at the end of the last block, handed back in front of the next one.
    std::optional<line_kinds::MarkerScanner> m_family;
    static constexpr std::size_t kCarry = line_kinds::MarkerScanner::kLookAhead;
    std::array<unsigned char, 2 * kCarry> m_carry{};
    std::size_t m_carryLength = 0;

    // Once a NUL is read, the rest of the file is counted by the rule itself.
    std::optional<LineRuleCounter> m_binaryRest;
    std::int64_t m_linesBeforeBinary = 0;
};

// The split of a whole byte string, as a file of these bytes would be split.
LineSplit SplitLinesInBytes(int projectType, const unsigned char* data, std::size_t size);
LineSplit SplitLinesInBytes(const LanguageSyntax& syntax, const unsigned char* data,
                            std::size_t size);

}  // namespace mirrel
