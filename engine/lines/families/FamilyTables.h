#pragma once
// What the family scanner reads a language with, built once per syntax and shared by every file
// of that language: its rules, and the bytes each kind of state stops at. A thread keeps the
// tables of the syntaxes it met last, so that a file costs no table building.

#include <array>
#include <memory>

#include "../LanguageSyntax.h"
#include "../LineKindScan.h"
#include "FamilyRules.h"

namespace mirrel::line_kinds {

struct FamilyTables {
    explicit FamilyTables(const LanguageSyntax& syntax);
    FamilyTables(const FamilyTables&) = delete;  // the scan sets point into the object
    FamilyTables& operator=(const FamilyTables&) = delete;

    // The tables of `syntax`, from this thread's cache when it has them.
    static std::shared_ptr<const FamilyTables> Of(const LanguageSyntax& syntax);

    FamilyRules rules;
    // The literal and comment sets are shared by all strings and all blocks, so that a stop is
    // sometimes a byte that changes nothing.
    ByteClasses codeClasses{};
    ByteClasses blockClasses{};
    ByteClasses literalClasses{};
    ScanSet codeSet;
    ScanSet blockSet;
    ScanSet literalSet;
    bool lineFeedsInCode = false;      // no rule looks at a line's start: the code loop ends lines
    bool inlineLiterals = false;       // the code loop passes // comments and plain literals
    std::array<bool, 2> starBlocks{};  // the pair is /* */ and does not nest
    InlineLiterals inlineRules;
};

}  // namespace mirrel::line_kinds
