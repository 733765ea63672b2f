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
        case RecordKind::Complete:
            return "complete";
        case RecordKind::Failed:
            return "failed";
    }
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
    }
    return {};
}

Layout CountLayout(bool split, bool breakdown) {
    Layout layout{Column::Kind, Column::Lines, Column::Path, Column::Message};
    if (split) layout.insert(layout.end(), {Column::Code, Column::Comment, Column::Blank});
    if (breakdown) layout.insert(layout.end(), {Column::Files, Column::Type});
    return layout;
}

}  // namespace mirrel::report
