/*
 * Holds the language table, one constexpr row per language giving its display name, short name,
 * extensions, whole file names and name patterns, "#!" interpreters and comment syntax, and
 * answers lookups over it. A LanguageId is a row's index: LanguageAt indexes the array directly
 * and FindLanguage returns the position it matched, so ids follow row order and inserting a row
 * renumbers every later one. FindLanguage resolves a name given as text, CloseLanguageNames ranks
 * rows whose names lie within a few edits of a given one, and FamilyName gives the printable name
 * of a row's comment family. The named LanguageSyntax constants are shared by rows whose comment
 * rules coincide.
 */
#include "LanguageTable.h"

#include <algorithm>
#include <array>

// GCC's -Wextra asks for every member of a designated initializer; the rows name only those that
// differ from LanguageSyntax's defaults.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif

namespace mirrel {
namespace {

using F = SyntaxFamily;

// Syntaxes that several rows share. A row may also spell out its own.
constexpr LanguageSyntax Exact(CommentSyntax syntax) {
    // Rows built here take their comment rules from a whole CommentSyntax, not from a generic
    // family; FamilyName reports them by that syntax ("C/C++", "C#", "Java", "Visual Basic")
    // rather than by family.
    return {.family = F::ProjectType, .projectSyntax = syntax};
}
// Shared by C, C Header, C++, C++ Header, Arduino, CUDA, Metal, Objective-C, Objective-C++ and XS;
// C#, Java, VBScript and Visual Basic call Exact with their own syntax instead.
constexpr LanguageSyntax kCExact = Exact(CommentSyntax::CFamily);
// No comment family and no quote characters, the same family and quote list LanguageSplit uses for
// a file without a language; CSV, Diff, Org, Pod, Plain Text and TSV use it.
constexpr LanguageSyntax kText{.family = F::None, .quotes = ""};
// Differs from kText only in listing the double quote as a quote character; the JSON row uses it,
// while JSON with Comments takes kCLikeQuotes.
constexpr LanguageSyntax kJsonLike{.family = F::None, .quotes = "\""};
// Markup family with no quote characters, shared by HTML, Markdown, XML, SVG, Vue and the other
// tag-based rows; DTD spells out its own markup syntax with both quotes and kMarkupLiterals.
constexpr LanguageSyntax kMarkup{.family = F::Markup, .quotes = ""};
// C-like with ' for characters: // and /* */.
constexpr LanguageSyntax kCLike{.family = F::CLike, .features = kCharLiterals};
// Adds kNestedBlocks to kCLike; D and Odin use it.
constexpr LanguageSyntax kCLikeNested{.family = F::CLike,
                                      .features = kNestedBlocks | kCharLiterals};
// C-like where ' opens a string as " does.
constexpr LanguageSyntax kCLikeQuotes{.family = F::CLike, .quotes = "\"'"};
// Holds the same fields as kCLikeQuotes; the style-sheet rows (CSS, Less, PostCSS, Sass, SCSS,
// Stylus) use it.
constexpr LanguageSyntax kCss{.family = F::CLike, .quotes = "\"'"};
// The three Hash constants differ only in their quote list: both quotes here (R, TOML, YAML,
// Dotenv, Just, Raku), double only in kHashDouble (Awk, Tcl, QMake, Kconfig, Crystal), none in
// kHashBare (Makefile, Dockerfile, Ninja, Sed, Gherkin).
constexpr LanguageSyntax kHash{.family = F::Hash, .quotes = "\"'"};
constexpr LanguageSyntax kHashDouble{.family = F::Hash, .quotes = "\""};
constexpr LanguageSyntax kHashBare{.family = F::Hash, .quotes = ""};
// Hash family with the backtick as a third quote character plus the shell features; shared by
// Shell, C Shell, Fish and Zsh.
constexpr LanguageSyntax kShell{
    .family = F::Hash,
    .quotes = "\"'`",
    .features = kSingleQuoteLiteral | kHereDocuments | kMultilineStrings};
// Semicolon family with "#" as a second line comment; INI, Git Config and systemd share it.
constexpr LanguageSyntax kIni{.family = F::Semicolon, .lineComment2 = "#", .quotes = "\""};
// Semicolon comments plus nesting #| |# blocks, for Common Lisp, Racket and Scheme; Clojure and
// Emacs Lisp spell out a Semicolon syntax with no block comment.
constexpr LanguageSyntax kLisp{.family = F::Semicolon,
                               .blockOpen = "#|",
                               .blockClose = "|#",
                               .features = kNestedBlocks | kMultilineStrings};
constexpr LanguageSyntax kSql{.family = F::DoubleDash,
                              .blockOpen = "/*",
                              .blockClose = "*/",
                              .quotes = "'\"",
                              .features = kSingleQuoteLiteral | kMultilineStrings};
// Double-dash comments with nesting {- -} blocks; Haskell, Dhall, Elm and PureScript share it.
constexpr LanguageSyntax kHaskell{.family = F::DoubleDash,
                                  .blockOpen = "{-",
                                  .blockClose = "-}",
                                  .features = kNestedBlocks | kCharLiterals};
// Double-dash comments only, with ' as a character literal; Ada and VHDL use it.
constexpr LanguageSyntax kAdaLike{.family = F::DoubleDash, .features = kCharLiterals};
// Percent family: Erlang takes this one with double quotes, TeX takes kTex with none, and
// PostScript spells out the same fields as kTex.
constexpr LanguageSyntax kPercent{.family = F::Percent, .quotes = "\""};
constexpr LanguageSyntax kTex{.family = F::Percent, .quotes = ""};
constexpr LanguageSyntax kPascal{
    .family = F::Pascal, .quotes = "'", .features = kSingleQuoteLiteral};
// ML family, nesting comments, shared by Coq, OCaml and Standard ML; F# spells out its own ML
// syntax with "//" line comments and no nesting.
constexpr LanguageSyntax kMl{.family = F::ML,
                             .features = kNestedBlocks | kCharLiterals | kMultilineStrings};
// ; comments, and C's as well: sources run through the C preprocessor (GPU shaders) write them.
constexpr LanguageSyntax kAssembly{.family = F::Semicolon,
                                   .lineComment2 = "//",
                                   .blockOpen = "/*",
                                   .blockClose = "*/",
                                   .quotes = "\"'",
                                   .features = kSingleQuoteLiteral};
// GNU as: # and // lines, /* */ blocks. A preprocessed source (.S) has no # comments: its # lines
// are directives.
constexpr LanguageSyntax kGnuAssembly{.family = F::CLike, .lineComment2 = "#", .quotes = "\""};

// clang-format off
// One row a language, alphabetical by name. To add a language, add its row; a new extension
// that another row already lists needs a rule in LanguageDetection.cpp as well.
constexpr Language kTable[] = {
    {"ActionScript", "actionscript", "as", "", "", kCLikeQuotes},
    {"Ada", "ada", "adb ads ada", "", "", kAdaLike},
    {"ANTLR", "antlr", "g4", "", "", kCLikeQuotes},
    {"AppleScript", "applescript", "applescript scpt", "", "osascript",
     {.family = F::DoubleDash, .lineComment2 = "#", .blockOpen = "(*", .blockClose = "*)",
      .features = kNestedBlocks}},
    {"Arduino", "arduino", "ino", "", "", kCExact},
    {"AsciiDoc", "asciidoc", "adoc asciidoc", "", "", {.family = F::CLike, .quotes = ""}},
    {"ASN.1", "asn1", "asn asn1", "", "", {.family = F::DoubleDash, .quotes = "\""}},
    {"Assembly", "assembly", "asm nasm", "", "", kAssembly},
    {"Autoconf", "autoconf", "ac", "", "",
     {.family = F::Hash, .lineComment2 = "dnl", .quotes = ""}},
    {"Automake", "automake", "am", "Makefile.am", "", kHashBare},
    {"Awk", "awk", "awk", "", "awk gawk mawk nawk", kHashDouble},
    {"Batch", "batch", "bat cmd", "", "",
     {.family = F::Semicolon, .lineComment = "REM", .lineComment2 = "::", .quotes = "\""}},
    {"Bicep", "bicep", "bicep", "", "", kCLikeQuotes},
    {"C", "c", "c", "", "", kCExact},
    {"C Header", "h", "h", "", "", kCExact},
    {"C Shell", "csh", "csh tcsh", ".cshrc .tcshrc", "csh tcsh", kShell},
    {"C#", "csharp", "cs csx", "", "", Exact(CommentSyntax::CSharp)},
    {"C++", "c++", "cpp cc cxx c++ cp C", "", "", kCExact},
    {"C++ Header", "h++", "hpp hh hxx h++ hp ipp tcc tpp inl H", "", "", kCExact},
    {"Cap'n Proto", "capnp", "capnp", "", "", kHashDouble},
    {"Chapel", "chapel", "chpl", "", "", kCLikeQuotes},
    {"Clojure", "clojure", "clj cljs cljc edn", "", "", {.family = F::Semicolon, .features = kMultilineStrings}},
    {"CMake", "cmake", "cmake", "CMakeLists.txt", "",
     {.family = F::Hash, .blockOpen = "#[[", .blockClose = "]]", .quotes = "\"",
      .features = kMultilineStrings}},
    {"Coccinelle", "cocci", "cocci", "", "", kCLike},
    {"CoffeeScript", "coffee", "coffee", "Cakefile", "coffee",
     {.family = F::Hash, .blockOpen = "###", .blockClose = "###", .quotes = "\"'",
      .features = kTripleQuotedStrings}},
    {"Common Lisp", "lisp", "lisp lsp", "", "sbcl clisp", kLisp},
    {"Coq", "coq", "v", "", "", kMl},
    {"Crystal", "crystal", "cr", "", "crystal", kHashDouble},
    {"CSS", "css", "css", "", "", kCss},
    {"CSV", "csv", "csv", "", "", kText},
    {"CUDA", "cuda", "cu cuh", "", "", kCExact},
    {"CUE", "cue", "cue", "", "", kCLikeQuotes},
    {"Cython", "cython", "pyx pxd pxi", "", "",
     {.family = F::Hash, .quotes = "\"'", .features = kTripleQuotedStrings | kDocstrings}},
    {"D", "d", "d di", "", "", kCLikeNested},
    {"Dart", "dart", "dart", "", "dart",
     {.family = F::CLike, .quotes = "\"'", .features = kTripleQuotedStrings | kRawStrings}},
    {"Device Tree", "dts", "dts dtsi", "", "", kCLike},
    {"Dhall", "dhall", "dhall", "", "", kHaskell},
    {"Diff", "diff", "diff patch", "", "", kText},
    {"Dockerfile", "dockerfile", "dockerfile",
     "Dockerfile Containerfile Dockerfile.*", "",
     kHashBare},
    {"Dotenv", "dotenv", "env", ".env .env.*", "", kHash},
    {"DTD", "dtd", "dtd", "", "",
     {.family = F::Markup, .quotes = "\"'", .features = kMarkupLiterals | kMultilineStrings}},
    {"Elixir", "elixir", "ex exs", "", "elixir",
     {.family = F::Hash, .quotes = "\"'", .features = kTripleQuotedStrings}},
    {"Elm", "elm", "elm", "", "", kHaskell},
    {"Emacs Lisp", "elisp", "el", ".emacs", "", {.family = F::Semicolon, .features = kMultilineStrings}},
    {"Erlang", "erlang", "erl hrl", "rebar.config", "escript", kPercent},
    {"F#", "fsharp", "fs fsi fsx", "", "",
     {.family = F::ML, .lineComment = "//", .features = kTripleQuotedStrings | kCharLiterals}},
    {"Fennel", "fennel", "fnl", "", "fennel", {.family = F::Semicolon}},
    {"Fish", "fish", "fish", "", "fish", kShell},
    {"FlatBuffers", "flatbuffers", "fbs", "", "", kCLike},
    {"Fortran 77", "f77", "f for f77 ftn", "", "",
     {.family = F::Fortran, .quotes = "\"'", .features = kFixedForm}},
    {"Fortran 90", "f90", "f90 f95 f03 f08", "", "", {.family = F::Fortran, .quotes = "\"'"}},
    {"Gettext Catalog", "po", "po pot", "", "", kHashDouble},
    {"Gherkin", "gherkin", "feature", "", "", kHashBare},
    {"Git Config", "gitconfig", "", ".gitconfig .gitmodules", "", kIni},
    {"Gleam", "gleam", "gleam", "", "", kCLike},
    {"GLSL", "glsl", "glsl vert frag geom comp tesc tese", "", "", kCLike},
    {"GNU Assembler", "gas", "s", "", "", kGnuAssembly},
    {"Go", "go", "go", "", "",
     {.family = F::CLike, .quotes = "\"", .features = kBacktickStrings | kCharLiterals}},
    {"Go Module", "gomod", "", "go.mod go.work", "", kCLike},
    {"GraphQL", "graphql", "graphql gql", "", "",
     {.family = F::Hash, .quotes = "\"", .features = kTripleQuotedStrings}},
    {"Graphviz", "dot", "dot gv", "", "",
     {.family = F::CLike, .lineComment2 = "#", .quotes = "\""}},
    {"Groovy", "groovy", "groovy gvy gy gradle", "Jenkinsfile", "groovy",
     {.family = F::CLike, .quotes = "\"'", .features = kTripleQuotedStrings}},
    {"Haskell", "haskell", "hs hsc", "", "runghc runhaskell", kHaskell},
    {"Haxe", "haxe", "hx hxsl", "", "", kCLikeQuotes},
    {"HCL", "hcl", "hcl tf tfvars nomad", "", "",
     {.family = F::Hash, .lineComment2 = "//", .blockOpen = "/*", .blockClose = "*/",
      .quotes = "\"", .features = kHereDocuments}},
    {"HLSL", "hlsl", "hlsl fx fxh hlsli", "", "", kCLike},
    {"HTML", "html", "html htm xhtml shtml", "", "", kMarkup},
    {"Ignore List", "ignore", "", ".gitignore .dockerignore .npmignore .hgignore .eslintignore", "",
     kHashBare},
    {"INI", "ini", "ini cfg", ".editorconfig setup.cfg tox.ini", "", kIni},
    {"Java", "javalang", "java jav", "", "", Exact(CommentSyntax::Java)},
    {"JavaScript", "js", "js mjs cjs jsx", "", "node nodejs",
     {.family = F::CLike, .quotes = "\"'", .features = kBacktickStrings}},
    {"JSON", "json", "json webmanifest", ".babelrc .prettierrc composer.lock", "", kJsonLike},
    {"JSON with Comments", "jsonc", "jsonc json5", "tsconfig.json jsconfig.json", "", kCLikeQuotes},
    {"Jsonnet", "jsonnet", "jsonnet libsonnet", "", "",
     {.family = F::CLike, .lineComment2 = "#", .quotes = "\"'"}},
    {"Julia", "julia", "jl", "", "julia",
     {.family = F::Hash, .blockOpen = "#=", .blockClose = "=#", .quotes = "\"",
      .features = kNestedBlocks | kTripleQuotedStrings | kCharLiterals}},
    {"Just", "just", "just", "justfile Justfile .justfile", "", kHash},
    {"Kconfig", "kconfig", "", "Kconfig Kconfig.*", "", kHashDouble},
    {"Kotlin", "kotlin", "kt kts", "", "",
     {.family = F::CLike, .features = kNestedBlocks | kTripleQuotedStrings | kCharLiterals}},
    {"Lean", "lean", "lean", "", "",
     {.family = F::DoubleDash, .blockOpen = "/-", .blockClose = "-/", .features = kNestedBlocks}},
    {"Less", "less", "less", "", "", kCss},
    {"Lex", "lex", "l lex", "", "", kCLike},
    {"Linker Script", "ld", "ld lds", "ld.script", "", kCLike},
    {"LLVM IR", "llvm", "ll", "", "", {.family = F::Semicolon, .quotes = "\""}},
    {"Lua", "lua", "lua", "", "lua luajit",
     {.family = F::DoubleDash, .quotes = "\"'", .features = kLongBrackets}},
    {"M4", "m4", "m4", "", "", {.family = F::Hash, .lineComment2 = "dnl", .quotes = ""}},
    {"Makefile", "make", "mk mak make gmk",
     "Makefile makefile GNUmakefile Kbuild Build Makefile.*", "make",
     kHashBare},
    {"Markdown", "markdown", "md markdown mdown mkd", "", "", kMarkup},
    {"MATLAB", "matlab", "m", "", "octave",
     {.family = F::Percent, .quotes = "\"", .features = kPercentBlocks}},
    {"Meson", "meson", "", "meson.build meson_options.txt meson.options", "",
     {.family = F::Hash, .quotes = "'", .features = kTripleQuotedStrings}},
    {"Metal", "metal", "metal", "", "", kCExact},
    {"MSBuild", "msbuild", "csproj vbproj vcxproj fsproj props targets proj", "", "", kMarkup},
    {"Nim", "nim", "nim nims nimble", "", "",
     {.family = F::Hash, .blockOpen = "#[", .blockClose = "]#", .quotes = "\"",
      .features = kNestedBlocks | kTripleQuotedStrings | kCharLiterals}},
    {"Ninja", "ninja", "ninja", "", "", kHashBare},
    {"Nix", "nix", "nix", "", "",
     {.family = F::Hash, .blockOpen = "/*", .blockClose = "*/", .quotes = "\""}},
    {"Objective-C", "objc", "m", "", "", kCExact},
    {"Objective-C++", "objc++", "mm", "", "", kCExact},
    {"OCaml", "ocaml", "ml mli mll mly", "", "ocaml", kMl},
    {"Odin", "odin", "odin", "", "", kCLikeNested},
    {"Org", "org", "org", "", "", kText},
    {"Pascal", "pascal", "pas pp dpr lpr lpk dpk", "", "", kPascal},
    {"Perl", "perl", "pl pm t perl", "Makefile.PL", "perl",
     {.family = F::Hash, .quotes = "\"'", .features = kHereDocuments | kPodBlocks}},
    {"PHP", "php", "php phtml php3 php4 php5 phps", "", "php",
     {.family = F::CLike, .lineComment2 = "#", .quotes = "\"'", .features = kHereDocuments | kMultilineStrings}},
    {"Plain Text", "text", "txt text",
     "README LICENSE LICENCE COPYING AUTHORS CONTRIBUTORS CHANGES NEWS INSTALL NOTICE "
     "CREDITS MAINTAINERS TODO THANKS", "", kText},
    {"Pod", "pod", "pod", "", "", kText},
    {"PostCSS", "postcss", "pcss postcss", "", "", kCss},
    {"PostScript", "postscript", "ps eps", "", "", {.family = F::Percent, .quotes = ""}},
    {"PowerShell", "powershell", "ps1 psm1 psd1", "", "pwsh powershell",
     {.family = F::Hash, .blockOpen = "<#", .blockClose = "#>", .quotes = "\"'",
      .features = kSingleQuoteLiteral}},
    {"Preprocessed Assembler", "cppasm", "S sx", "", "",
     {.family = F::CLike, .features = kCharLiterals | kAssemblerLineComments}},
    {"Processing", "processing", "pde", "", "", kCLike},
    {"Prolog", "prolog", "pl prolog", "", "swipl",
     {.family = F::Percent, .blockOpen = "/*", .blockClose = "*/", .quotes = "\"'"}},
    {"Properties", "properties", "properties", "", "",
     {.family = F::Hash, .lineComment2 = "!", .quotes = ""}},
    {"Protobuf", "protobuf", "proto", "", "", kCLikeQuotes},
    {"PureScript", "purescript", "purs", "", "", kHaskell},
    {"Python", "python", "py pyw pyi", "SConstruct SConscript Snakefile wscript", "python pypy",
     {.family = F::Hash, .quotes = "\"'", .features = kTripleQuotedStrings | kDocstrings}},
    {"QMake", "qmake", "pro pri prf", "", "", kHashDouble},
    {"QML", "qml", "qml qmltypes", "", "", kCLikeQuotes},
    {"Qt Designer", "qtui", "ui", "", "", kMarkup},
    {"Qt Resource", "qrc", "qrc", "", "", kMarkup},
    {"Qt Translation", "qtts", "ts", "", "", kMarkup},
    {"R", "r", "r rmd", ".Rprofile", "Rscript", kHash},
    {"Racket", "racket", "rkt rktl", "", "racket", kLisp},
    {"Raku", "raku", "raku rakumod rakutest p6 pm6", "", "raku perl6", kHash},
    {"reStructuredText", "rst", "rst rest", "", "",
     {.family = F::None, .quotes = "", .features = kRstComments}},
    {"Roff", "roff", "roff man 1 2 3 4 5 6 7 8 9 mdoc ms me", "", "",
     {.family = F::Hash, .lineComment = ".\\\"", .lineComment2 = "'\\\"", .quotes = ""}},
    {"Ruby", "ruby", "rb rake gemspec ru rbw",
     "Rakefile Gemfile Vagrantfile Podfile Fastfile Brewfile Guardfile .irbrc", "ruby",
     {.family = F::Hash, .quotes = "\"'", .features = kHereDocuments | kBeginEndBlocks | kMultilineStrings}},
    {"Rust", "rust", "rs", "", "",
     {.family = F::CLike, .features = kNestedBlocks | kRawStrings | kCharLiterals | kMultilineStrings}},
    {"Sass", "sass", "sass", "", "", kCss},
    {"Scala", "scala", "scala sc sbt", "", "scala",
     {.family = F::CLike, .features = kNestedBlocks | kTripleQuotedStrings | kCharLiterals}},
    {"Scheme", "scheme", "scm ss sld sls", "", "guile chicken csi", kLisp},
    {"SCSS", "scss", "scss", "", "", kCss},
    {"Sed", "sed", "sed", "", "sed", kHashBare},
    {"Shell", "sh", "sh bash ksh bats",
     ".bashrc .bash_profile .bash_logout .profile .kshrc PKGBUILD", "sh bash dash ash ksh mksh",
     kShell},
    {"Solidity", "solidity", "sol", "", "", kCLikeQuotes},
    {"SQL", "sql", "sql psql mysql ddl dml", "", "", kSql},
    {"Standard ML", "sml", "sml sig fun", "", "", kMl},
    {"Starlark", "starlark", "bzl star bazel",
     "BUILD BUILD.bazel WORKSPACE WORKSPACE.bazel MODULE.bazel Tiltfile", "",
     {.family = F::Hash, .quotes = "\"'", .features = kTripleQuotedStrings | kDocstrings}},
    {"Stylus", "stylus", "styl", "", "", kCss},
    {"SVG", "svg", "svg", "", "", kMarkup},
    {"Svelte", "svelte", "svelte", "", "", kMarkup},
    {"Swift", "swift", "swift", "", "swift",
     {.family = F::CLike, .features = kNestedBlocks | kTripleQuotedStrings | kRawStrings}},
    {"systemd", "systemd", "service socket timer mount target path slice", "", "", kIni},
    {"SystemVerilog", "systemverilog", "sv svh", "", "", kCLike},
    {"Tcl", "tcl", "tcl tk itcl", "", "tclsh wish expect", kHashDouble},
    {"TeX", "tex", "tex sty cls ltx dtx ins bbx cbx", "", "", kTex},
    {"Thrift", "thrift", "thrift", "", "",
     {.family = F::CLike, .lineComment2 = "#", .quotes = "\"'"}},
    {"TOML", "toml", "toml", "Cargo.lock Pipfile poetry.lock", "", kHash},
    {"TSV", "tsv", "tsv tab", "", "", kText},
    {"Turtle", "turtle", "ttl", "", "",
     {.family = F::Hash, .quotes = "\"'", .features = kTripleQuotedStrings}},
    {"TypeScript", "ts", "ts mts cts tsx", "", "ts-node deno tsx",
     {.family = F::CLike, .quotes = "\"'", .features = kBacktickStrings}},
    {"Vala", "vala", "vala vapi", "", "", kCLike},
    {"VBScript", "vbscript", "vbs", "", "", Exact(CommentSyntax::VisualBasic)},
    {"Verilog", "verilog", "v vh", "", "", kCLike},
    {"VHDL", "vhdl", "vhd vhdl", "", "", kAdaLike},
    {"Vim Script", "vim", "vim", ".vimrc .gvimrc _vimrc", "",
     {.family = F::Hash, .lineComment = "\"", .quotes = "'"}},
    {"Visual Basic", "vbnet", "vb bas frm", "", "", Exact(CommentSyntax::VisualBasic)},
    {"Vue", "vue", "vue", "", "", kMarkup},
    {"WebAssembly Text", "wat", "wat wast", "", "",
     {.family = F::Semicolon, .lineComment = ";;", .blockOpen = "(;", .blockClose = ";)",
      .features = kNestedBlocks}},
    {"WGSL", "wgsl", "wgsl", "", "", kCLike},
    {"XAML", "xaml", "xaml axaml", "", "", kMarkup},
    {"XLIFF", "xliff", "xlf xliff", "", "", kMarkup},
    {"XML", "xml", "xml plist xib storyboard nuspec resx rss atom wxs wxi kml glade", "", "", kMarkup},
    {"XML Schema", "xsd", "xsd", "", "", kMarkup},
    {"XS", "xs", "xs", "", "", kCExact},
    {"XSLT", "xslt", "xsl xslt", "", "", kMarkup},
    {"Yacc", "yacc", "y yy ypp", "", "", kCLike},
    {"YAML", "yaml", "yaml yml", ".clang-format .clang-tidy", "", kHash},
    {"Zig", "zig", "zig", "", "", kCLike},
    {"Zsh", "zsh", "zsh", ".zshrc .zshenv .zprofile .zlogin", "zsh", kShell},
};
// clang-format on

}  // namespace

// Rows in table order, so index i of the span is LanguageId i. An extension listed by two rows
// ("m" for MATLAB and Objective-C, "pl" for Perl and Prolog, "v" for Coq and Verilog, "ts" for Qt
// Translation and TypeScript) needs a content rule to pick between them.
std::span<const Language> Languages() { return kTable; }

// No bounds check: id must be below Languages().size(). LanguageSplit::Start tests for kNoLanguage
// before it calls here.
const Language& LanguageAt(LanguageId id) { return kTable[id]; }

// Two passes: short names compared exactly, then display names compared with ASCII letters folded.
// So "c++" matches C++'s short name and "C++" its name, while "javascript" reaches JavaScript
// through its name because the short name is "js". Any exact short name beats every folded match,
// and within a pass the earliest row wins; no match gives nullopt.
std::optional<LanguageId> FindLanguage(std::string_view name) {
    const auto sameFolded = [](std::string_view a, std::string_view b) {
        // ranges::equal is false when the lengths differ, so only a whole name matches, never a
        // prefix.
        return std::ranges::equal(a, b, [](char x, char y) {
            const auto lower = [](char c) {
                // Folds only A to Z; other bytes, including those of non-ASCII names, must be
                // equal as they are.
                return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            };
            return lower(x) == lower(y);
        });
    };
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        if (kTable[i].shortName == name) return static_cast<LanguageId>(i);
    }
    for (std::size_t i = 0; i < std::size(kTable); ++i) {
        if (sameFolded(kTable[i].name, name)) return static_cast<LanguageId>(i);
    }
    return std::nullopt;
}

