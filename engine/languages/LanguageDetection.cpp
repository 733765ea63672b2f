#include "LanguageDetection.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>
#include <unordered_map>
#include <vector>

#include "LanguageTable.h"
#include "engine/types/NamePattern.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace mirrel {
namespace {

constexpr std::size_t kLongestExtension = 16;  // longer ones are in no row

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool HasCapital(std::string_view text) {
    return std::ranges::any_of(text, [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Calls `atLineFeed` with the offset of every LF in `text`, in order, until it returns true.
// The rules read the first 4 KiB of every file whose extension is shared, line by line: the LFs
// are found 16 bytes at a time, not by a search per line.
template <typename AtLineFeed>
bool AnyLineFeed(std::string_view text, AtLineFeed atLineFeed) {
    const char* data = text.data();
    std::size_t at = 0;
#ifdef __SSE2__
    const __m128i lineFeed = _mm_set1_epi8('\n');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
        for (auto found = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lineFeed)));
             found != 0; found &= found - 1) {
            if (atLineFeed(at + static_cast<unsigned>(std::countr_zero(found)))) return true;
        }
    }
#endif
    for (; at < text.size(); ++at) {
        if (data[at] == '\n' && atLineFeed(at)) return true;
    }
    return false;
}

// Calls `each` with every line of `text` without its leading white space, until it returns true.
template <typename Each>
bool AnyLine(std::string_view text, Each each) {
    std::size_t start = 0;
    const auto visit = [&](std::size_t end) {
        std::string_view line = text.substr(start, end - start);
        while (!line.empty() && IsSpace(line.front())) line.remove_prefix(1);
        start = end + 1;
        return each(line);
    };
    if (AnyLineFeed(text, visit)) return true;
    return start < text.size() && visit(text.size());
}

bool StartsWithAny(std::string_view line, std::initializer_list<std::string_view> prefixes) {
    return std::ranges::any_of(prefixes,
                               [line](std::string_view p) { return line.starts_with(p); });
}

bool AnyLineStartsWith(std::string_view head, std::initializer_list<std::string_view> prefixes) {
    return AnyLine(head, [&](std::string_view line) { return StartsWithAny(line, prefixes); });
}

// The content rules. Each looks at the lines of a file's first bytes (white space at their start
// dropped) and answers with a short name of the table; "" leaves the file without a language.

// Objective-C's own directives, in one line (white space at its start dropped). Doxygen's
// @class, @interface and @endcode start lines of comments too, so a directive counts only as
// Objective-C writes it: "@end" on a line of its own, "@interface Name" with a capital.
bool IsObjectiveCDirective(std::string_view line) {
    if (line.empty() || (line.front() != '@' && line.front() != '#')) return false;
    while (!line.empty() && IsSpace(line.back())) line.remove_suffix(1);
    if (line == "@end" || line.starts_with("#import ") || line.starts_with("#import<")) return true;
    for (const std::string_view directive : {"@interface ", "@implementation ", "@protocol "}) {
        if (line.starts_with(directive) && line.size() > directive.size() &&
            line[directive.size()] >= 'A' && line[directive.size()] <= 'Z')
            return true;
    }
    return false;
}

bool HasObjectiveCDirective(std::string_view head) { return AnyLine(head, IsObjectiveCDirective); }

// A line that starts with a word C does not have. Every header of a tree is asked, so the first
// byte picks the few words to compare.
bool StartsCppOnly(std::string_view line) {
    if (line.empty()) return false;
    switch (line.front()) {
        case 'c':
            return line.starts_with("class ");
        case 'n':
            return line.starts_with("namespace ");
        case 't':
            return line.starts_with("template<") || line.starts_with("template <");
        case 'p':
            return line.starts_with("public:") || line.starts_with("private:") ||
                   line.starts_with("protected:");
        case 'u':
            return line.starts_with("using namespace");
        case 'e':
            return line.starts_with("extern \"C++\"");
        default:
            return false;
    }
}

// Whether "std::" stands anywhere in `text`. Searched by its "::", which C headers hold far more
// seldom than the 's' a plain search would stop at.
bool HasStdQualifier(std::string_view text) {
    for (std::size_t at = text.find("::"); at != std::string_view::npos;
         at = text.find("::", at + 1)) {
        if (at >= 3 && text.substr(at - 3, 3) == "std") return true;
    }
    return false;
}

