/*
 * Maps each RecordKind and Column to the name written in a header, a kind field or a json member,
 * and builds the column layouts of the count, the count by language and the diff. A layout only
 * grows by appending, so each base column keeps its position whatever flags are set.
 */
#include "Record.h"

namespace mirrel::report {

std::string_view KindName(RecordKind kind) {
    switch (kind) {
        case RecordKind::File:
            return "file";
        case RecordKind::Folder:
            return "dir";
        case RecordKind::Type:
            return "type";
        case RecordKind::Top:
            return "top";
        case RecordKind::Diff:
            return "diff";
        case RecordKind::Complete:
            return "complete";
        case RecordKind::Failed:
            return "failed";
        case RecordKind::Language:
            return "language";
    }
    // Reached only for a value outside the enumerators, as in ColumnName; the caller then gets an
    // empty name.
    return {};
}

std::string_view ColumnName(Column column) {
    switch (column) {
        case Column::Kind:
            return "kind";
        case Column::Lines:
            return "lines";
        case Column::Path:
            return "path";
        case Column::Message:
            return "message";
        case Column::Code:
            return "code";
        case Column::Comment:
            return "comment";
        case Column::Blank:
            return "blank";
        case Column::Files:
            return "files";
        case Column::Type:
            return "type";
        case Column::Status:
            return "status";
        case Column::OldPath:
            return "old_path";
        case Column::LinesA:
            return "lines_a";
        case Column::LinesB:
            return "lines_b";
        case Column::Added:
            return "added";
        case Column::Removed:
            return "removed";
        case Column::Binary:
            return "binary";
        case Column::CodeA:
            return "code_a";
        case Column::CommentA:
            return "comment_a";
        case Column::BlankA:
            return "blank_a";
        case Column::CodeB:
            return "code_b";
        case Column::CommentB:
            return "comment_b";
        case Column::BlankB:
            return "blank_b";
        case Column::Language:
            return "language";
        case Column::FileClass:
            return "class";
    }
    return {};
}

// Four base columns, then split's three, then breakdown's two: with both flags the layout has nine
// columns and files sits at index 7.
Layout CountLayout(bool split, bool breakdown) {
    Layout layout{Column::Kind, Column::Lines, Column::Path, Column::Message};
    if (split) layout.insert(layout.end(), {Column::Code, Column::Comment, Column::Blank});
    if (breakdown) layout.insert(layout.end(), {Column::Files, Column::Type});
    return layout;
}

// Every base and split column plus files, then language and class; there is no type column, so a
// count by language never writes a type.
Layout LanguageLayout() {
    return {Column::Kind,    Column::Lines, Column::Path,  Column::Message,  Column::Code,
            Column::Comment, Column::Blank, Column::Files, Column::Language, Column::FileClass};
}

// Binary is json's alone, since tsv and csv show a binary file's added and removed as "-"; with
// both flags json's layout has fourteen columns.
Layout DiffLayout(bool json, bool split) {
    Layout layout{Column::Status,  Column::LinesA, Column::LinesB, Column::Added,
                  Column::Removed, Column::Path,   Column::OldPath};
    if (json) layout.push_back(Column::Binary);
    if (split) {
        layout.insert(layout.end(), {Column::CodeA, Column::CommentA, Column::BlankA, Column::CodeB,
                                     Column::CommentB, Column::BlankB});
    }
    return layout;
}

}  // namespace mirrel::report