// Printable name of a syntax's comment family; ProjectType rows are named by their CommentSyntax
// instead.
std::string_view FamilyName(const LanguageSyntax& syntax) {
    switch (syntax.family) {
        case F::ProjectType:
            switch (syntax.projectSyntax) {
                case CommentSyntax::CFamily:
                    return "C/C++";
                case CommentSyntax::CSharp:
                    return "C#";
                case CommentSyntax::Java:
                    return "Java";
                case CommentSyntax::VisualBasic:
                    return "Visual Basic";
                case CommentSyntax::Assembler:
                    return "assembler";
            }
            // A projectSyntax value with no case here leaves the inner switch and ends at the
            // empty return below.
            break;
        case F::None:
            // Only the reStructuredText row sets kRstComments on a None family; others such as CSV
            // or JSON print "no comments".
            return (syntax.features & kRstComments) != 0 ? "reST" : "no comments";
        case F::CLike:
            return "C-like";
        case F::Hash:
            return "hash";
        case F::DoubleDash:
            return "double dash";
        case F::Semicolon:
            return "semicolon";
        case F::Percent:
            return "percent";
        case F::Markup:
            return "markup";
        case F::Pascal:
            return "Pascal";
        case F::ML:
            return "ML";
        case F::Fortran:
            return "Fortran";
    }
    // Reached when no case matched; callers get an empty view.
    return {};
}