// .h: Objective-C by its directives, C++ by words C does not have, else C. One pass over the
// lines: a directive anywhere wins over a C++ word before it.
std::string_view DecideH(std::string_view head) {
    bool cpp = false;
    if (AnyLine(head, [&cpp](std::string_view line) {
            if (!line.empty() && (line.front() == '@' || line.front() == '#') &&
                IsObjectiveCDirective(line))
                return true;
            cpp = cpp || StartsCppOnly(line);
            return false;
        }))
        return "objc";
    cpp = cpp || HasStdQualifier(head);
    return cpp ? "h++" : "h";
}

// .m: Objective-C by its directives or an #include, else MATLAB.
std::string_view DecideM(std::string_view head) {
    return HasObjectiveCDirective(head) || AnyLineStartsWith(head, {"#include"}) ? "objc"
                                                                                 : "matlab";
}

// .pl: Prolog by a ":-" directive or clause when nothing is Perl's, else Perl.
std::string_view DecidePl(std::string_view head) {
    const bool perl =
        InterpreterOf(head) == "perl" ||
        AnyLineStartsWith(head, {"use ", "my ", "our ", "sub ", "package ", "require ", "$", "@"});
    const bool prolog = !perl && AnyLine(head, [](std::string_view line) {
        return line.starts_with(":-") || line.find(":-") != std::string_view::npos;
    });
    return prolog ? "prolog" : "perl";
}

// .v: Coq by its vernacular when nothing is Verilog's, else Verilog.
std::string_view DecideV(std::string_view head) {
    const bool verilog = AnyLineStartsWith(
        head, {"module ", "endmodule", "`timescale", "`include", "`define", "always", "assign ",
               "wire ", "reg ", "input ", "output ", "primitive "});
    const bool coq = !verilog && AnyLineStartsWith(head, {"Require ", "From ", "Theorem ", "Lemma ",
                                                          "Proof.", "Qed.", "Definition ",
                                                          "Inductive ", "Fixpoint ", "Section "});
    return coq ? "coq" : "verilog";
}

// .ts: a Qt translation is XML with a <TS> element, else TypeScript.
std::string_view DecideTs(std::string_view head) {
    std::string_view rest = head;
    if (rest.starts_with("\xEF\xBB\xBF")) rest.remove_prefix(3);
    while (!rest.empty() && (IsSpace(rest.front()) || rest.front() == '\n')) rest.remove_prefix(1);
    return rest.starts_with('<') && head.find("<TS") != std::string_view::npos ? "qtts" : "ts";
}

// .inc: PHP, C, NASM-style assembler or Pascal by their marks; nothing decisive: no language.
std::string_view DecideInc(std::string_view head) {
    if (head.find("<?php") != std::string_view::npos || head.find("<?=") != std::string_view::npos)
        return "php";
    if (AnyLineStartsWith(head, {"#include", "#define", "#if", "#undef", "//", "/*"})) return "h";
    if (AnyLineStartsWith(head, {";", "%macro", "%define", "%include", "%ifdef"}))
        return "assembly";
    if (AnyLineStartsWith(head, {"{$", "unit ", "procedure ", "(*"})) return "pascal";
    return "";
}

// .s: NASM style (";" comments) when more lines start with ";" than with a GNU comment or
// directive, else GNU as. (.S is always preprocessed GNU as: the C preprocessor runs first.)
std::string_view DecideS(std::string_view head) {
    int semicolon = 0;
    int gnu = 0;
    AnyLine(head, [&](std::string_view line) {
        if (line.starts_with(';')) ++semicolon;
        if (StartsWithAny(line, {"#", "//", "/*", "@", "."})) ++gnu;
        return false;
    });
    return semicolon > gnu ? "assembly" : "gas";
}

struct ContentRule {
    std::string_view extension;  // in lower case; matches in any case
    std::string_view outcomes;   // every short name `decide` can give
    std::string_view (*decide)(std::string_view head);
};

constexpr ContentRule kContentRules[] = {
    {"h", "h h++ objc", DecideH},    {"m", "objc matlab", DecideM},
    {"pl", "perl prolog", DecidePl}, {"v", "verilog coq", DecideV},
    {"ts", "ts qtts", DecideTs},     {"inc", "php h assembly pascal", DecideInc},
    {"s", "gas assembly", DecideS},
};

