// Detection as a table: a file's name and first bytes, and the language and class it gets.

#include <gtest/gtest.h>

#include <string>

#include "engine/languages/LanguageDetection.h"
#include "engine/languages/LanguageSelection.h"
#include "engine/languages/LanguageTable.h"

namespace mirrel {
namespace {

using namespace std::string_literals;

std::string NameOf(const FileLanguage& file) {
    return file.language == kNoLanguage ? "-" : std::string(LanguageAt(file.language).name);
}

struct Case {
    std::string_view fileName;
    std::string head;
    std::string_view language;  // "-" for none
    FileClass fileClass = FileClass::Source;
};

void ExpectDetected(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const FileLanguage file = DetectLanguage(c.fileName, c.head);
        EXPECT_EQ(NameOf(file), c.language) << c.fileName << ": " << c.head;
        EXPECT_EQ(file.fileClass, c.fileClass) << c.fileName << ": " << c.head;
    }
}

TEST(LanguageDetection, ByNameAndExtension) {
    ExpectDetected({
        {"main.c", "", "C"},
        {"main.C", "", "C++"},  // case settles the clash
        {"x.cc", "", "C++"},
        {"X.CPP", "", "C++"},  // lower case in the table: any case
        {"x.hpp", "", "C++ Header"},
        {"x.H", "", "C++ Header"},
        {"setup.PY", "", "Python"},
        {"lib.rs", "", "Rust"},
        {"index.mjs", "", "JavaScript"},
        {"a.yml", "", "YAML"},
        {"Makefile", "", "Makefile"},
        {"Makefile.in", "", "Makefile"},      // a pattern
        {"Makefile.target", "", "Makefile"},  // the pattern before the extension (systemd's)
        {"Makefile.am", "", "Automake"},      // the whole name before the pattern
        {"Makefile.PL", "", "Perl"},
        {"Kconfig.debug", "", "Kconfig"},
        {"Build", "", "Makefile"},  // the kernel's tools use it for make fragments
        {"BUILD", "", "Starlark"},
        {"lv2.ttl", "", "Turtle"},
        {"Perl.xs", "", "XS"},
        {"CMakeLists.txt", "", "CMake"},  // the whole name before the extension
        {"notes.txt", "", "Plain Text"},
        {"Dockerfile", "", "Dockerfile"},
        {"meson.build", "", "Meson"},
        {".bashrc", "", "Shell"},
        {".hidden", "", "-", FileClass::Unknown},  // a leading dot is no extension
        {"x.unknownext", "", "-", FileClass::Unknown},
        {"x.", "", "-", FileClass::Unknown},
    });
    EXPECT_EQ(ClueFromName("x.unknownext").kind, NameClue::Kind::None);
    EXPECT_EQ(ClueFromName("x.").kind, NameClue::Kind::None);
    EXPECT_EQ(ClueFromName("configure").kind, NameClue::Kind::Interpreter);
}

TEST(LanguageDetection, ByInterpreterLine) {
    ExpectDetected({
        {"run", "#!/bin/sh\necho", "Shell"},
        {"run", "#! /bin/bash -e\n", "Shell"},
        {"run", "#!/usr/bin/env python3\n", "Python"},
        {"run", "#!/usr/bin/python3.12\n", "Python"},  // the version dropped
        {"run", "#!/usr/bin/env -S node --no-warnings\n", "JavaScript"},
        {"run", "#!/usr/bin/env LANG=C perl -w\n", "Perl"},
        {"run", "#!/usr/local/bin/ruby", "Ruby"},  // no newline: the file is the line
        {"run", "#!/usr/bin/env zsh\n", "Zsh"},
        {"run", "#!/bin/frobnicate\n", "-", FileClass::Unknown},
        {"run", "echo no line\n", "-", FileClass::Unknown},
        {"run", "\n#!/bin/sh\n", "-", FileClass::Unknown},  // only the first line
        // A name that tells wins over the line.
        {"x.py", "#!/bin/sh\n", "Python"},
    });
}

TEST(LanguageDetection, EachAmbiguousExtensionBothWays) {
    ExpectDetected({
        {"a.h", "#ifndef A_H\nint f(void);\n", "C Header"},
        {"a.h", "#pragma once\nnamespace a {\nclass B;\n}\n", "C++ Header"},
        {"a.h", "#include <vector>\nstd::vector<int> v();\n", "C++ Header"},
        {"a.h", "#ifdef __cplusplus\nextern \"C\" {\n#endif\n", "C Header"},
        {"a.h", "#import <Foundation/Foundation.h>\n@interface A : NSObject\n@end\n",
         "Objective-C"},
        {"a.h", "@class NSView;\n@interface A : NSObject\n@end  \n", "Objective-C"},
        // Doxygen's commands start lines of comments too.
        {"a.h", "/**\n    @code\n    x;\n    @endcode\n    @class Widget\n*/\nclass B {};\n",
         "C++ Header"},
        {"a.h", "/* @interface widget, @end of it */\nint f(void);\n", "C Header"},
        {"a.m", "#import \"A.h\"\n@implementation A\n@end\n", "Objective-C"},
        {"a.m", "function y = f(x)\n  % twice\n  y = 2 * x;\nend\n", "MATLAB"},
        {"a.pl", "use strict;\nmy $x = 1;\n", "Perl"},
        {"a.pl", "#!/usr/bin/perl\nprint \"a :- b\";\n", "Perl"},
        {"a.pl", ":- module(a, [f/1]).\nf(X) :- g(X).\n", "Prolog"},
        {"a.v", "module counter(input clk);\nendmodule\n", "Verilog"},
        {"a.v", "Require Import Arith.\nTheorem t : 1 = 1.\nProof. reflexivity. Qed.\n", "Coq"},
        {"a.ts", "export const x: number = 1;\n", "TypeScript"},
        {"a.ts", "<?xml version=\"1.0\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\">\n",
         "Qt Translation"},
        {"a.inc", "<?php\necho 1;\n", "PHP"},
        {"a.inc", "#define X 1\n", "C Header"},
        {"a.inc", "; constants\n%define X 1\n", "Assembly"},
        {"a.inc", "{$IFDEF FPC}\n", "Pascal"},
        {"a.inc", "1 2 3\n", "-", FileClass::Unknown},  // nothing decisive: no guess
        {"a.s", "\t.text\n\t.globl main\nmain: # entry\n", "GNU Assembler"},
        {"a.s", "; entry\n; more\nmov eax, 1\n", "Assembly"},
        {"a.S", "; only preprocessed GNU as is .S\n", "Preprocessed Assembler"},
    });
}

TEST(LanguageDetection, NotTextAndGeneratedAreToldApart) {
    ExpectDetected({
        {"a.c", "int\0x"s, "C", FileClass::NotText},
        {"run",
         "\x7f"
         "ELF\0\0"s,
         "-", FileClass::NotText},
        {"a.go", "// Code generated by stringer. DO NOT EDIT.\npackage a\n", "Go",
         FileClass::Generated},
        {"a.rs", "// @generated by a tool\n", "Rust", FileClass::Generated},
        {"a.c", "/* do not edit this by hand: ask first */\n", "C"},  // lower case is prose
        // Only the first ten lines say so.
        {"a.c", std::string(10, '\n') + "/* DO NOT EDIT */\n", "C"},
        // Only the first block is looked at for a NUL.
        {"a.c", std::string(kDetectionHead, 'x') + "\0"s, "C"},
    });
}

TEST(LanguageDetection, VendoredTrees) {
    struct VendorCase {
        std::string_view path;
        bool vendored;
    };
    for (const VendorCase& c :
         {VendorCase{"vendor/lib/a.go", true}, VendorCase{"web/node_modules/x/index.js", true},
          VendorCase{"src\\Third_Party\\a.c", true},
          VendorCase{"src/vendor", false},  // a file of that name
          VendorCase{"src/vendors.c", false}, VendorCase{"src/a.c", false}}) {
        EXPECT_EQ(IsVendoredPath(c.path), c.vendored) << c.path;
    }
}

TEST(LanguageSelection, AdmitsWhatMayBeOfASelectedLanguage) {
    const LanguageSelection python({*FindLanguage("python")});
    const LanguageSelection c({*FindLanguage("c")});
    const LanguageSelection matlab({*FindLanguage("matlab")});
    const LanguageSelection all;
    EXPECT_TRUE(python.Admits("a.py"));
    EXPECT_FALSE(python.Admits("a.c"));
    EXPECT_TRUE(python.Admits("tool"));  // its #! line may name python
    EXPECT_FALSE(c.Admits("tool"));      // C has no interpreter
    EXPECT_FALSE(c.Admits("a.h"));       // C Header is a language of its own
    EXPECT_TRUE(matlab.Admits("a.m"));   // the rule may give MATLAB
    EXPECT_FALSE(python.Admits("a.m"));
    EXPECT_TRUE(all.Admits("a.inc"));
    EXPECT_TRUE(all.Admits("README"));
    EXPECT_FALSE(all.Admits("a.o"));
}

}  // namespace
}  // namespace mirrel
