#pragma once
// The encoders of records, one per form: tsv and csv write a header line that names the layout's
// columns and a line per record; json writes a record as an object whose members follow the
// layout's columns. Each goes through the one field encoder of its form (FieldText.h, JsonText.h).

#include <string>
#include <string_view>

#include "Record.h"

namespace mirrel::report {

// How a tsv or csv form writes a line. `field` writes a text field (path, message, type): the
// form's escaping or quoting, and whatever its caller adds for a terminal.
struct Delimiting {
    char separator;
    std::string_view lineEnd;
    std::string (*field)(std::string_view text, bool toTerminal);
};

extern const Delimiting kTsv;  // TAB, LF, "\" TAB LF CR written as \\ \t \n \r
extern const Delimiting kCsv;  // ",", CRLF, RFC 4180 quoting

std::string DelimitedHeader(const Delimiting& form, const Layout& layout);

std::string DelimitedRecord(const Delimiting& form, const Layout& layout, const Record& record,
                            bool toTerminal = false);

// Appends `record` as a json object with the members of the layout's columns, always in this
// order: "kind", "status", "path" (with "path_base64" when the path is not UTF-8; left out of a
// type's record), "old_path" (when set, with "old_path_base64" likewise), "lines", "lines_a",
// "lines_b", "added" and "removed" (null for a binary file), "code", "comment", "blank", "files",
// "type" (when known), "binary" and "error" (when a message is set). A json reader finds members by
// name, so the order only keeps the text stable.
void AppendJsonRecord(std::string& out, const Layout& layout, const Record& record);

// Appends how the count ended as json members, each after a comma: "complete":true|false and,
// after a failure, "failure":{"path":...,"message":...}.
void AppendJsonEnd(std::string& out, bool complete, std::string_view failurePath,
                   std::string_view failureMessage);

}  // namespace mirrel::report