LanguageId Id(std::string_view shortName) {
    const auto id = FindLanguage(shortName);
    return id ? *id : kNoLanguage;
}

struct Index {
    std::unordered_map<std::string_view, LanguageId> fileNames;
    std::vector<std::pair<std::string_view, LanguageId>> patterns;
    std::string patternStarts;  // the first character of each pattern; all of them after a '*'

    std::unordered_map<std::string_view, LanguageId> exactExtensions;   // with a capital
    std::unordered_map<std::string_view, LanguageId> foldedExtensions;  // lower case
    std::unordered_map<std::string_view, LanguageId> interpreters;
    std::unordered_map<std::string_view, std::uint8_t> rules;
    std::vector<std::vector<LanguageId>> outcomes;  // per rule

    Index() {
        const auto languages = Languages();
        for (std::size_t i = 0; i < languages.size(); ++i) {
            const Language& language = languages[i];
            const auto id = static_cast<LanguageId>(i);
            ForEachListed(language.fileNames, [&](std::string_view name) {
                if (name.find_first_of("*?[") != std::string_view::npos) {
                    patterns.emplace_back(name, id);
                } else {
                    fileNames.emplace(name, id);
                }
            });
            ForEachListed(language.extensions, [&](std::string_view extension) {
                (HasCapital(extension) ? exactExtensions : foldedExtensions).emplace(extension, id);
            });
            ForEachListed(language.interpreters,
                          [&](std::string_view name) { interpreters.emplace(name, id); });
        }
        for (const auto& [pattern, id] : patterns) {
            if (pattern.front() == '*' || pattern.front() == '?' || pattern.front() == '[') {
                patternStarts.clear();
                for (int c = 1; c < 256; ++c) patternStarts += static_cast<char>(c);
                break;
            }
            patternStarts += pattern.front();
        }
        for (std::size_t r = 0; r < std::size(kContentRules); ++r) {
            rules.emplace(kContentRules[r].extension, static_cast<std::uint8_t>(r));
            std::vector<LanguageId>& ids = outcomes.emplace_back();
            ForEachListed(kContentRules[r].outcomes,
                          [&](std::string_view name) { ids.push_back(Id(name)); });
        }
    }
};

const Index& TheIndex() {
    static const Index index;
    return index;
}

NameClue Known(LanguageId id) { return {NameClue::Kind::Language, id, 0}; }

}  // namespace

NameClue ClueFromName(std::string_view fileName) {
    const Index& index = TheIndex();
    if (const auto name = index.fileNames.find(fileName); name != index.fileNames.end())
        return Known(name->second);
    // "Makefile.target" is a makefile whatever its extension says. Most names start with no
    // pattern's first character: they are passed by at one compare.
    if (!fileName.empty() && index.patternStarts.find(fileName.front()) != std::string::npos) {
        for (const auto& [pattern, id] : index.patterns) {
            if (MatchesNamePattern(pattern, fileName)) return Known(id);
        }
    }
    const std::size_t dot = fileName.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot > 0;  // ".bashrc" has none
    if (hasExtension) {
        const std::string_view extension = fileName.substr(dot + 1);
        if (extension.size() <= kLongestExtension) {
            std::array<char, kLongestExtension> buffer{};
            std::ranges::transform(extension, buffer.begin(), Lower);
            const std::string_view folded(buffer.data(), extension.size());
            // A capital in the table is a clash that case settles (.C, .H, .S): no rule is asked.
            if (const auto exact = index.exactExtensions.find(extension);
                exact != index.exactExtensions.end())
                return Known(exact->second);
            if (const auto rule = index.rules.find(folded); rule != index.rules.end())
                return {NameClue::Kind::ContentRule, kNoLanguage, rule->second};
            if (const auto found = index.foldedExtensions.find(folded);
                found != index.foldedExtensions.end())
                return Known(found->second);
        }
    }
    if (!hasExtension) return {NameClue::Kind::Interpreter, kNoLanguage, 0};
    return {};
}

