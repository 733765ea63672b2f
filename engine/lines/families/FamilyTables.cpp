#include "FamilyTables.h"

#include <array>
#include <string>

namespace mirrel::line_kinds {
namespace {

void Quiet(ByteClasses& classes, std::uint8_t ordinary) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        classes[byte] =
            IsWhiteSpace(static_cast<unsigned char>(byte)) ? std::uint8_t{kQuiet} : ordinary;
    }
    classes['\n'] = classes[0x00] = classes[0x1A] = kSpecial;
}

void Special(ByteClasses& classes, const Marker& marker) {
    if (marker.Empty()) return;
    const unsigned char first = marker.bytes[0];
    classes[first] = kSpecial;
    if (marker.word) classes[first ^ 0x20] = kSpecial;
}

// A syntax with its markers held, as the key of the cache: the syntax a counter is made from
// may be gone by the time the next one is.
struct Key {
    SyntaxFamily family;
    CommentSyntax projectSyntax;
    std::uint32_t features;
    std::string texts;  // the markers and quotes, each ended by a NUL

    static Key Of(const LanguageSyntax& syntax) {
        Key key{syntax.family, syntax.projectSyntax, syntax.features, {}};
        for (const std::string_view text : {syntax.lineComment, syntax.lineComment2,
                                            syntax.blockOpen, syntax.blockClose, syntax.quotes}) {
            key.texts.append(text);
            key.texts.push_back('\0');
        }
        return key;
    }
    bool operator==(const Key&) const = default;
};

struct CacheEntry {
    Key key;
    std::shared_ptr<const FamilyTables> tables;
};

}  // namespace

FamilyTables::FamilyTables(const LanguageSyntax& syntax) : rules(RulesOf(syntax)) {
    Quiet(codeClasses, kCodeByte);
    Quiet(blockClasses, kQuiet);
    Quiet(literalClasses, kQuiet);
    const FamilyRules& r = rules;
    if (r.comments) {
        for (const Marker& marker : r.lineMarkers) {
            Special(codeClasses, marker);
            if (marker.word) codeClasses['@'] = kSpecial;  // @REM
        }
        for (const BlockMarkers& block : r.blocks) {
            Special(codeClasses, block.open);
            Special(blockClasses, block.close);
            if (r.nestedBlocks) Special(blockClasses, block.open);
        }
        for (unsigned q = 0; q < r.quoteCount; ++q) {
            codeClasses[r.quotes[q]] = literalClasses[r.quotes[q]] = kSpecial;
        }
        const auto special = [](ByteClasses& classes, bool on, unsigned char byte) {
            if (on) classes[byte] = kSpecial;
        };
        special(codeClasses, r.backticks, '`');
        special(codeClasses, r.charLiterals, '\'');
        special(codeClasses, r.codeEscapes, '\\');
        special(codeClasses, r.characterMark != 0, r.characterMark);
        special(codeClasses, r.longBrackets, '[');
        special(codeClasses, r.hereDocuments, '<');
        for (const unsigned char bracket : {'(', '[', '{', ')', ']', '}'}) {
            special(codeClasses, r.docstrings, bracket);
        }
        special(blockClasses, r.longBrackets, ']');
        for (const unsigned char stop : {'`', '\'', '\\', ')', ']', '"'}) {
            literalClasses[stop] = kSpecial;
        }
    }
    codeSet = MakeScanSet(codeClasses);
    blockSet = MakeScanSet(blockClasses);
    literalSet = MakeScanSet(literalClasses);

    lineFeedsInCode = !r.fixedForm && !r.beginEndBlocks && !r.podBlocks && !r.percentBlocks &&
                      !r.hereDocuments && !r.docstrings && !r.rstComments &&
                      !r.assemblerLineComments;
    // The code loop's own reading of // comments and literals (LineKindScan.h) is the scanner's
    // when that comment is the only line marker and every quote opens a plain literal with
    // backslash escapes that ends with its line; a raw literal stays the scanner's.
    const Marker& line = r.lineMarkers[0];
    bool plainQuotes = r.escapes && !r.multilineStrings && !r.tripleQuotes;
    for (unsigned q = 0; q < r.quoteCount; ++q) {
        const unsigned char quote = r.quotes[q];
        plainQuotes = plainQuotes && (quote == '"' || (quote == '\'' && !r.rawSingleQuotes));
    }
    inlineLiterals = lineFeedsInCode && r.comments && plainQuotes && !r.codeEscapes &&
                     r.characterMark == 0 && !r.primes && r.lineMarkers[1].Empty() &&
                     line.size == 2 && line.bytes[0] == '/' && line.bytes[1] == '/';
    inlineRules.singleQuotes = !r.charLiterals;
    for (unsigned k = 0; k < r.blocks.size(); ++k) {
        const BlockMarkers& block = r.blocks[k];
        starBlocks[k] = r.comments && !r.nestedBlocks && block.open.size == 2 &&
                        block.open.bytes[0] == '/' && block.open.bytes[1] == '*' &&
                        block.close.size == 2 && block.close.bytes[0] == '*' &&
                        block.close.bytes[1] == '/';
    }
    // A /* */ that is the only block comment: the code loop passes it when it closes in the block.
    inlineRules.blockComments = inlineLiterals && starBlocks[0] && r.blocks[1].open.Empty();
    if (r.rawStrings) inlineRules.quotePrefixes = {'R', 'r', '#'};  // R"(, r"", r#""#: not plain
}

std::shared_ptr<const FamilyTables> FamilyTables::Of(const LanguageSyntax& syntax) {
    constexpr std::size_t kCached = 16;
    thread_local std::array<CacheEntry, kCached> cache;
    thread_local std::size_t next = 0;
    Key key = Key::Of(syntax);
    for (const CacheEntry& entry : cache) {
        if (entry.tables && entry.key == key) return entry.tables;
    }
    CacheEntry& entry = cache[next];
    next = (next + 1) % kCached;
    entry.tables = std::make_shared<const FamilyTables>(syntax);
    entry.key = std::move(key);
    return entry.tables;
}

}  // namespace mirrel::line_kinds
