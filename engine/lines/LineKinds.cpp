/*
 * Counts the code, comment and blank lines of a file fed in blocks, or, after a NUL, hands the
 * rest to a line rule counter. With a LanguageSyntax of another family, Feed sends each block to
 * m_family's scanner and keeps a carry of bytes it could not yet decide on. Otherwise Scan
 * alternates SkipQuiet's fast runs with Step, one byte at a time, on the bytes that can change the
 * state, and OnLineFeed ends each line into m_tally. KeepHistory keeps the file's last bytes so
 * that Before can look back across a block boundary. After the last Feed, Finish closes the open
 * line and Split reports.
 */
#include "LineKinds.h"

#include <algorithm>
#include <cstring>

#include "LineKindScan.h"

namespace mirrel {

using namespace line_kinds;
using line_kinds::MarkerScanner;

namespace {

constexpr unsigned char kNul = 0x00;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kEndOfFile = 0x1A;
// Matched one byte at a time, possibly across blocks, by MatchByteOrderMark through the
// m_byteOrderMark count.
constexpr unsigned char kByteOrderMark[] = {0xEF, 0xBB, 0xBF};

// Each set is built at compile time from its class table, with the nibble masks that the vector
// loops in RunCode, RunBlockComment and FindSpecial read.
constexpr ScanSet kCFamilyCodeSet = MakeScanSet(kCFamilyCode);
constexpr ScanSet kCSharpHoleCodeSet = MakeScanSet(kCSharpHoleCode);
constexpr ScanSet kVisualBasicCodeSet = MakeScanSet(kVisualBasicCode);
constexpr ScanSet kVisualBasicHoleCodeSet = MakeScanSet(kVisualBasicHoleCode);
constexpr ScanSet kAssemblerCodeSet = MakeScanSet(kAssemblerCode);
constexpr ScanSet kLineCommentSplicedSet = MakeScanSet(kLineCommentSpliced);
constexpr ScanSet kLineCommentSet = MakeScanSet(kLineComment);
constexpr ScanSet kDoubleQuotedEscapedSet = MakeScanSet(kDoubleQuotedEscaped);
constexpr ScanSet kSingleQuotedEscapedSet = MakeScanSet(kSingleQuotedEscaped);
constexpr ScanSet kDoubleQuotedSet = MakeScanSet(kDoubleQuoted);
constexpr ScanSet kSingleQuotedSet = MakeScanSet(kSingleQuoted);
constexpr ScanSet kDoubleQuotedEscapedHolesSet = MakeScanSet(kDoubleQuotedEscapedHoles);
constexpr ScanSet kDoubleQuotedHolesSet = MakeScanSet(kDoubleQuotedHoles);
constexpr ScanSet kRawDelimitedSet = MakeScanSet(kRawDelimited);

// C#, Java and C share their code bytes; in an interpolation hole the braces count too, since a
// '}' may end the hole.
const ScanSet& CodeSet(CommentSyntax syntax, bool inHole) {
    // Assembler has no interpolated literals, so inHole makes no difference there.
    switch (syntax) {
        case CommentSyntax::CSharp:
            return inHole ? kCSharpHoleCodeSet : kCFamilyCodeSet;
        case CommentSyntax::VisualBasic:
            return inHole ? kVisualBasicHoleCodeSet : kVisualBasicCodeSet;
        case CommentSyntax::Assembler:
            return kAssemblerCodeSet;
        case CommentSyntax::CFamily:
        case CommentSyntax::Java:
            break;
    }
    // Reached for CFamily and Java, whose code bytes are the C ones.
    return kCFamilyCodeSet;
}

// Fields in order: splices, quotePrefixes, digitSeparators, singleQuotes, blockComments. C repeats
// 'R' to fill the three prefix slots, so a " after R is left to the state machine's raw literal
// check; C# leaves its @ and $ literals to StepCode the same way.
constexpr InlineLiterals kCFamilyInline{true, {'R', 'R', 'R'}, true, true, true};
constexpr InlineLiterals kCSharpInline{false, {'@', '$', '$'}, false, true, true};
constexpr InlineLiterals kJavaInline{false, {}, false, true, true};

// The literals the code loop passes over by itself: those whose rules need no state.
const InlineLiterals* InlineLiteralsOf(CommentSyntax syntax) {
    switch (syntax) {
        case CommentSyntax::CFamily:
            return &kCFamilyInline;
        case CommentSyntax::CSharp:
            return &kCSharpInline;
        case CommentSyntax::Java:
            return &kJavaInline;
        case CommentSyntax::VisualBasic:
        case CommentSyntax::Assembler:
            break;
    }
    // VB and assembler get no inline literals, so RunCode stops at each of their quotes and
    // StepCode reads it.
    return nullptr;
}

}  // namespace

// A project-type syntax only picks the comment syntax. Any other family delegates as CFamily and
// then sets m_family, which from then on sends every Feed through FeedFamily instead of the
// built-in state machine.
LineKindCounter::LineKindCounter(const LanguageSyntax& syntax)
    : LineKindCounter(syntax.family == SyntaxFamily::ProjectType ? syntax.projectSyntax
                                                                 : CommentSyntax::CFamily) {
    if (syntax.family != SyntaxFamily::ProjectType) m_family.emplace(syntax);
}

// Numbers outside 2 to 5 fall back to CFamily.
CommentSyntax CommentSyntaxOf(int projectType) {
    switch (projectType) {
        case 2:
            return CommentSyntax::CSharp;
        case 3:
            return CommentSyntax::Java;
        case 4:
            return CommentSyntax::VisualBasic;
        case 5:
            return CommentSyntax::Assembler;
        default:
            return CommentSyntax::CFamily;  // type 1, and a count by extension
    }
}

LineKindCounter::LineKindCounter(CommentSyntax syntax)
    : m_syntax(syntax), m_state(LineStartState()) {
    // Before the first byte the look-backs see spaces, so a quote at the start of the file is
    // neither after a word nor after an R prefix.
    m_history.fill(' ');
    UseCodeTable();
    // Gives m_stringSet a table from the start, matching the default m_string.
    UseString(m_string);
}

LineKindCounter::State LineKindCounter::LineStartState() const {
    // In VB each line starts a statement, the only place where REM opens a comment.
    return m_syntax == CommentSyntax::VisualBasic ? State::StatementStart : State::Code;
}

// Must follow every change of m_holeCount, so that '{' and '}' are special exactly while a hole is
// open.
void LineKindCounter::UseCodeTable() { m_codeSet = &CodeSet(m_syntax, m_holeCount > 0); }

// Picks the byte set FindSpecial uses inside the literal: the quote, plus '\\' where escapes apply
// and '{' where holes do. For example, an Escaped literal with quote '\'' gets
// kSingleQuotedEscapedSet, while an interpolated Escaped one with '"' also stops at '{'.
void LineKindCounter::UseString(const StringSyntax& string) {
    m_string = string;
    const bool doubleQuote = string.quote == '"';
    const ScanSet* set = &kDoubleQuotedSet;
    switch (string.kind) {
        case StringKind::Escaped:
            set = !doubleQuote          ? &kSingleQuotedEscapedSet
                  : string.interpolated ? &kDoubleQuotedEscapedHolesSet
                                        : &kDoubleQuotedEscapedSet;
            break;
        case StringKind::Plain:
            set = doubleQuote ? &kDoubleQuotedSet : &kSingleQuotedSet;
            break;
        case StringKind::Doubled:
            set = string.interpolated ? &kDoubleQuotedHolesSet : &kDoubleQuotedSet;
            break;
        case StringKind::RawDelimited:
            set = &kRawDelimitedSet;
            break;
        case StringKind::RawQuoted:
            set = string.escapes        ? &kDoubleQuotedEscapedSet
                  : string.interpolated ? &kDoubleQuotedHolesSet
                                        : &kDoubleQuotedSet;
            break;
    }
    m_stringSet = set;
}

void LineKindCounter::OpenString(const StringSyntax& string) {
    UseString(string);
    m_state = State::String;
    // The opening quote alone makes its line a code line.
    m_tally.hasCode = true;
}

// Escaped and plain literals cannot span lines: an unterminated one ends with its line.
bool LineKindCounter::StringEndsWithLine() const {
    return m_string.kind == StringKind::Escaped || m_string.kind == StringKind::Plain;
}

// m_holeCount is left as it is, so a literal closed inside a hole returns to that hole's code
// table; m_run is cleared for the next quote or brace count.
void LineKindCounter::CloseString() {
    m_state = State::Code;
    m_run = 0;
}

// Three or more opening quotes: a C# raw literal closed by as many, or a Java text block.
void LineKindCounter::StartRawQuoted() {
    // A Java text block always closes with three quotes and keeps its escapes. A C# raw literal
    // closes with as many quotes as opened it, capped at 255 to fit rawQuotes: """" opens one that
    // only """" ends.
    StringSyntax raw = m_string;
    raw.kind = StringKind::RawQuoted;
    raw.escapes = m_syntax == CommentSyntax::Java;
    raw.rawQuotes = static_cast<std::uint8_t>(raw.escapes ? 3 : std::min(m_run, 255u));
    UseString(raw);
    m_state = State::String;
    m_run = 0;
}

void LineKindCounter::OpenHole() {
    // kMaxHoles bounds the m_holes array, so the brace is kept as literal text rather than
    // overrunning it.
    if (m_holeCount == kMaxHoles) {  // nested deeper than real code goes: keep it literal text
        m_state = State::String;
        return;
    }
    // The literal is saved with the hole so that the '}' ending the hole can resume it; braces
    // counts the nested '{' still open.
    m_holes[m_holeCount++] = Hole{m_string, 0};
    UseCodeTable();
    m_state = State::Code;
}

unsigned char LineKindCounter::Before(const unsigned char* data, std::size_t i,
                                      unsigned back) const {
    // Reads the byte `back` places before data[i], taking it from the previous blocks' history
    // when it lies before data[0]: with i = 1 and back = 3 it reads m_history[kHistory - 2]. Needs
    // back <= i + kHistory.
    return back <= i ? data[i - back] : m_history[kHistory - (back - i)];
}

void LineKindCounter::KeepHistory(const unsigned char* data, std::size_t size) {
    // Keeps the last kHistory bytes of the file so far: a long block fills the history with its
    // tail, and a short one shifts the older bytes left by its size and appends itself.
    if (size >= kHistory) {
        std::memcpy(m_history.data(), data + size - kHistory, kHistory);
    } else {
        std::memmove(m_history.data(), m_history.data() + size, kHistory - size);
        std::memcpy(m_history.data() + kHistory - size, data, size);
    }
}

// An LF ends the line in every state; what the next line starts in depends on the state.
void LineKindCounter::OnLineFeed() {
    const bool cFamily = m_syntax == CommentSyntax::CFamily;
    switch (m_state) {
        case State::Code:
        case State::StatementStart:
            m_state = LineStartState();
            break;
        // "R", "RE" or a lone '/' at the end of a line were code, not the start of REM or a
        // comment.
        case State::RemR:
        case State::RemRE:
        case State::Slash:
            m_tally.hasCode = true;
            m_state = LineStartState();
            break;
        // A bare REM at the end of a line is a comment with no text.
        case State::RemREM:
            m_tally.hasComment = true;
            m_state = LineStartState();
            break;
        case State::LineComment:
            m_state = LineStartState();
            break;
        // Only white space followed the backslash, so the LF is spliced and the comment goes on
        // into the next line.
        case State::LineCommentBackslash:
            m_state = State::LineComment;
            break;  // continued
        case State::BlockComment:
        case State::BlockCommentStar:
            m_state = State::BlockComment;
            break;
        case State::QuoteRun:
            // Three or more quotes at the end of a line open a raw literal or text block whose
            // text starts on the next line; one or two quotes are closed here.
            if (m_run >= 3) {
                StartRawQuoted();
            } else {
                CloseString();  // "" or an unterminated "
            }
            break;
        case State::String:
            if (StringEndsWithLine()) CloseString();
            break;
        case State::StringEscape:
        case State::StringEscapeSpace:
            // A C line splice, or an escaped line end in a text block, continues the literal.
            if (cFamily || !StringEndsWithLine()) {
                m_state = State::String;
            } else {
                CloseString();
            }
            break;
        // In a Doubled literal the quote before the LF was its closing one; in a raw quoted one a
        // short run of quotes is text.
        case State::StringQuote:
            if (m_string.kind == StringKind::Doubled) {
                CloseString();
            } else {
                m_state = State::String;
            }
            break;
        // A single '{' before the LF opens a hole, except in a raw quoted literal, where too few
        // braces are text.
        case State::StringBrace:
            if (m_string.kind == StringKind::RawQuoted) {
                m_state = State::String;
            } else {
                OpenHole();
            }
            break;
        case State::RawDelimiter:
            // R"delim with no '(' on its line is not a raw literal.
            CloseString();
            break;  // not a raw literal
        case State::RawClose:
            m_state = State::String;
            break;
    }
    // The line is counted first, and then the next line starts marked by the state it opens in: a
    // line inside a block comment counts as comment even when blank, and one inside a multi-line
    // literal counts as code.
    m_tally.EndLine();
    if (m_state == State::LineComment || m_state == State::BlockComment) {
        m_tally.hasComment = true;
    } else if (m_state == State::String) {
        m_tally.hasCode = true;
    }
}

// A byte that the Code state's classes mark special (or any byte handed back to Code).
bool LineKindCounter::StepCode(const unsigned char* data, std::size_t i) {
    const unsigned char byte = data[i];
    // Non-special bytes arrive here when Step hands a byte back to Code; they only mark the line.
    const std::uint8_t byteClass = (*m_codeSet->classes)[byte];
    if (byteClass != kSpecial) {
        if (byteClass == kCodeByte) m_tally.hasCode = true;
        return true;
    }
    switch (byte) {
        case '/':
            m_state = State::Slash;
            return true;
        case ';':  // assembler
            m_tally.hasComment = true;
            m_state = State::LineComment;
            return true;
        case ':':  // VB: a new statement, where REM may stand
            m_tally.hasCode = true;
            m_state = State::StatementStart;
            return true;
        case '{':  // in a hole
            m_tally.hasCode = true;
            // '{' is special only in the hole tables, so m_holeCount is at least one here.
            ++m_holes[m_holeCount - 1].braces;
            return true;
        case '}': {
            m_tally.hasCode = true;
            // Braces opened inside the hole are closed first; only a '}' with none left ends the
            // hole.
            Hole& hole = m_holes[m_holeCount - 1];
            if (hole.braces > 0) {
                --hole.braces;
                return true;
            }
            --m_holeCount;  // the hole ends: back into its literal
            UseCodeTable();
            UseString(hole.string);
            m_state = State::String;
            return true;
        }
        case '\'': {
            switch (m_syntax) {
                case CommentSyntax::VisualBasic:
                    m_tally.hasComment = true;
                    m_state = State::LineComment;
                    return true;
                case CommentSyntax::Assembler:
                    OpenString({StringKind::Plain, '\''});
                    return true;
                case CommentSyntax::CFamily: {
                    // After a word a quote is a digit separator (1'000, 0xFF'FF), unless the word
                    // is an encoding prefix of a character literal: L'a', u'a', U'a', u8'a'.
                    const unsigned char previous = Before(data, i, 1);
                    const bool afterWord = IsWordByte(previous);
                    const bool prefix = ((previous == 'L' || previous == 'u' || previous == 'U') &&
                                         !IsWordByte(Before(data, i, 2))) ||
                                        (previous == '8' && Before(data, i, 2) == 'u' &&
                                         !IsWordByte(Before(data, i, 3)));
                    if (afterWord && !prefix) {
                        m_tally.hasCode = true;
                        return true;
                    }
                    break;
                }
                default:
                    break;
            }
            OpenString({StringKind::Escaped, '\''});
            return true;
        }
        case '"':
            break;
        default:
            return true;  // not reached: every special byte is named above
    }

    // A double quote.
    switch (m_syntax) {
        case CommentSyntax::CFamily: {
            // R"delim( opens a raw literal, also after the prefixes u8, u, U and L.
            const unsigned char r = Before(data, i, 1);
            const unsigned char p = Before(data, i, 2);
            const bool raw =
                r == 'R' &&
                (!IsWordByte(p) ||
                 ((p == 'L' || p == 'u' || p == 'U') && !IsWordByte(Before(data, i, 3))) ||
                 (p == '8' && Before(data, i, 3) == 'u' && !IsWordByte(Before(data, i, 4))));
            if (raw) {
                m_tally.hasCode = true;
                m_delimiterLength = 0;
                m_state = State::RawDelimiter;
                return true;
            }
            OpenString({StringKind::Escaped, '"'});
            return true;
        }
        case CommentSyntax::CSharp: {
            // The prefixes: @ verbatim, $ interpolated ($$ for a raw literal with {{ holes).
            unsigned dollars = 0;
            bool verbatim = false;
            // Counts the run of '$' and '@' just before the quote, in any order, as far as the
            // history reaches: $@" gives an interpolated Doubled literal, and $$" an Escaped one
            // with dollars 2, which becomes a raw literal needing {{ for a hole if a """ follows.
            for (unsigned back = 1; back <= kHistory; ++back) {
                const unsigned char b = Before(data, i, back);
                if (b == '$') {
                    ++dollars;
                } else if (b == '@') {
                    verbatim = true;
                } else {
                    break;
                }
            }
            StringSyntax string{verbatim ? StringKind::Doubled : StringKind::Escaped, '"'};
            string.interpolated = dollars > 0;
            string.dollars = static_cast<std::uint8_t>(dollars);
            OpenString(string);
            // A verbatim literal has no raw form, so its quote run is not counted.
            if (!verbatim) {  // maybe "" or the """ of a raw literal
                m_state = State::QuoteRun;
                m_run = 1;
            }
            return true;
        }
        case CommentSyntax::Java:
            OpenString({StringKind::Escaped, '"'});
            m_state = State::QuoteRun;
            m_run = 1;
            return true;
        case CommentSyntax::VisualBasic: {
            StringSyntax string{StringKind::Doubled, '"'};
            // Only the byte right before the quote decides interpolation.
            string.interpolated = Before(data, i, 1) == '$';
            string.dollars = string.interpolated ? 1 : 0;
            OpenString(string);
            return true;
        }
        case CommentSyntax::Assembler:
            OpenString({StringKind::Plain, '"'});
            return true;
    }
    return true;
}

// Returns false when the byte must be looked at again in the new state.
bool LineKindCounter::StepString(unsigned char byte) {
    switch (m_state) {
        case State::QuoteRun:
            if (byte == '"') {
                if (m_run < 255) ++m_run;
                return true;
            }
            // One quote then another byte: the byte is the literal's first text. Two: the literal
            // was "" and the byte is code again. Three or more: a raw literal.
            if (m_run == 1) {
                m_state = State::String;
            } else if (m_run == 2) {
                CloseString();  // an empty literal
            } else {
                StartRawQuoted();
            }
            return false;
        case State::String:
            switch (m_string.kind) {
                case StringKind::Escaped:
                    if (byte == m_string.quote) {
                        CloseString();
                    } else if (byte == '\\') {
                        m_state = State::StringEscape;
                    } else if (byte == '{' && m_string.interpolated) {
                        m_state = State::StringBrace;
                    }
                    return true;
                case StringKind::Plain:
                    if (byte == m_string.quote) CloseString();
                    return true;
                case StringKind::Doubled:
                    if (byte == '"') {
                        m_state = State::StringQuote;
                    } else if (byte == '{' && m_string.interpolated) {
                        m_state = State::StringBrace;
                    }
                    return true;
                case StringKind::RawDelimited:
                    // A ')' may begin the closing )delim", which RawClose checks.
                    if (byte == ')') {
                        m_state = State::RawClose;
                        m_run = 0;
                    }
                    return true;
                case StringKind::RawQuoted:
                    if (byte == '"') {
                        m_state = State::StringQuote;
                        m_run = 1;
                    } else if (byte == '\\' && m_string.escapes) {
                        m_state = State::StringEscape;
                    } else if (byte == '{' && m_string.interpolated) {
                        // m_run counts the opening braces; with one dollar or none the first '{'
                        // already opens the hole.
                        m_run = 1;
                        if (m_string.dollars <= 1) {
                            OpenHole();
                        } else {
                            m_state = State::StringBrace;
                        }
                    }
                    return true;
            }
            return true;
        case State::StringEscape:
            // In C a backslash followed by white space and then an LF still splices, so the white
            // space is waited out in StringEscapeSpace.
            m_state = m_syntax == CommentSyntax::CFamily && IsWhiteSpace(byte)
                          ? State::StringEscapeSpace
                          : State::String;
            return true;
        case State::StringEscapeSpace:  // white space after a backslash, an LF would splice
            if (IsWhiteSpace(byte)) return true;
            m_state = State::String;
            return false;
        case State::StringQuote:
            if (m_string.kind == StringKind::Doubled) {
                if (byte == '"') {  // "" stands for one quote
                    m_state = State::String;
                    return true;
                }
                CloseString();
                return false;
            }
            // With rawQuotes 3, the first quote entered here with m_run 1 and the next two bring
            // it to 3 and close; a shorter run returns to the text and the byte is read again.
            if (byte == '"') {
                if (++m_run >= m_string.rawQuotes) CloseString();
                return true;
            }
            m_state = State::String;
            return false;
        case State::StringBrace:
            if (m_string.kind == StringKind::RawQuoted) {  // $$"""...{{hole}}..."""
                // For $$"""...""" a hole needs as many braces as the literal had dollars: {{ with
                // two dollars opens one, while a lone { is text.
                if (byte == '{') {
                    if (++m_run >= m_string.dollars) OpenHole();
                    return true;
                }
                m_state = State::String;
                return false;
            }
            if (byte == '{') {  // {{ is a literal brace
                m_state = State::String;
                return true;
            }
            // A '{' followed by another byte opens a hole, and that byte is read again as the
            // hole's first code.
            OpenHole();
            return false;
        case State::RawDelimiter:
            if (byte == '(') {
                UseString({StringKind::RawDelimited, '"'});
                m_state = State::String;
                return true;
            }
            // A delimiter byte is kept up to kMaxRawDelimiter; a ')', a backslash, white space or
            // a delimiter that is too long makes it an ordinary literal, and the byte is read
            // again in it.
            if (m_delimiterLength < kMaxRawDelimiter && byte != ')' && byte != '\\' &&
                !IsWhiteSpace(byte)) {
                m_delimiter[m_delimiterLength++] = byte;
                return true;
            }
            // Not a raw literal after all: read on as an ordinary one.
            UseString({StringKind::Escaped, '"'});
            m_state = State::String;
            return false;
        case State::RawClose:
            // In R"ab(x)a)ab" the first ')' starts a match and 'a' is matched, then the second ')'
            // restarts it, 'a' and 'b' complete it and the '"' closes. Any other mismatching byte
            // returns to the text.
            if (m_run < m_delimiterLength) {
                if (byte == m_delimiter[m_run]) {
                    ++m_run;
                    return true;
                }
            } else if (byte == '"') {
                CloseString();
                return true;
            }
            if (byte == ')') {
                m_run = 0;
            } else {
                m_state = State::String;
            }
            return true;
        default:
            return true;
    }
}

// One byte that is neither LF, NUL nor 0x1A. Returns false when the state changed and the byte
// is to be looked at again in the new state.
bool LineKindCounter::Step(const unsigned char* data, std::size_t i) {
    const unsigned char byte = data[i];
    switch (m_state) {
        case State::Code:
            return StepCode(data, i);
        case State::StatementStart:
            // White space before a statement leaves the line's kind undecided.
            if (IsWhiteSpace(byte)) return true;
            if (byte == 'R' || byte == 'r') {
                m_state = State::RemR;
                return true;
            }
            m_state = State::Code;
            return false;
        case State::RemR:
        case State::RemRE: {
            const unsigned char want = m_state == State::RemR ? 'e' : 'm';
            // Setting bit 0x20 lowers ASCII letters, so 'E' (0x45) becomes 'e' (0x65) and REM
            // matches in any case.
            if ((byte | 0x20) == want) {
                m_state = m_state == State::RemR ? State::RemRE : State::RemREM;
                return true;
            }
            m_tally.hasCode = true;  // a word that begins like REM
            m_state = State::Code;
            return false;
        }
        case State::RemREM:
            // REM followed by a word byte, as in REMARK, is a name and so code; any other byte
            // starts the comment and is taken into it.
            if (IsWordByte(byte)) {  // REMARK, Remove...
                m_tally.hasCode = true;
                m_state = State::Code;
                return false;
            }
            m_tally.hasComment = true;
            m_state = State::LineComment;
            return true;
        case State::Slash:
            if (byte == '/') {
                m_tally.hasComment = true;
                m_state = State::LineComment;
                return true;
            }
            if (byte == '*') {
                m_tally.hasComment = true;
                m_state = State::BlockComment;
                return true;
            }
            // The '/' was code, and the byte after it is read again in Code.
            m_tally.hasCode = true;  // a division
            m_state = State::Code;
            return false;
        case State::LineComment:
            if (byte == '\\' && m_syntax == CommentSyntax::CFamily) {
                m_state = State::LineCommentBackslash;
            }
            return true;
        case State::LineCommentBackslash:
            // A backslash, then only white space up to the LF, continues the comment.
            if (!IsWhiteSpace(byte) && byte != '\\') m_state = State::LineComment;
            return true;
        case State::BlockComment:
            if (byte == '*') m_state = State::BlockCommentStar;
            return true;
        case State::BlockCommentStar:
            if (byte == '/') {
                m_state = State::Code;
            } else if (byte != '*') {
                m_state = State::BlockComment;
            }
            return true;
        default:
            return StepString(byte);
    }
}

// Passes over the bytes that cannot change the state, as far as the next one that can.
std::size_t LineKindCounter::SkipQuiet(const unsigned char* data, std::size_t i, std::size_t size) {
    switch (m_state) {
        // m_consumed is the file offset of data[0], since Feed only advances it after the block.
        // Inside a hole no literals are passed inline, so each of its quotes goes through
        // StepCode.
        case State::Code:
            // In VB a line starts a statement, where REM may stand: the LF is the state machine's.
            return RunCode(data, i, size, *m_codeSet, m_syntax != CommentSyntax::VisualBasic,
                           m_consumed, m_tally,
                           m_holeCount == 0 ? InlineLiteralsOf(m_syntax) : nullptr);
        case State::StatementStart:
            while (i < size && IsWhiteSpace(data[i])) ++i;
            return i;
        case State::LineComment:
            return FindSpecial(
                data, i, size,
                m_syntax == CommentSyntax::CFamily ? kLineCommentSplicedSet : kLineCommentSet);
        case State::BlockComment:
            return RunBlockComment(data, i, size, m_consumed, m_tally);
        case State::String:
            return FindSpecial(data, i, size, *m_stringSet);
        // The states that last a byte or a few are stepped one byte at a time.
        default:
            return i;
    }
}

// Returns where the scan stopped: at the end of the block, or at a NUL or 0x1A.
std::size_t LineKindCounter::Scan(const unsigned char* data, std::size_t i, std::size_t size) {
    // A stop at a NUL or 0x1A leaves i there for Feed to read; an LF sets lineStart to the offset
    // just after it.
    while (i < size) {
        i = SkipQuiet(data, i, size);
        if (i == size) break;
        const unsigned char byte = data[i];
        if (byte == kLineFeed) {
            OnLineFeed();
            m_tally.lineStart = m_consumed + i + 1;
            ++i;
            continue;
        }
        if (byte == kNul || byte == kEndOfFile) break;
        // Each false changes the state, and the same byte is stepped again until it is taken.
        while (!Step(data, i)) {
        }
        ++i;
    }
    return i;
}

// A UTF-8 byte-order mark is white space; the bytes of a partial one are code.
std::size_t LineKindCounter::MatchByteOrderMark(const unsigned char* data, std::size_t size) {
    std::size_t i = 0;
    // m_byteOrderMark counts the bytes matched so far, across blocks: a block of just EF BB leaves
    // it at 2, undecided, and a next block starting with BF completes it. After EF 41 only the EF
    // is skipped, as a code byte, and the 41 is scanned.
    while (i < size && m_byteOrderMark < 3 && data[i] == kByteOrderMark[m_byteOrderMark]) {
        ++m_byteOrderMark;
        ++i;
    }
    if (m_byteOrderMark == 3 || i < size) {
        m_pastByteOrderMark = true;
        if (m_byteOrderMark > 0 && m_byteOrderMark < 3) {
            m_tally.hasCode = true;
            m_state = State::Code;
        }
    }
    return i;
}

// The first NUL: from here the rule counts the rest, started in the state it would be in now.
// Before a NUL every byte is one character and the current line is one piece sequence, so
// the rule's state is its lines so far and the current line's length modulo the piece.
void LineKindCounter::EnterBinary(std::uint64_t nulOffset) {
    // Only lines already ended are kept; the current line is rebuilt in the rule counter's state.
    m_linesBeforeBinary = m_tally.Split().Lines();
    m_binaryRest.emplace();
    if (nulOffset > m_tally.lineStart) {
        const unsigned piece = LineRuleCounter::kPieceLength;
        const auto length = static_cast<unsigned>((nulOffset - m_tally.lineStart) % piece);
        unsigned char filler[LineRuleCounter::kPieceLength];
        std::memset(filler, 'x', sizeof filler);
        m_binaryRest->Feed(filler, length == 0 ? piece : length);
    }
}

// Where the family's scanner stopped short of a block's end: true when the file goes on.
// `rest` is what follows data[size) in the file so far (after a carry, the block itself).
bool LineKindCounter::FamilyStopped(const MarkerScanner::Result& result, const unsigned char* data,
                                    std::size_t size, std::uint64_t base, const unsigned char* rest,
                                    std::size_t restSize) {
    // NeedMore means the scanner needs bytes past the block to decide at result.at.
    if (result.stop == MarkerScanner::Stop::NeedMore) {
        // A NUL or 0x1A ahead ends the text where it stands: nothing after it can decide.
        const unsigned char* tail = data + result.at;
        const std::size_t tailSize = size - result.at;
        if (std::memchr(tail, kNul, tailSize) || std::memchr(tail, kEndOfFile, tailSize)) {
            // The rescan's true flag is the one FinishFamily passes when no more bytes will
            // follow; its result is handled again here.
            return FamilyStopped(m_family->Scan(data, result.at, size, base, true, m_tally), data,
                                 size, base, rest, restSize);
        }
        m_carryLength = size - result.at;  // less than kCarry: the scanner looks no further
        std::memmove(m_carry.data(), data + result.at, m_carryLength);
        return true;
    }
    // Any stop other than NeedMore, End and EndOfFile is taken as the NUL where binary counting
    // starts.
    if (result.stop == MarkerScanner::Stop::End) return true;
    m_consumed = base + result.at;
    if (result.stop == MarkerScanner::Stop::EndOfFile) {
        m_ended = true;
        return false;
    }
    // The family's open state is settled into the tally before the lines so far are taken.
    m_family->Settle(m_tally);
    EnterBinary(m_consumed);
    m_ended = !m_binaryRest->Feed(data + result.at, size - result.at);
    // After a carried scan, `rest` is the part of the block that was not copied behind the carry.
    if (!m_ended && restSize > 0) m_ended = !m_binaryRest->Feed(rest, restSize);
    return !m_ended;
}

// The bytes carried over from the last block first, with enough of this one for the scanner to
// decide on them; then the rest of the block.
bool LineKindCounter::FeedFamily(const unsigned char* data, std::size_t size) {
    // The byte-order mark is matched only until it is decided, possibly over several blocks.
    std::size_t i = m_pastByteOrderMark ? 0 : MatchByteOrderMark(data, size);
    const std::uint64_t start = m_consumed;
    // m_consumed moves on first, so `start` is the offset of data[0] and a stop inside the block
    // sets m_consumed back to its own offset.
    m_consumed += size;  // the file offset of the next block's first byte
    if (m_carryLength > 0) {
        const std::size_t carried = m_carryLength;
        // The carried bytes are at most kCarry, so m_carry holds them with up to kCarry bytes of
        // this block behind them; base is the file offset of m_carry[0].
        const std::size_t taken = std::min(size, kCarry);
        std::memcpy(m_carry.data() + carried, data, taken);
        m_carryLength = 0;
        const std::uint64_t base = start - carried;
        const MarkerScanner::Result result =
            m_family->Scan(m_carry.data(), 0, carried + taken, base, false, m_tally);
        // The scan goes on in the block itself when the carry was decided (End), or when the
        // scanner needs more at a point in the copied part of the block while the block has more
        // bytes than were copied. Otherwise the stop is handled on the carry buffer.
        if (result.stop != MarkerScanner::Stop::End &&
            !(result.stop == MarkerScanner::Stop::NeedMore && result.at >= carried &&
              taken < size)) {
            return FamilyStopped(result, m_carry.data(), carried + taken, base, data + taken,
                                 size - taken);
        }
        // result.at counts from the carry's start, so subtracting the carried length gives the
        // same position in data.
        i = result.at - carried;
    }
    const MarkerScanner::Result result = m_family->Scan(data, i, size, start, false, m_tally);
    if (result.stop == MarkerScanner::Stop::End) return true;
    return FamilyStopped(result, data, size, start, nullptr, 0);
}

// The carried bytes, now that nothing follows them.
void LineKindCounter::FinishFamily() {
    // The last carried bytes are scanned with the flag that says nothing follows.
    if (m_carryLength > 0) {
        const std::size_t carried = m_carryLength;
        m_carryLength = 0;
        const std::uint64_t base = m_consumed - carried;
        const MarkerScanner::Result result =
            m_family->Scan(m_carry.data(), 0, carried, base, true, m_tally);
        if (result.stop != MarkerScanner::Stop::End) {
            FamilyStopped(result, m_carry.data(), carried, base, nullptr, 0);
            // The carry ended in a NUL, so the binary counter owns the rest and the family's own
            // Finish is skipped.
            if (m_binaryRest) {
                m_binaryRest->Finish();
                return;
            }
        }
    }
    m_family->Finish(m_tally);
}

// Returns false once the file has ended at a 0x1A or the rule counter has declined more bytes;
// later calls do nothing.
bool LineKindCounter::Feed(const unsigned char* data, std::size_t size) {
    if (m_ended) return false;
    if (m_binaryRest) {
        m_ended = !m_binaryRest->Feed(data, size);
        return !m_ended;
    }
    if (m_family) return FeedFamily(data, size);
    std::size_t i = m_pastByteOrderMark ? 0 : MatchByteOrderMark(data, size);
    i = Scan(data, i, size);
    if (i == size) {
        m_consumed += size;
        KeepHistory(data, size);
        return true;
    }
    const std::uint64_t stop = m_consumed + i;
    m_consumed = stop;
    // Scan stopped short, so data[i] is a NUL or 0x1A: a 0x1A ends the text and a NUL starts
    // binary counting at its own offset.
    if (data[i] == kEndOfFile) {
        m_ended = true;
        return false;
    }
    EnterBinary(stop);
    m_ended = !m_binaryRest->Feed(data + i, size - i);
    return !m_ended;
}

void LineKindCounter::Finish() {
    // m_finished makes repeated calls do nothing.
    if (m_finished) return;
    m_finished = true;
    if (m_binaryRest) {
        m_binaryRest->Finish();
        return;
    }
    // A byte-order mark cut short by the end of the file counts as code.
    if (!m_pastByteOrderMark && m_byteOrderMark > 0 && m_byteOrderMark < 3) m_tally.hasCode = true;
    if (m_family) {
        FinishFamily();
        if (m_binaryRest) return;
        if (m_consumed > m_tally.lineStart) m_tally.EndLine();
        return;
    }
    switch (m_state) {
        // A '/', "R" or "RE" still pending at the end of the file was code, and a bare REM a
        // comment.
        case State::Slash:
        case State::RemR:
        case State::RemRE:
            m_tally.hasCode = true;
            break;
        case State::RemREM:
            m_tally.hasComment = true;
            break;
        default:
            break;
    }
    // The last line counts only if bytes follow the last LF: "a\nb" gives two lines and "a\n" one.
    if (m_consumed > m_tally.lineStart) m_tally.EndLine();
}

LineSplit LineKindCounter::Split() const {
    // After a NUL every line is reported in the first field, as code: the lines before it plus
    // those the rule counter found.
    if (m_binaryRest) return LineSplit{m_linesBeforeBinary + m_binaryRest->Lines(), 0, 0};
    return m_tally.Split();
}

// Counts a whole file held in memory; Feed's result is not needed, since Finish and Split also
// handle a counter that ended early.
LineSplit SplitLinesInBytes(int projectType, const unsigned char* data, std::size_t size) {
    LineKindCounter counter(projectType);
    counter.Feed(data, size);
    counter.Finish();
    return counter.Split();
}

LineSplit SplitLinesInBytes(const LanguageSyntax& syntax, const unsigned char* data,
                            std::size_t size) {
    LineKindCounter counter(syntax);
    counter.Feed(data, size);
    counter.Finish();
    return counter.Split();
}

}  // namespace mirrel