namespace {

// Edit distance with a swap of two neighbours as one edit ("rsut" for "rust"); names are short,
// so the whole table will do.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // d is a table of (a.size() + 1) rows by width columns, row-major: cell (i, j) is the distance
    // between the first i characters of a and the first j of b.
    const std::size_t width = b.size() + 1;
    std::vector<std::size_t> d((a.size() + 1) * width);
    // Border cells: turning i characters into none takes i deletions, and none into j takes j
    // insertions; both loops set cell (0, 0) to 0.
    for (std::size_t i = 0; i <= a.size(); ++i) d[i * width] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t& here = d[i * width + j];
            // Cheapest of deleting a[i - 1], inserting b[j - 1], or replacing one with the other,
            // which costs nothing when they are equal.
            here = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1,
                             d[(i - 1) * width + j - 1] + (a[i - 1] != b[j - 1])});
            // Two neighbours crossed count as one edit from the cell two back. For "rsut" and
            // "rust" at i = j = 3, 'u' and 's' cross, giving cell (1, 1) + 1 = 1; the final 't'
            // then adds 0, so the distance is 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                here = std::min(here, d[(i - 2) * width + j - 2] + 1);
        }
    }
    // The last cell is (a.size(), b.size()); an empty a yields b.size(), and two empty strings
    // yield 0.
    return d.back();
}

}  // namespace

