#pragma once
// The split's scanner for the languages of the table: one machine that reads comment markers,
// strings and the oddities a family's rules switch on (FamilyRules.h), fed the bytes of a file
// between its byte-order mark and its first NUL or 0x1A. It ends the lines it reads itself, in
// the tally shared with LineKindCounter, which keeps the line rule, the NUL and the 0x1A.
//
// A marker is decided by looking at most kLookAhead bytes ahead. Where a block ends before the
// decision can be made, Scan stops there and says so; the caller hands the undecided bytes back
// in front of the next block, or with `final` at the end of the file, where a marker cut short is
// no marker.
//
// Docstrings: with kDocstrings, a string that stands as a statement of its own (the first thing
// on its line, outside any bracket, and followed on its last line by nothing but white space and
// comments) is a comment, every line of it; any other string is code.
//
// reStructuredText (kRstComments): a line whose text starts with ".." and white space or its end
// opens a comment, unless what follows makes it a footnote or citation (".. ["), a link target
// (".. _"), a substitution (".. |") or a directive (".. name::"). The comment goes on over the
// lines indented deeper than its "..", and over the blank lines between them; blank lines after
// its last line stay blank. A ".." alone on its line is a comment of that one line when a blank
// line follows. Indentation counts a tab up to the next multiple of eight. A ".." line in a
// literal block or a directive's content opens a comment too: the rule reads lines, not the
// document's structure.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "../LanguageSyntax.h"
#include "../LineKindScan.h"
#include "FamilyRules.h"
#include "FamilyTables.h"

namespace mirrel::line_kinds {

class MarkerScanner {
public:
    static constexpr std::size_t kLookAhead = 64;

    enum class Stop : std::uint8_t {
        End,        // every byte was read
        NeedMore,   // the byte at `at` needs bytes beyond the block to be decided
        Nul,        // at a NUL
        EndOfFile,  // at a 0x1A
    };
    struct Result {
        std::size_t at;
        Stop stop;
    };

    explicit MarkerScanner(const LanguageSyntax& syntax);
    MarkerScanner(const MarkerScanner&) = delete;
    MarkerScanner& operator=(const MarkerScanner&) = delete;

    // Reads data[i, size), where data[0] lies at file offset `base`.
    Result Scan(const unsigned char* data, std::size_t i, std::size_t size, std::uint64_t base,
                bool final, LineTally& tally);

    // Counts the lines held back for a docstring's verdict, before the rest of the file is
    // counted as not text.
    void Settle(LineTally& tally);

    // At the end of the file, before its last line is ended.
    void Finish(LineTally& tally);

private:
    enum class State : std::uint8_t {
        Code,
        LineComment,
        BlockComment,  // m_block says which pair, m_depth how deep
        LongComment,   // --[==[ ... ]==], m_level equal signs
        String,        // m_quote, m_triple, m_stringEscapes
        RustRaw,       // r#"..."#, m_level hashes
        CppRaw,        // R"delim(...)delim"
        LongString,    // [==[ ... ]==]
        HereDocument,  // the lines up to m_delimiter
        LineBlock,     // =begin/=end, POD, %{ %}: whole lines of comment
    };
    enum class LineBlockKind : std::uint8_t { BeginEnd, Pod, Percent, Rst };
    enum class Doc : std::uint8_t { None, InString, AfterClose };
    static constexpr std::size_t kMore = ~std::size_t{0};
    static constexpr unsigned kHistory = 64;  // an indented string prefix, r#"'s hashes
    static constexpr unsigned kMaxDelimiter = 32;

    struct Cursor {
        const unsigned char* data;
        std::size_t size;
        bool final;
    };

    std::size_t Step(const Cursor& c, std::size_t i, std::uint64_t base, LineTally& tally);
    std::size_t StepCode(const Cursor& c, std::size_t i, std::uint64_t base, LineTally& tally);
    std::size_t OpenQuote(const Cursor& c, std::size_t i, LineTally& tally);
    bool PrefixStartsLine(const Cursor& c, std::size_t i, const LineTally& tally) const;
    std::size_t StepString(const Cursor& c, std::size_t i, LineTally& tally);
    std::size_t StepBlock(const Cursor& c, std::size_t i, std::uint64_t base, LineTally& tally);
    // At a ']' in a long comment or string: the position after the "]==]" that closes it (the
    // state back to code), kMore when the block ends inside the bracket, nothing otherwise.
    std::optional<std::size_t> CloseLongBracket(const Cursor& c, std::size_t i);
    std::size_t HereHeader(const Cursor& c, std::size_t i);
    std::size_t OpenCppRaw(const Cursor& c, std::size_t i, LineTally& tally);
    int Match(const Cursor& c, std::size_t i, const Marker& marker) const;
    int MatchLongBracket(const Cursor& c, std::size_t i, unsigned char bracket,
                         unsigned& level) const;
    int MatchAlone(const Cursor& c, std::size_t i, std::string_view marker) const;
    int MatchLineWord(const Cursor& c, std::size_t i, std::string_view word) const;
    int MatchTerminator(const Cursor& c, std::size_t i) const;
    int MatchAssemblerComment(const Cursor& c, std::size_t i) const;
    void CloseString();
    bool LineStart(const Cursor& c, std::size_t i, LineTally& tally);
    // reStructuredText's line starts: what the line at i is, read from its first bytes.
    enum class RstLine : std::uint8_t { Blank, Text, Comment, BareComment };
    int MatchRstLine(const Cursor& c, std::size_t i, RstLine& line, unsigned& indent) const;
    bool RstLineStart(const Cursor& c, std::size_t i, LineTally& tally);
    bool HoldsRstLine(const LineTally& tally) const;
    void LineFeed(std::uint64_t at, LineTally& tally);
    void ResolveDoc(bool comment, LineTally& tally);
    unsigned char Before(const unsigned char* data, std::size_t i, unsigned back) const;
    void KeepHistory(const unsigned char* data, std::size_t size);

    std::shared_ptr<const FamilyTables> m_tables;
    const FamilyRules& m_rules;
    ScanSet m_blockSet;
    ScanSet m_literalSet;

    State m_state = State::Code;
    bool m_atLineStart = true;
    std::array<unsigned char, kHistory> m_history;

    unsigned m_block = 0;
    std::uint32_t m_depth = 0;     // nested block comments or %{ blocks
    std::uint32_t m_brackets = 0;  // brackets open in code, for docstrings
    std::size_t m_scanFrom = 0;    // where the current Scan began, for the look-back
    std::uint64_t m_base = 0;      // the file offset of the current Scan's data[0]
    unsigned m_level = 0;
    unsigned char m_quote = 0;
    bool m_triple = false;
    bool m_stringEscapes = true;
    bool m_stringSpans = false;
    bool m_splice = false;  // a backslash before the LF: the string goes on

    std::array<unsigned char, kMaxDelimiter> m_delimiter{};
    unsigned m_delimiterLength = 0;
    bool m_herePending = false;   // a here-document begins on the next line
    bool m_endsWithLine = false;  // the here-document or line block ends with this line
    LineBlockKind m_lineBlock = LineBlockKind::BeginEnd;

    Doc m_doc = Doc::None;
    std::int64_t m_docLines = 0;

    unsigned m_rstIndent = 0;    // the comment's ".." column
    bool m_rstBare = false;      // the comment is a ".." alone so far
    std::int64_t m_rstHeld = 0;  // blank lines in a comment, until the next line says whose
};

}  // namespace mirrel::line_kinds