std::span<const LanguageId> RuleOutcomes(const NameClue& clue) {
    if (clue.kind != NameClue::Kind::ContentRule) return {};
    return TheIndex().outcomes[clue.rule];
}

std::string_view InterpreterOf(std::string_view head) {
    if (!head.starts_with("#!")) return {};
    std::string_view line = head.substr(2);
    line = line.substr(0, line.find('\n'));
    // The words of the line, the first one a path.
    std::size_t at = 0;
    const auto nextWord = [&]() -> std::string_view {
        while (at < line.size() && IsSpace(line[at])) ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsSpace(line[at])) ++at;
        return line.substr(start, at - start);
    };
    const auto baseName = [](std::string_view path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string_view::npos ? path : path.substr(slash + 1);
    };
    std::string_view program = baseName(nextWord());
    if (program == "env") {
        // env's options and VAR=value settings come before the program ("env -S node --x").
        for (program = nextWord();
             !program.empty() && (program.starts_with('-') || program.find('=') != program.npos);
             program = nextWord()) {
        }
        program = baseName(program);
    }
    return program;
}

FileLanguage DetectLanguage(std::string_view fileName, std::string_view head) {
    return DetectLanguage(ClueFromName(fileName), head);
}

FileLanguage DetectLanguage(const NameClue& clue, std::string_view head) {
    head = head.substr(0, std::min(head.size(), kDetectionHead));
    FileLanguage file;
    switch (clue.kind) {
        case NameClue::Kind::None:
            break;
        case NameClue::Kind::Language:
            file.language = clue.language;
            break;
        case NameClue::Kind::ContentRule:
            file.language = Id(kContentRules[clue.rule].decide(head));
            break;
        case NameClue::Kind::Interpreter: {
            const Index& index = TheIndex();
            std::string_view program = InterpreterOf(head);
            auto found = index.interpreters.find(program);
            if (found == index.interpreters.end()) {
                // "python3.12", "perl5": the name without its version.
                while (!program.empty() &&
                       ((program.back() >= '0' && program.back() <= '9') || program.back() == '.'))
                    program.remove_suffix(1);
                found = index.interpreters.find(program);
            }
            if (found != index.interpreters.end()) file.language = found->second;
            break;
        }
    }
    if (head.find('\0') != std::string_view::npos) {
        file.fileClass = FileClass::NotText;
        return file;
    }
    // "DO NOT EDIT" and "@generated" as written: lower-case "do not edit" is too common in
    // comments that hand-written files keep.
    std::size_t lines = 0;
    std::size_t firstLinesEnd = 0;
    while (lines < 10 && firstLinesEnd < head.size()) {
        const std::size_t end = head.find('\n', firstLinesEnd);
        firstLinesEnd = end == std::string_view::npos ? head.size() : end + 1;
        ++lines;
    }
    const std::string_view firstLines = head.substr(0, firstLinesEnd);
    if (firstLines.find("DO NOT EDIT") != std::string_view::npos ||
        firstLines.find("@generated") != std::string_view::npos) {
        file.fileClass = FileClass::Generated;
        return file;
    }
    file.fileClass = file.language == kNoLanguage ? FileClass::Unknown : FileClass::Source;
    return file;
}

bool IsVendoredPath(std::string_view relativePath) {
    static constexpr std::string_view kVendored[] = {
        "vendor",     "vendors",  "third_party",  "third-party",
        "thirdparty", "3rdparty", "node_modules", "bower_components",
    };
    std::size_t start = 0;
    while (start < relativePath.size()) {
        std::size_t end = relativePath.find_first_of("/\\", start);
        if (end == std::string_view::npos) break;  // the last part is the file's own name
        const std::string_view part = relativePath.substr(start, end - start);
        const bool vendored = std::ranges::any_of(kVendored, [part](std::string_view name) {
            return std::ranges::equal(part, name,
                                      [](char a, char b) { return Lower(a) == Lower(b); });
        });
        if (vendored) return true;
        start = end + 1;
    }
    return false;
}

std::string_view FileClassName(FileClass fileClass) {
    switch (fileClass) {
        case FileClass::Source:
            return "source";
        case FileClass::NotText:
            return "not text";
        case FileClass::Generated:
            return "generated";
        case FileClass::Unknown:
            break;
    }
    return "no language";
}

}  // namespace mirrel
