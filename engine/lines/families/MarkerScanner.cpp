#include "MarkerScanner.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace mirrel::line_kinds {
namespace {

constexpr unsigned char kNul = 0x00;
constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kEndOfFile = 0x1A;

// What a look at the bytes ahead found.
constexpr int kNo = 0;
constexpr int kYes = 1;
constexpr int kUndecided = -1;  // the block ended first

constexpr unsigned kMaxLongLevel = 16;  // [================[ is as far as a long bracket goes
constexpr unsigned kMaxRawHashes = 6;   // r######"...
constexpr ScanSet kLineSet = MakeScanSet(kLineComment);

bool IsLetter(unsigned char byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

bool EndsLine(unsigned char byte) {
    return byte == kLineFeed || byte == kNul || byte == kEndOfFile;
}

bool FirstMatches(unsigned char byte, const Marker& marker) {
    if (marker.Empty()) return false;
    return marker.word ? (byte | 0x20) == (marker.bytes[0] | 0x20) : byte == marker.bytes[0];
}

}  // namespace

MarkerScanner::MarkerScanner(const LanguageSyntax& syntax)
    : m_tables(FamilyTables::Of(syntax)), m_rules(m_tables->rules) {
    m_history.fill(' ');
}

unsigned char MarkerScanner::Before(const unsigned char* data, std::size_t i, unsigned back) const {
    const std::size_t read = i - m_scanFrom;
    return back <= read ? data[i - back] : m_history[kHistory - (back - read)];
}

void MarkerScanner::KeepHistory(const unsigned char* data, std::size_t size) {
    data += m_scanFrom;
    size -= m_scanFrom;
    if (size >= kHistory) {
        std::memcpy(m_history.data(), data + size - kHistory, kHistory);
    } else {
        std::memmove(m_history.data(), m_history.data() + size, kHistory - size);
        std::memcpy(m_history.data() + kHistory - size, data, size);
    }
}

// The marker at i: its bytes (in any case for a word, which must also stand alone).
int MarkerScanner::Match(const Cursor& c, std::size_t i, const Marker& marker) const {
    if (marker.word && IsWordByte(Before(c.data, i, 1))) return kNo;
    for (unsigned k = 0; k < marker.size; ++k) {
        if (i + k >= c.size) return c.final ? kNo : kUndecided;
        const unsigned char byte = c.data[i + k];
        if (marker.word ? (byte | 0x20) != (marker.bytes[k] | 0x20) : byte != marker.bytes[k]) {
            return kNo;
        }
    }
    if (!marker.word) return kYes;
    if (i + marker.size >= c.size) return c.final ? kYes : kUndecided;
    return IsWordByte(c.data[i + marker.size]) ? kNo : kYes;
}

// [==[ or ]==]: the bracket, up to kMaxLongLevel equal signs, the bracket again.
int MarkerScanner::MatchLongBracket(const Cursor& c, std::size_t i, unsigned char bracket,
                                    unsigned& level) const {
    for (std::size_t k = i;; ++k) {
        if (k >= c.size) return c.final ? kNo : kUndecided;
        const unsigned char byte = c.data[k];
        if (k == i) {
            if (byte != bracket) return kNo;
        } else if (byte == bracket) {
            level = static_cast<unsigned>(k - i - 1);
            return kYes;
        } else if (byte != '=' || k - i > kMaxLongLevel) {
            return kNo;
        }
    }
}

// A marker alone on its line but for white space, looked at from the line's start.
int MarkerScanner::MatchAlone(const Cursor& c, std::size_t i, std::string_view marker) const {
    std::size_t k = i;
    const auto skipSpace = [&] {
        while (k < c.size && k - i < kLookAhead && IsWhiteSpace(c.data[k])) ++k;
    };
    skipSpace();
    for (const char want : marker) {
        if (k >= c.size) return c.final || k - i >= kLookAhead ? kNo : kUndecided;
        if (c.data[k++] != static_cast<unsigned char>(want)) return kNo;
    }
    skipSpace();
    if (k - i >= kLookAhead) return kNo;
    if (k >= c.size) return c.final ? kYes : kUndecided;
    return c.data[k] == kLineFeed ? kYes : kNo;
}

// A word at the line's start, followed by anything but a letter, digit or '_' (=begin, =cut).
int MarkerScanner::MatchLineWord(const Cursor& c, std::size_t i, std::string_view word) const {
    for (std::size_t k = 0; k <= word.size(); ++k) {
        if (i + k >= c.size) return c.final ? (k == word.size() ? kYes : kNo) : kUndecided;
        const unsigned char byte = c.data[i + k];
        if (k == word.size()) return IsWordByte(byte) ? kNo : kYes;
        if (byte != static_cast<unsigned char>(word[k])) return kNo;
    }
    return kNo;
}

// The line that ends a here-document: its word, with white space around it.
int MarkerScanner::MatchTerminator(const Cursor& c, std::size_t i) const {
    const std::string_view word(reinterpret_cast<const char*>(m_delimiter.data()),
                                m_delimiterLength);
    return MatchAlone(c, i, word);
}

// A line of preprocessed assembler whose first byte but white space is one of ; @ | ! (the
// comment characters of GNU as's targets), or a # that opens no preprocessor directive.
int MarkerScanner::MatchAssemblerComment(const Cursor& c, std::size_t i) const {
    static constexpr std::string_view kDirectives[] = {
        "define", "elif",  "elifdef", "elifndef", "else",   "endif",        "error",
        "if",     "ifdef", "ifndef",  "include",  "import", "include_next", "line",
        "pragma", "undef", "warning", "ident",    "assert", "unassert"};
    std::size_t k = i;
    const auto at = [&](std::size_t n) -> int {  // kUndecided past the block, -2 past the file
        if (n - i >= kLookAhead) return -2;
        if (n >= c.size) return c.final ? -2 : kUndecided;
        return c.data[n];
    };
    int byte = at(k);
    while (byte == ' ' || byte == '\t') byte = at(++k);
    if (byte == kUndecided) return kUndecided;
    if (byte == ';' && at(k + 1) == kUndecided) return kUndecided;
    if (byte == ';' && at(k + 1) == ';') {
        // IA-64's stop: ";;" alone, or before a // comment or a splice, is code.
        byte = at(k += 2);
        while (byte == ' ' || byte == '\t' || byte == '\r') byte = at(++k);
        if (byte == kUndecided) return kUndecided;
        if (byte == '/') {
            const int next = at(k + 1);
            if (next == kUndecided) return kUndecided;
            return next == '/' ? kNo : kYes;
        }
        return byte == -2 || byte == '\n' || byte == '\\' ? kNo : kYes;
    }
    if (byte == ';' || byte == '@' || byte == '|' || byte == '!') return kYes;
    if (byte != '#') return kNo;
    byte = at(++k);
    while (byte == ' ' || byte == '\t') byte = at(++k);
    if (byte == kUndecided) return kUndecided;
    const std::size_t word = k;
    while (byte >= 0 && (IsLetter(static_cast<unsigned char>(byte)) || byte == '_')) byte = at(++k);
    if (byte == kUndecided) return kUndecided;
    const std::string_view name(reinterpret_cast<const char*>(c.data) + word, k - word);
    for (const std::string_view directive : kDirectives) {
        if (name == directive) return kNo;
    }
    return kYes;
}

void MarkerScanner::ResolveDoc(bool comment, LineTally& tally) {
    tally.kinds[comment ? 1 : 0] += m_docLines;
    m_docLines = 0;
    m_doc = Doc::None;
    (comment ? tally.hasComment : tally.hasCode) = true;
}

void MarkerScanner::CloseString() {
    m_state = State::Code;
    if (m_doc == Doc::InString) m_doc = Doc::AfterClose;
}

// What a line's first bytes decide before anything else is read: column-1 comments, the
// lines that open and close the blocks of whole lines, the end of a here-document.
bool MarkerScanner::LineStart(const Cursor& c, std::size_t i, LineTally& tally) {
    const unsigned char byte = c.data[i];
    int found = kNo;
    if (m_rules.rstComments) return RstLineStart(c, i, tally);
    switch (m_state) {
        case State::Code:
            if (m_rules.assemblerLineComments) {
                // A line spliced onto the one before by a backslash goes on with it (an operand
                // such as #4 may begin it).
                const unsigned char last = Before(c.data, i, 2);
                if (last == '\\' || (last == '\r' && Before(c.data, i, 3) == '\\')) return true;
                found = MatchAssemblerComment(c, i);
                if (found == kUndecided) return false;
                if (found == kYes) {
                    m_state = State::LineComment;
                    tally.hasComment = true;
                }
                return true;
            }
            if (m_rules.fixedForm && (byte == 'C' || byte == 'c' || byte == '*')) {
                m_state = State::LineComment;
                tally.hasComment = true;
                return true;
            }
            if (byte == '=' && m_rules.beginEndBlocks) {
                found = MatchLineWord(c, i, "=begin");
                if (found == kUndecided) return false;
                if (found == kYes) m_lineBlock = LineBlockKind::BeginEnd;
            }
            if (byte == '=' && m_rules.podBlocks && found == kNo) {
                if (i + 1 >= c.size && !c.final) return false;
                found = i + 1 < c.size && IsLetter(c.data[i + 1]) ? kYes : kNo;
                if (found == kYes) m_lineBlock = LineBlockKind::Pod;
            }
            if (m_rules.percentBlocks && found == kNo) {
                found = MatchAlone(c, i, "%{");
                if (found == kUndecided) return false;
                if (found == kYes) {
                    m_lineBlock = LineBlockKind::Percent;
                    m_depth = 1;
                }
            }
            if (found == kYes) {
                m_state = State::LineBlock;
                m_endsWithLine = false;
                tally.hasComment = true;
            }
            return true;
        case State::LineBlock:
            switch (m_lineBlock) {
                case LineBlockKind::BeginEnd:
                    found = MatchLineWord(c, i, "=end");
                    break;
                case LineBlockKind::Pod:
                    found = MatchLineWord(c, i, "=cut");
                    break;
                case LineBlockKind::Percent:
                    found = MatchAlone(c, i, "%{");
                    if (found == kYes) {
                        ++m_depth;
                        return true;
                    }
                    if (found == kNo) found = MatchAlone(c, i, "%}");
                    if (found == kYes && --m_depth > 0) return true;
                    break;
                case LineBlockKind::Rst:  // read by RstLineStart
                    break;
            }
            if (found == kUndecided) return false;
            m_endsWithLine = found == kYes;
            return true;
        case State::HereDocument:
            found = MatchTerminator(c, i);
            if (found == kUndecided) return false;
            m_endsWithLine = found == kYes;
            return true;
        default:
            return true;
    }
}

// The line at i for reStructuredText: blank, text, or a comment's ".." line (bare when nothing
// follows the ".."), and its indentation. kUndecided when the block ends before that is known; the
// bytes looked at stay within kLookAhead of i, and a line that needs more is text, or a comment
// once its ".." has been read.
int MarkerScanner::MatchRstLine(const Cursor& c, std::size_t i, RstLine& line,
                                unsigned& indent) const {
    constexpr int kFileEnd = -1;       // the file ends here
    constexpr int kBlockFileEnd = -2;  // the block ends here
    constexpr int kTooFar = -3;        // beyond the look-ahead
    const auto at = [&](std::size_t k) -> int {
        if (k - i >= kLookAhead) return kTooFar;
        if (k >= c.size) return c.final ? kFileEnd : kBlockFileEnd;
        return c.data[k];
    };
    std::size_t k = i;
    indent = 0;
    int byte = at(k);
    for (; byte >= 0 && IsWhiteSpace(static_cast<unsigned char>(byte)); byte = at(++k)) {
        indent = byte == '\t' ? (indent / 8 + 1) * 8 : indent + 1;
    }
    if (byte == kBlockFileEnd) return kUndecided;
    if (byte == kFileEnd || byte == kLineFeed) {
        line = RstLine::Blank;
        return kYes;
    }
    line = RstLine::Text;
    if (byte != '.') return kYes;  // kTooFar too: indented deeper than anything read
    byte = at(k + 1);
    if (byte == kBlockFileEnd) return kUndecided;
    if (byte != '.') return kYes;
    byte = at(k + 2);
    if (byte == kBlockFileEnd) return kUndecided;
    if (byte >= 0 && byte != kLineFeed && !IsWhiteSpace(static_cast<unsigned char>(byte))) {
        return kYes;  // "..." or "..name": text
    }
    // ".." and white space: a comment, unless a footnote, target, substitution or directive.
    k += 2;
    for (; byte >= 0 && IsWhiteSpace(static_cast<unsigned char>(byte)); byte = at(++k)) {
    }
    if (byte == kBlockFileEnd) return kUndecided;
    if (byte == kFileEnd || byte == kLineFeed) {
        line = RstLine::BareComment;
        return kYes;
    }
    line = RstLine::Comment;
    if (byte == '[' || byte == '_' || byte == '|') {
        line = RstLine::Text;
        return kYes;
    }
    // A directive: a name of letters, digits and single - _ + . : and then "::" with white space
    // or the line's end after it.
    for (const std::size_t name = k;; byte = at(++k)) {
        if (byte == kBlockFileEnd) return kUndecided;
        if (byte < 0) return kYes;
        if (byte == ':') {
            const int next = at(k + 1);
            if (next == kBlockFileEnd) return kUndecided;
            if (next != ':') continue;
            const int after = at(k + 2);
            if (after == kBlockFileEnd) return kUndecided;
            if (k > name && (after == kFileEnd || after == kLineFeed ||
                             (after >= 0 && IsWhiteSpace(static_cast<unsigned char>(after))))) {
                line = RstLine::Text;
            }
            return kYes;
        }
        if (!IsWordByte(static_cast<unsigned char>(byte)) && byte != '-' && byte != '+' &&
            byte != '.') {
            return kYes;
        }
    }
}

bool MarkerScanner::RstLineStart(const Cursor& c, std::size_t i, LineTally& tally) {
    RstLine line = RstLine::Text;
    unsigned indent = 0;
    if (MatchRstLine(c, i, line, indent) == kUndecided) return false;
    if (line == RstLine::Blank) return true;                    // held at its LF, or blank
    if (m_state == State::LineBlock && indent > m_rstIndent) {  // the comment goes on
        tally.kinds[1] += m_rstHeld;
        m_rstHeld = 0;
        m_rstBare = false;
        tally.hasComment = true;
        return true;
    }
    tally.kinds[2] += m_rstHeld;  // the comment, if any, ended before this line
    m_rstHeld = 0;
    m_state = State::Code;
    if (line == RstLine::Comment || line == RstLine::BareComment) {
        m_state = State::LineBlock;
        m_lineBlock = LineBlockKind::Rst;
        m_rstIndent = indent;
        m_rstBare = line == RstLine::BareComment;
        tally.hasComment = true;
    }
    return true;
}

// A line with nothing on it, in a reStructuredText comment: whether it is held until the next
// line with text (it may lie inside the comment). After a bare "..", it ends the comment.
bool MarkerScanner::HoldsRstLine(const LineTally& tally) const {
    if (m_state != State::LineBlock || m_lineBlock != LineBlockKind::Rst) return false;
    return !tally.hasCode && !tally.hasComment && !m_rstBare;
}

void MarkerScanner::LineFeed(std::uint64_t at, LineTally& tally) {
    switch (m_state) {
        case State::LineComment:
            m_state = State::Code;
            break;
        case State::String:
            if (!m_stringSpans && !m_splice) {  // unterminated: it ends with its line
                m_state = State::Code;
                if (m_doc == Doc::InString) ResolveDoc(false, tally);
            }
            break;
        case State::HereDocument:
        case State::LineBlock:
            if (m_endsWithLine) m_state = State::Code;
            m_endsWithLine = false;
            // A blank line after a ".." alone: that was the whole comment.
            if (m_lineBlock == LineBlockKind::Rst && m_rstBare && !tally.hasCode &&
                !tally.hasComment) {
                m_state = State::Code;
            }
            break;
        case State::Code:
            if (m_herePending) m_state = State::HereDocument;
            m_herePending = false;
            break;
        default:
            break;
    }
    m_splice = false;
    if (m_doc == Doc::InString) {  // held back until the string's end says what it was
        ++m_docLines;
        tally.hasCode = tally.hasComment = false;
    } else if (HoldsRstLine(tally)) {
        ++m_rstHeld;  // inside the comment or after it: the next line that holds text tells
    } else {
        if (m_doc == Doc::AfterClose) ResolveDoc(true, tally);
        tally.EndLine();
    }
    tally.lineStart = at + 1;
    m_atLineStart = true;
    switch (m_state) {
        case State::LineBlock:
            // A line of a reStructuredText comment is one only if it is indented under it.
            if (m_lineBlock != LineBlockKind::Rst) tally.hasComment = true;
            break;
        case State::BlockComment:
        case State::LongComment:
            tally.hasComment = true;
            break;
        case State::String:
        case State::RustRaw:
        case State::CppRaw:
        case State::LongString:
        case State::HereDocument:
            if (m_doc == Doc::None) tally.hasCode = true;
            break;
        default:
            break;
    }
}

// <<WORD, <<-WORD, <<~WORD, <<'WORD', <<"WORD": a here-document begins on the next line. A word
// without quotes is in capitals, so that a shift (1<<n, list << item) is never taken for one.
// Returns where to go on.
std::size_t MarkerScanner::HereHeader(const Cursor& c, std::size_t i) {
    std::size_t k = i + 1;
    const auto more = [&] { return k >= c.size; };
    if (more()) return c.final ? i + 1 : kMore;
    if (c.data[k] != '<') return i + 1;
    ++k;
    if (more()) return c.final ? k : kMore;
    if (c.data[k] == '<') return k + 1;  // <<< is a here-string
    if (c.data[k] == '-' || c.data[k] == '~') ++k;
    while (k < c.size && k - i < kLookAhead && (c.data[k] == ' ' || c.data[k] == '\t')) ++k;
    if (more()) return c.final || k - i >= kLookAhead ? k : kMore;
    unsigned char quote = 0;
    if (c.data[k] == '\'' || c.data[k] == '"') quote = c.data[k++];
    const std::size_t word = k;
    while (k < c.size && k - i < kLookAhead && IsWordByte(c.data[k])) ++k;
    if (k - i >= kLookAhead) return i + 2;
    if (more() && !c.final) return kMore;
    const std::size_t length = k - word;
    if (length == 0 || length > kMaxDelimiter) return i + 2;
    if (c.data[word] >= '0' && c.data[word] <= '9') return i + 2;
    if (quote != 0) {
        if (more() || c.data[k] != quote) return i + 2;
        ++k;
    } else {
        for (std::size_t w = word; w < word + length; ++w) {
            if (c.data[w] >= 'a' && c.data[w] <= 'z') return i + 2;
        }
    }
    if (!m_herePending) {  // a second one on the same line is not followed
        std::memcpy(m_delimiter.data(), c.data + word, length);
        m_delimiterLength = static_cast<unsigned>(length);
        m_herePending = true;
    }
    return k;
}

// R"delim( after the quote at i: the delimiter, up to 16 bytes, then '('. Anything else is an
// ordinary string.
std::size_t MarkerScanner::OpenCppRaw(const Cursor& c, std::size_t i, LineTally& tally) {
    for (std::size_t k = i + 1;; ++k) {
        if (k >= c.size) {
            if (!c.final) return kMore;
            break;
        }
        const unsigned char byte = c.data[k];
        if (byte == '(') {
            m_delimiterLength = static_cast<unsigned>(k - i - 1);
            std::memcpy(m_delimiter.data(), c.data + i + 1, m_delimiterLength);
            m_state = State::CppRaw;
            tally.hasCode = true;
            return k + 1;
        }
        if (k - i > 16 || byte == ')' || byte == '\\' || IsWhiteSpace(byte) || EndsLine(byte)) {
            break;
        }
    }
    return kNo;
}

// r"""...""", u'...': the quote at i follows a string prefix with only white space before it
// on its line.
bool MarkerScanner::PrefixStartsLine(const Cursor& c, std::size_t i, const LineTally& tally) const {
    const auto isPrefix = [](unsigned char byte) {
        byte |= 0x20;
        return byte == 'r' || byte == 'u' || byte == 'b' || byte == 'f';
    };
    // As far back as Before reaches wherever the blocks end, so that the verdict is the same.
    constexpr std::size_t reach = kHistory;
    unsigned back = 1;
    while (back <= 2 && back <= reach && isPrefix(Before(c.data, i, back))) ++back;
    if (back == 1) return false;
    const std::uint64_t quote = m_base + i;
    for (std::uint64_t at = quote - (back - 1);; ++back) {  // `at`: the first byte checked so far
        if (at == tally.lineStart) return true;
        if (at < tally.lineStart || back > reach || !IsWhiteSpace(Before(c.data, i, back))) {
            return false;
        }
        --at;
    }
}

std::size_t MarkerScanner::OpenQuote(const Cursor& c, std::size_t i, LineTally& tally) {
    const unsigned char byte = c.data[i];
    const unsigned char before = Before(c.data, i, 1);
    if (byte == '\'') {
        if (m_rules.primes && (IsWordByte(before) || before == ')' || before == ']' ||
                               before == '}' || before == '.' || before == '\'')) {
            tally.hasCode = true;  // x', A', X'Length
            return i + 1;
        }
        if (m_rules.charLiterals) {
            // 'a with no quote after it is a lifetime, a label or a type variable.
            if (i + 2 >= c.size && !c.final) return kMore;
            if (i + 1 < c.size && IsWordByte(c.data[i + 1]) &&
                !(i + 2 < c.size && c.data[i + 2] == '\'')) {
                tally.hasCode = true;
                return i + 1;
            }
        }
    }
    bool isQuote = false;
    for (unsigned q = 0; q < m_rules.quoteCount; ++q)
        isQuote = isQuote || m_rules.quotes[q] == byte;
    const bool charLiteral = byte == '\'' && m_rules.charLiterals;
    const bool backtick = byte == '`' && m_rules.backticks;
    if (!isQuote && !charLiteral && !backtick) {
        tally.hasCode = true;
        return i + 1;
    }
    std::size_t next = i + 1;
    bool triple = false;
    if (m_rules.tripleQuotes && !charLiteral && !backtick) {
        if (i + 2 >= c.size && !c.final) return kMore;
        triple = i + 2 < c.size && c.data[i + 1] == byte && c.data[i + 2] == byte;
        if (triple) next = i + 3;
    }
    if (m_rules.rawStrings && byte == '"') {
        unsigned hashes = 0;
        while (hashes < kMaxRawHashes && Before(c.data, i, hashes + 1) == '#') ++hashes;
        const unsigned char prefix = Before(c.data, i, hashes + 1);
        const unsigned char p2 = Before(c.data, i, hashes + 2);
        if (prefix == 'r' &&
            (!IsWordByte(p2) || (p2 == 'b' && !IsWordByte(Before(c.data, i, hashes + 3))))) {
            m_state = State::RustRaw;
            m_level = hashes;
            tally.hasCode = true;
            return i + 1;
        }
        const unsigned char p3 = Before(c.data, i, 3);
        if (prefix == 'R' && hashes == 0 &&
            (!IsWordByte(p2) || ((p2 == 'L' || p2 == 'u' || p2 == 'U') && !IsWordByte(p3)) ||
             (p2 == '8' && p3 == 'u' && !IsWordByte(Before(c.data, i, 4))))) {
            const std::size_t raw = OpenCppRaw(c, i, tally);
            if (raw != kNo) return raw;
        }
    }
    if (m_rules.docstrings && m_doc == Doc::None && !tally.hasComment && m_brackets == 0 &&
        (!tally.hasCode || PrefixStartsLine(c, i, tally))) {
        m_doc = Doc::InString;  // maybe a docstring: its lines wait for its end
        m_docLines = 0;
        tally.hasCode = false;  // nothing but its prefix came before it
    } else {
        tally.hasCode = true;
    }
    m_state = State::String;
    m_quote = byte;
    m_triple = triple;
    // $'...' takes backslash escapes even where '...' does not (shell).
    m_stringEscapes =
        charLiteral || backtick ||
        (m_rules.escapes && !(byte == '\'' && m_rules.rawSingleQuotes && before != '$'));
    m_stringSpans = triple || backtick || (m_rules.multilineStrings && !charLiteral);
    return next;
}

std::size_t MarkerScanner::StepCode(const Cursor& c, std::size_t i, std::uint64_t base,
                                    LineTally& tally) {
    const unsigned char byte = c.data[i];
    if (m_doc == Doc::AfterClose) {
        if (IsWhiteSpace(byte)) return i + 1;
        // Only a comment may follow a docstring on its line.
        int comment = kNo;
        for (const Marker& marker : m_rules.lineMarkers) {
            if (comment == kNo && FirstMatches(byte, marker)) comment = Match(c, i, marker);
        }
        for (const BlockMarkers& block : m_rules.blocks) {
            if (comment == kNo && FirstMatches(byte, block.open)) comment = Match(c, i, block.open);
        }
        if (comment == kUndecided) return kMore;
        if (comment == kNo) ResolveDoc(false, tally);
    }
    if (m_tables->codeClasses[byte] != kSpecial ||
        (m_tables->inlineLiterals && (byte == '/' || byte == '"' || byte == '\''))) {
        const std::size_t next =
            RunCode(c.data, i, c.size, m_tables->codeSet, m_tables->lineFeedsInCode, base, tally,
                    m_tables->inlineLiterals ? &m_tables->inlineRules : nullptr);
        if (next != i) return next;
    }
    for (unsigned k = 0; k < m_rules.blocks.size(); ++k) {
        const Marker& open = m_rules.blocks[k].open;
        if (!FirstMatches(byte, open)) continue;
        const int found = Match(c, i, open);
        if (found == kUndecided) return kMore;
        if (found == kYes) {
            m_state = State::BlockComment;
            m_block = k;
            m_depth = 1;
            tally.hasComment = true;
            return i + open.size;
        }
    }
    for (const Marker& marker : m_rules.lineMarkers) {
        // @REM: the '@' that keeps a batch line from being echoed belongs to the comment.
        const bool quietWord = byte == '@' && marker.word && !tally.hasCode;
        if (!FirstMatches(byte, marker) && !quietWord) continue;
        const int found = quietWord ? Match(c, i + 1, marker) : Match(c, i, marker);
        if (found == kUndecided) return kMore;
        if (found == kNo) continue;
        if (m_rules.dollarHash && marker.bytes[0] == '#') {
            const unsigned char before = Before(c.data, i, 1);
            if (before == '$' || (before == '{' && Before(c.data, i, 2) == '$')) continue;
        }
        if (m_rules.longBrackets) {
            unsigned level = 0;
            const int longComment = MatchLongBracket(c, i + marker.size, '[', level);
            if (longComment == kUndecided) return kMore;
            if (longComment == kYes) {
                m_state = State::LongComment;
                m_level = level;
                tally.hasComment = true;
                return i + marker.size + level + 2;
            }
        }
        m_state = State::LineComment;
        tally.hasComment = true;
        return i + marker.size + (quietWord ? 1 : 0);
    }
    if (byte == '"' || byte == '\'' || byte == '`') return OpenQuote(c, i, tally);
    for (unsigned q = 0; q < m_rules.quoteCount; ++q) {
        if (m_rules.quotes[q] == byte) return OpenQuote(c, i, tally);
    }
    tally.hasCode = true;
    if ((byte == '\\' && m_rules.codeEscapes) ||
        (byte == m_rules.characterMark && m_rules.characterMark != 0)) {
        // The next byte is a character, never a marker: \; #\" \% $%. $\n takes one more.
        std::size_t take = byte == '$' ? 2 : 1;
        for (std::size_t k = 1; k <= take; ++k) {
            if (i + k >= c.size) return c.final ? i + k : kMore;
            const unsigned char next = c.data[i + k];
            if (EndsLine(next)) return i + k;
            if (k == 1 && byte == '$' && next != '\\') take = 1;
        }
        return i + take + 1;
    }
    if (byte == '[' && m_rules.longBrackets) {
        unsigned level = 0;
        const int found = MatchLongBracket(c, i, '[', level);
        if (found == kUndecided) return kMore;
        if (found == kYes) {
            m_state = State::LongString;
            m_level = level;
            return i + level + 2;
        }
    }
    if (byte == '<' && m_rules.hereDocuments) return HereHeader(c, i);
    if (m_rules.docstrings) {
        if (byte == '(' || byte == '[' || byte == '{') ++m_brackets;
        if ((byte == ')' || byte == ']' || byte == '}') && m_brackets > 0) --m_brackets;
    }
    return i + 1;
}

std::optional<std::size_t> MarkerScanner::CloseLongBracket(const Cursor& c, std::size_t i) {
    if (c.data[i] != ']') return std::nullopt;
    unsigned level = 0;
    const int found = MatchLongBracket(c, i, ']', level);
    if (found == kUndecided) return kMore;
    if (found != kYes || level != m_level) return std::nullopt;
    m_state = State::Code;
    return i + level + 2;
}

std::size_t MarkerScanner::StepBlock(const Cursor& c, std::size_t i, std::uint64_t base,
                                     LineTally& tally) {
    const unsigned char byte = c.data[i];
    if (m_state == State::LongComment) {
        if (const auto next = CloseLongBracket(c, i)) return *next;
    } else {
        const BlockMarkers& block = m_rules.blocks[m_block];
        if (m_tables->starBlocks[m_block] && m_doc == Doc::None) {
            // A /* */ that does not nest: the vector loop of the five types' block comments.
            const std::size_t next = RunBlockComment(c.data, i, c.size, base, tally);
            if (next != i) return next;
        }
        if (FirstMatches(byte, block.close)) {
            const int found = Match(c, i, block.close);
            if (found == kUndecided) return kMore;
            if (found == kYes) {
                if (--m_depth == 0) m_state = State::Code;
                return i + block.close.size;
            }
        }
        if (m_rules.nestedBlocks && FirstMatches(byte, block.open)) {
            const int found = Match(c, i, block.open);
            if (found == kUndecided) return kMore;
            if (found == kYes) {
                ++m_depth;
                return i + block.open.size;
            }
        }
    }
    return FindSpecial(c.data, i + 1, c.size, m_tables->blockSet);
}

std::size_t MarkerScanner::StepString(const Cursor& c, std::size_t i, LineTally& tally) {
    const unsigned char byte = c.data[i];
    switch (m_state) {
        case State::String:
            if (byte == m_quote) {
                if (!m_triple) {
                    CloseString();
                    return i + 1;
                }
                if (i + 2 >= c.size && !c.final) return kMore;
                if (i + 2 < c.size && c.data[i + 1] == byte && c.data[i + 2] == byte) {
                    CloseString();
                    return i + 3;
                }
            } else if (byte == '\\' && m_stringEscapes) {
                // The escaped byte never ends the string; an escaped line end splices.
                if (i + 1 >= c.size) return c.final ? i + 1 : kMore;
                const unsigned char next = c.data[i + 1];
                if (next == kLineFeed) {
                    m_splice = true;
                    return i + 1;
                }
                if (next == '\r') {
                    if (i + 2 >= c.size) return c.final ? i + 2 : kMore;
                    m_splice = c.data[i + 2] == kLineFeed;
                    return i + 2;
                }
                return EndsLine(next) ? i + 1 : i + 2;
            }
            break;
        case State::RustRaw:
            if (byte == '"') {
                for (unsigned k = 1; k <= m_level; ++k) {
                    if (i + k >= c.size) return c.final ? i + 1 : kMore;
                    if (c.data[i + k] != '#') return i + 1;
                }
                m_state = State::Code;
                return i + 1 + m_level;
            }
            break;
        case State::CppRaw:
            if (byte == ')') {
                for (unsigned k = 0; k <= m_delimiterLength; ++k) {
                    const std::size_t at = i + 1 + k;
                    if (at >= c.size) return c.final ? i + 1 : kMore;
                    const unsigned char want = k < m_delimiterLength ? m_delimiter[k] : '"';
                    if (c.data[at] != want) return i + 1;
                }
                m_state = State::Code;
                return i + 2 + m_delimiterLength;
            }
            break;
        case State::LongString:
            if (const auto next = CloseLongBracket(c, i)) return *next;
            break;
        default:
            break;
    }
    (void)tally;
    return FindSpecial(c.data, i + 1, c.size, m_tables->literalSet);
}

std::size_t MarkerScanner::Step(const Cursor& c, std::size_t i, std::uint64_t base,
                                LineTally& tally) {
    switch (m_state) {
        case State::Code:
            return StepCode(c, i, base, tally);
        case State::BlockComment:
        case State::LongComment:
            return StepBlock(c, i, base, tally);
        case State::String:
        case State::RustRaw:
        case State::CppRaw:
        case State::LongString:
            return StepString(c, i, tally);
        case State::LineComment:
        case State::HereDocument:
        case State::LineBlock:
            break;
    }
    return FindSpecial(c.data, i + 1, c.size, kLineSet);
}

MarkerScanner::Result MarkerScanner::Scan(const unsigned char* data, std::size_t i,
                                          std::size_t size, std::uint64_t base, bool final,
                                          LineTally& tally) {
    const Cursor c{data, size, final};
    m_scanFrom = i;
    m_base = base;
    while (i < size) {
        const unsigned char byte = data[i];
        if (byte == kLineFeed) {
            LineFeed(base + i, tally);
            ++i;
            continue;
        }
        if (byte == kNul || byte == kEndOfFile) {
            KeepHistory(data, i);
            return {i, byte == kNul ? Stop::Nul : Stop::EndOfFile};
        }
        if (m_atLineStart) {
            if (!LineStart(c, i, tally)) {
                KeepHistory(data, i);
                return {i, Stop::NeedMore};
            }
            m_atLineStart = false;
        }
        const std::size_t next = Step(c, i, base, tally);
        if (next == kMore) {
            KeepHistory(data, i);
            return {i, Stop::NeedMore};
        }
        i = next;
    }
    KeepHistory(data, size);
    return {size, Stop::End};
}

void MarkerScanner::Settle(LineTally& tally) {
    tally.kinds[0] += m_docLines + m_rstHeld;
    m_docLines = 0;
    m_rstHeld = 0;
    m_doc = Doc::None;
}

void MarkerScanner::Finish(LineTally& tally) {
    if (m_doc != Doc::None) ResolveDoc(m_doc == Doc::AfterClose, tally);
    tally.kinds[2] += m_rstHeld;  // blank lines after a comment's last line
    m_rstHeld = 0;
}

}  // namespace mirrel::line_kinds
