#pragma once
// The language a count found for one file, carried on the file's result (CountProgress.h).

#include <cstdint>
#include <string_view>

#include "Language.h"

namespace mirrel {

enum class FileClass : std::uint8_t {
    Source,     // text in a language of the table
    NotText,    // a NUL in its first bytes
    Generated,  // says so in its first lines
    Unknown,    // no language could be told (an ambiguous .inc, a name without a "#!" line)
};

struct FileLanguage {
    LanguageId language = kNoLanguage;  // also set for a file that is not text or is generated
    FileClass fileClass = FileClass::Unknown;
    friend bool operator==(const FileLanguage&, const FileLanguage&) = default;
};

// The text a record and a table show for a file's class ("not text", "generated", ...).
std::string_view FileClassName(FileClass fileClass);

}  // namespace mirrel
