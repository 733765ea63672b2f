#include "FamilyRules.h"

#include "../LineKindTables.h"

namespace mirrel::line_kinds {
namespace {

bool IsLetter(unsigned char byte) { return (byte | 0x20) >= 'a' && (byte | 0x20) <= 'z'; }

// The markers and features every family shares: the language's own markers over the family's,
// its quotes, and the feature bits as they stand.
FamilyRules Common(const LanguageSyntax& syntax, std::string_view line, std::string_view open,
                   std::string_view close) {
    FamilyRules rules;
    rules.lineMarkers[0] = Marker::Of(syntax.lineComment.empty() ? line : syntax.lineComment);
    rules.lineMarkers[1] = Marker::Of(syntax.lineComment2);
    if (!syntax.blockOpen.empty() && !syntax.blockClose.empty()) {
        open = syntax.blockOpen;
        close = syntax.blockClose;
    }
    rules.blocks[0] = {Marker::Of(open), Marker::Of(close)};
    for (const char quote : syntax.quotes) {
        if (rules.quoteCount < rules.quotes.size()) {
            rules.quotes[rules.quoteCount++] = static_cast<unsigned char>(quote);
        }
    }
    const std::uint32_t f = syntax.features;
    rules.nestedBlocks = (f & kNestedBlocks) != 0;
    rules.tripleQuotes = (f & kTripleQuotedStrings) != 0;
    rules.docstrings = (f & kDocstrings) != 0;
    rules.hereDocuments = (f & kHereDocuments) != 0;
    rules.beginEndBlocks = (f & kBeginEndBlocks) != 0;
    rules.podBlocks = (f & kPodBlocks) != 0;
    rules.longBrackets = (f & kLongBrackets) != 0;
    rules.percentBlocks = (f & kPercentBlocks) != 0;
    rules.fixedForm = (f & kFixedForm) != 0;
    rules.backticks = (f & kBacktickStrings) != 0;
    rules.rawStrings = (f & kRawStrings) != 0;
    rules.charLiterals = (f & kCharLiterals) != 0;
    rules.rawSingleQuotes = (f & kSingleQuoteLiteral) != 0;
    rules.multilineStrings = (f & kMultilineStrings) != 0;
    rules.assemblerLineComments = (f & kAssemblerLineComments) != 0;
    return rules;
}

// // and /* */; strings with backslash escapes.
FamilyRules CLikeRules(const LanguageSyntax& syntax) { return Common(syntax, "//", "/*", "*/"); }

// # to the end of the line, unless it is the $# or ${# of shell and Perl; a backslash in code
// escapes the next byte (echo don\'t).
FamilyRules HashRules(const LanguageSyntax& syntax) {
    FamilyRules rules = Common(syntax, "#", {}, {});
    rules.codeEscapes = true;
    rules.dollarHash = true;
    return rules;
}

// -- to the end of the line; an apostrophe after a name is a prime or an attribute (x', X'Length).
FamilyRules DoubleDashRules(const LanguageSyntax& syntax) {
    FamilyRules rules = Common(syntax, "--", {}, {});
    rules.primes = true;
    return rules;
}

// ; to the end of the line; a backslash in code is a character (#\; and \" in Lisp, Clojure).
FamilyRules SemicolonRules(const LanguageSyntax& syntax) {
    FamilyRules rules = Common(syntax, ";", {}, {});
    rules.codeEscapes = true;
    return rules;
}

// % to the end of the line: \% is a percent sign (TeX), $% a character (Erlang), and an
// apostrophe after a name or a bracket transposes (MATLAB).
FamilyRules PercentRules(const LanguageSyntax& syntax) {
    FamilyRules rules = Common(syntax, "%", {}, {});
    rules.codeEscapes = true;
    rules.characterMark = '$';
    rules.primes = true;
    return rules;
}

// <!-- --> only: quotes in running text are apostrophes, not strings, unless the language has
// no running text (a DTD), where they open literals that hold no escapes.
FamilyRules MarkupRules(const LanguageSyntax& syntax) {
    FamilyRules rules = Common(syntax, {}, "<!--", "-->");
    if ((syntax.features & kMarkupLiterals) == 0) rules.quoteCount = 0;
    rules.escapes = false;
    return rules;
}

// { } and (* *), // lines; strings in apostrophes, doubled to hold one, without escapes.
FamilyRules PascalRules(const LanguageSyntax& syntax) {
    FamilyRules rules = Common(syntax, "//", "{", "}");
    rules.blocks[1] = {Marker::Of("(*"), Marker::Of("*)")};
    rules.escapes = false;
    return rules;
}

// (* *) blocks that always nest; strings with escapes.
FamilyRules MLRules(const LanguageSyntax& syntax) {
    FamilyRules rules = Common(syntax, {}, "(*", "*)");
    rules.nestedBlocks = true;
    rules.primes = true;
    return rules;
}

// ! to the end of the line; strings without escapes, doubled quotes inside.
FamilyRules FortranRules(const LanguageSyntax& syntax) {
    FamilyRules rules = Common(syntax, "!", {}, {});
    rules.escapes = false;
    return rules;
}

}  // namespace

Marker Marker::Of(std::string_view text) {
    Marker marker;
    if (text.size() > kMaxSize) text = text.substr(0, kMaxSize);
    marker.word = !text.empty();
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        marker.bytes[marker.size++] = byte;
        marker.word = marker.word && IsLetter(byte);
    }
    return marker;
}

FamilyRules RulesOf(const LanguageSyntax& syntax) {
    switch (syntax.family) {
        case SyntaxFamily::CLike:
            return CLikeRules(syntax);
        case SyntaxFamily::Hash:
            return HashRules(syntax);
        case SyntaxFamily::DoubleDash:
            return DoubleDashRules(syntax);
        case SyntaxFamily::Semicolon:
            return SemicolonRules(syntax);
        case SyntaxFamily::Percent:
            return PercentRules(syntax);
        case SyntaxFamily::Markup:
            return MarkupRules(syntax);
        case SyntaxFamily::Pascal:
            return PascalRules(syntax);
        case SyntaxFamily::ML:
            return MLRules(syntax);
        case SyntaxFamily::Fortran:
            return FortranRules(syntax);
        case SyntaxFamily::ProjectType:  // read by the five types' own machine, never here
        case SyntaxFamily::None:
            break;
    }
    // Text without comment markers; reStructuredText's comments are told by their lines alone.
    FamilyRules none;
    none.comments = false;
    none.rstComments = (syntax.features & kRstComments) != 0;
    return none;
}

}  // namespace mirrel::line_kinds
