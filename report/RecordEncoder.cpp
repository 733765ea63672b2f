/*
 * Turns a Record into text in one of three forms. DelimitedHeader and DelimitedRecord walk a
 * layout column by column, joining fields with the form's separator and passing text through the
 * form's field function. AppendJsonRecord writes members in a fixed order of its own, keeping only
 * those whose column the layout holds, and AppendJsonEnd appends the members that close a count's
 * json document.
 */
#include "RecordEncoder.h"

#include <algorithm>

#include "FieldText.h"
#include "JsonText.h"

namespace mirrel::report {
namespace {

// Both ignore toTerminal, so a tsv or csv field is the same text whether or not it goes to a
// terminal.
std::string TsvField(std::string_view text, bool) { return TsvEscaped(text); }
std::string CsvField(std::string_view text, bool) { return CsvQuoted(text); }

bool Has(const Layout& layout, Column column) {
    return std::find(layout.begin(), layout.end(), column) != layout.end();
}

}  // namespace

const Delimiting kTsv{'\t', "\n", TsvField};
const Delimiting kCsv{',', "\r\n", CsvField};

// The separator goes only between names and the line end after the last: CountLayout(false, false)
// in tsv gives "kind\tlines\tpath\tmessage\n".
std::string DelimitedHeader(const Delimiting& form, const Layout& layout) {
    std::string header;
    for (const Column column : layout) {
        if (!header.empty()) header += form.separator;
        header += ColumnName(column);
    }
    return header.append(form.lineEnd);
}

// One field per column in the layout's order, so a line has as many separators as the header;
// empty text still takes its place.
std::string DelimitedRecord(const Delimiting& form, const Layout& layout, const Record& record,
                            bool toTerminal) {
    std::string line;
    bool first = true;
    for (const Column column : layout) {
        if (!first) line += form.separator;
        first = false;
        switch (column) {
            case Column::Kind:
                line += KindName(record.kind);
                break;
            case Column::Lines:
                line += std::to_string(record.lines);
                break;
            case Column::Path:
                // Path, message, type, old path, language and class go through form.field; kind,
                // status and the numbers are written directly.
                line += form.field(record.path, toTerminal);
                break;
            case Column::Message:
                line += form.field(record.message, toTerminal);
                break;
            case Column::Code:
                line += std::to_string(record.split.code);
                break;
            case Column::Comment:
                line += std::to_string(record.split.comment);
                break;
            case Column::Blank:
                line += std::to_string(record.split.blank);
                break;
            case Column::Files:
                line += std::to_string(record.files);
                break;
            case Column::Type:
                line += form.field(record.type, toTerminal);
                break;
            case Column::Status:
                line += record.status;
                break;
            case Column::OldPath:
                line += form.field(record.oldPath, toTerminal);
                break;
            case Column::LinesA:
                line += std::to_string(record.linesA);
                break;
            case Column::LinesB:
                line += std::to_string(record.linesB);
                break;
            case Column::Added:
                // A binary file has no added or removed lines, so both columns show "-" rather
                // than a count.
                line += record.binary ? "-" : std::to_string(record.added);
                break;
            case Column::Removed:
                line += record.binary ? "-" : std::to_string(record.removed);
                break;
            case Column::Binary:
                line += record.binary ? "true" : "false";
                break;
            case Column::CodeA:
                line += std::to_string(record.splitA.code);
                break;
            case Column::CommentA:
                line += std::to_string(record.splitA.comment);
                break;
            case Column::BlankA:
                line += std::to_string(record.splitA.blank);
                break;
            case Column::CodeB:
                line += std::to_string(record.splitB.code);
                break;
            case Column::CommentB:
                line += std::to_string(record.splitB.comment);
                break;
            case Column::BlankB:
                line += std::to_string(record.splitB.blank);
                break;
            case Column::Language:
                line += form.field(record.language, toTerminal);
                break;
            case Column::FileClass:
                line += form.field(record.fileClass, toTerminal);
                break;
        }
    }
    return line.append(form.lineEnd);
}

// The comma lambda writes nothing before the first member; member puts the name between quotes as
// it is, so it is only handed column names and fixed keys.
void AppendJsonRecord(std::string& out, const Layout& layout, const Record& record) {
    out += '{';
    bool first = true;
    const auto comma = [&] {
        if (!first) out += ',';
        first = false;
    };
    const auto member = [&](std::string_view name) {
        comma();
        out.append("\"").append(name).append("\":");
    };
    if (Has(layout, Column::Kind)) {
        member("kind");
        out.append("\"").append(KindName(record.kind)).append("\"");
    }
    if (Has(layout, Column::Status)) {
        member("status");
        AppendJsonString(out, record.status);
    }
    const auto name = [&](Column column, std::string_view key, std::string_view value) {
        if (!Has(layout, column)) return;
        comma();
        AppendJsonName(out, key, value);
    };
    // The path member is left out only for a type or language record whose path is empty; a record
    // of any other kind keeps "path" even when it is "".
    if (!((record.kind == RecordKind::Type || record.kind == RecordKind::Language) &&
          record.path.empty()))
        name(Column::Path, "path", record.path);
    if (!record.oldPath.empty()) name(Column::OldPath, "old_path", record.oldPath);
    const auto number = [&](Column column, std::int64_t value) {
        if (!Has(layout, column)) return;
        member(ColumnName(column));
        out += std::to_string(value);
    };
    // Added and removed become null for a binary file, the json counterpart of tsv's "-".
    const auto lines = [&](Column column, std::int64_t value) {
        if (!Has(layout, column)) return;
        member(ColumnName(column));
        out += record.binary ? "null" : std::to_string(value);
    };
    number(Column::Lines, record.lines);
    number(Column::LinesA, record.linesA);
    number(Column::LinesB, record.linesB);
    lines(Column::Added, record.added);
    lines(Column::Removed, record.removed);
    number(Column::Code, record.split.code);
    number(Column::Comment, record.split.comment);
    number(Column::Blank, record.split.blank);
    number(Column::Files, record.files);
    number(Column::CodeA, record.splitA.code);
    number(Column::CommentA, record.splitA.comment);
    number(Column::BlankA, record.splitA.blank);
    number(Column::CodeB, record.splitB.code);
    number(Column::CommentB, record.splitB.comment);
    number(Column::BlankB, record.splitB.blank);
    // Text members are left out when empty, so a reader finds no member, rather than "", for an
    // unknown type, language or class.
    if (Has(layout, Column::Type) && !record.type.empty()) {
        member("type");
        AppendJsonString(out, record.type);
    }
    if (Has(layout, Column::Language) && !record.language.empty()) {
        member("language");
        AppendJsonString(out, record.language);
    }
    if (Has(layout, Column::FileClass) && !record.fileClass.empty()) {
        member("class");
        AppendJsonString(out, record.fileClass);
    }
    if (Has(layout, Column::Binary)) {
        member("binary");
        out += record.binary ? "true" : "false";
    }
    // The message column is written under the key "error", and only when a message is set.
    if (Has(layout, Column::Message) && !record.message.empty()) {
        member("error");
        AppendJsonString(out, record.message);
    }
    out += '}';
}

// Appends members, not a whole object: each begins with a comma, so out must already hold a member
// of an open object, and the caller writes the closing brace. A complete count adds only
// "complete":true; AppendJsonPath writes the failure's path member directly after the brace.
void AppendJsonEnd(std::string& out, bool complete, std::string_view failurePath,
                   std::string_view failureMessage) {
    out.append(",\"complete\":").append(complete ? "true" : "false");
    if (complete) return;
    out += ",\"failure\":{";
    AppendJsonPath(out, failurePath);
    out += ",\"message\":";
    AppendJsonString(out, failureMessage);
    out += '}';
}

}  // namespace mirrel::report
