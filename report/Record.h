#pragma once
// A record of what a count found: a file, a folder, a project type's total, one of the largest
// files, a file that differs between two trees (--diff), or the end of the count. Every record that
// Mirrel writes (mirrel-count's tsv, csv and json, both breakdown windows' exports) is one of
// these, written by the encoder of its form (RecordEncoder.h) in the columns of its layout.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/lines/LineSplit.h"

namespace mirrel::report {

enum class RecordKind { File, Folder, Type, Top, Diff, Complete, Failed, Language };

// The name of a kind in the "kind" column: file, dir, type, top, diff, complete, failed, language.
std::string_view KindName(RecordKind kind);

// The fields are views: a record lives for the call that writes it.
struct Record {
    RecordKind kind = RecordKind::File;
    std::int64_t lines = 0;
    std::string_view path{};     // as the count named it; "" for a type's record
    std::string_view message{};  // why a file could not be read, or why the count failed
    LineSplit split{};           // the lines by kind, when the layout has them
    std::int64_t files = 0;      // the files in a folder or a type; 1 for a file
    std::string_view type{};     // a project type's short name ("cpp"); "" when not known
    // In a count by language: the language's name ("Python"; "" when none is known) and the
    // file's class ("source", "not text", "generated", "vendored", "no language"); a language
    // record has one of the two: a language's total, or the total of a class shown apart.
    std::string_view language{};
    std::string_view fileClass{};
    // A row of --diff: how the file differs ("modified"; "total" for the sums), its path in A
    // when it was renamed, its lines in A and B and the lines added and removed between them,
    // which a binary file has none of.
    std::string_view status{};
    std::string_view oldPath{};
    std::int64_t linesA = 0, linesB = 0, added = 0, removed = 0;
    bool binary = false;
    LineSplit splitA{}, splitB{};  // with --split, each side's lines by kind
};

// A column of a tsv or csv layout, a member of a json record.
enum class Column {
    Kind,
    Lines,
    Path,
    Message,
    Code,
    Comment,
    Blank,
    Files,
    Type,
    Status,
    OldPath,
    LinesA,
    LinesB,
    Added,
    Removed,
    Binary,
    CodeA,
    CommentA,
    BlankA,
    CodeB,
    CommentB,
    BlankB,
    Language,
    FileClass,
};

// The header name of a column ("kind", "lines", ...).
std::string_view ColumnName(Column column);

using Layout = std::vector<Column>;

// mirrel-count's layout: kind, lines, path, message; with --split code, comment and blank after
// them; with --by-dir, --top or --type all files and type after those. Columns are only ever
// added at the end, so that a script that reads the first ones finds them in every layout.
Layout CountLayout(bool split, bool breakdown);

// The layout of a count by language: kind, lines, path, message, code, comment, blank, files,
// language, class.
Layout LanguageLayout();

// --diff's layout: status, lines_a, lines_b, added, removed, path, old_path; json adds binary;
// with --split code_a, comment_a, blank_a, code_b, comment_b and blank_b after them.
Layout DiffLayout(bool json, bool split = false);

}  // namespace mirrel::report
