#pragma once
// Which language a file is written in, from its name and, where the name cannot tell, its first
// bytes:
//  1. a whole file name of the table ("Makefile", "CMakeLists.txt", ".bashrc", "Makefile.am");
//  2. a file-name pattern of the table ("Kconfig.*", "Makefile.*": Makefile.target is no
//     systemd unit);
//  3. its extension: one written with a capital in the table matches as written and settles a
//     clash by case ("C" is C++, "S" preprocessed assembler), any other in any case ("PY");
//  4. a name without an extension: the interpreter of a "#!" first line ("#!/bin/sh",
//     "#!/usr/bin/env python3"; a version after the name is dropped: "python3.12");
//  5. the extensions that several languages use are decided by a content check of the first
//     bytes, each by a documented rule (kContentRules in LanguageDetection.cpp): .h .m .pl .v .ts
//     .inc .s. A check that finds nothing decisive takes the rule's stated default; .inc, which
//     has none, is then left without a language.
// Apart from the language, the first bytes say whether the file is not text (a NUL among them) or
// says it is generated ("DO NOT EDIT" or "@generated" in its first lines).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "FileLanguage.h"
#include "Language.h"

namespace mirrel {

// What a file's name tells before it is read.
struct NameClue {
    enum class Kind : std::uint8_t {
        None,         // no language: the walk passes the file by
        Language,     // `language`
        ContentRule,  // a content check decides (`rule`)
        Interpreter,  // no extension: only a "#!" line can tell
    };
    Kind kind = Kind::None;
    LanguageId language = kNoLanguage;
    std::uint8_t rule = 0;  // the content rule, for Kind::ContentRule
};

NameClue ClueFromName(std::string_view fileName);

// The languages the content rule of a clue can give, for a walk that counts only some of them.
std::span<const LanguageId> RuleOutcomes(const NameClue& clue);

// How many bytes of the start of a file the content checks read (or all of a shorter file).
inline constexpr std::size_t kDetectionHead = 4096;

// The language of a file named `fileName` (no directory) whose first bytes are `head` (at most
// kDetectionHead of them are looked at).
FileLanguage DetectLanguage(std::string_view fileName, std::string_view head);
FileLanguage DetectLanguage(const NameClue& clue, std::string_view head);

// The interpreter a "#!" line names, without its directory and version ("python" for
// "#!/usr/bin/env python3.12"), or empty.
std::string_view InterpreterOf(std::string_view head);

// Whether a path below the root of a count lies in a vendored tree: a folder named vendor,
// third_party, node_modules... on the way. `relativePath` uses "/" or the platform's separator.
bool IsVendoredPath(std::string_view relativePath);

}  // namespace mirrel