// Lower-cases the given name, measures it against each row's short name and lower-cased display
// name, keeps rows within the allowed distance, and returns up to `limit` short names nearest
// first.
std::vector<std::string_view> CloseLanguageNames(std::string_view name, std::size_t limit) {
    std::string lower(name);
    for (char& c : lower) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
    struct Candidate {
        std::size_t distance;
        std::string_view shortName;
    };
    std::vector<Candidate> candidates;
    // One slip in three letters; a name of one or two letters only by its prefix.
    const std::size_t allowed = lower.size() < 3 ? 0 : std::max<std::size_t>(1, lower.size() / 3);
    for (const Language& language : kTable) {
        std::string name(language.name);
        for (char& c : name) c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
        // The short name is not lower-cased here; the table writes every short name in lower case.
        std::size_t distance =
            std::min(EditDistance(lower, language.shortName), EditDistance(lower, name));
        // "pyth" for "python": a prefix is as good as one slip.
        if (lower.size() >= 3 && (language.shortName.starts_with(lower) || name.starts_with(lower)))
            distance = std::min(distance, allowed);
        if (distance <= allowed) candidates.push_back({distance, language.shortName});
    }
    // Stable, so rows at the same distance stay in table order.
    std::ranges::stable_sort(candidates, {}, &Candidate::distance);
    std::vector<std::string_view> names;
    for (const Candidate& candidate : candidates) {
        // Checked before each push, so a limit of 0 returns an empty list.
        if (names.size() == limit) break;
        names.push_back(candidate.shortName);
    }
    return names;
}

}  // namespace mirrel
