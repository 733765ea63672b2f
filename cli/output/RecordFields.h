#pragma once
// One field of a tsv or csv record: the form's escaping or quoting (report/FieldText.h), and,
// written to a terminal, control characters shown as "?" (TerminalText.h); anywhere else a field
// keeps every byte of a name.

#include <string>
#include <string_view>

#include "report/RecordEncoder.h"

namespace mirrel::cli {

// "\" TAB LF CR written as \\ \t \n \r, so that a field holds no TAB and no line end.
std::string TsvField(std::string_view text, bool toTerminal);

// As RFC 4180: a field with "," '"' CR or LF in double quotes, each '"' in it doubled.
std::string CsvField(std::string_view text, bool toTerminal);

// The tsv and csv forms of mirrel-count's records, with the fields above.
extern const report::Delimiting kTsvRecords;
extern const report::Delimiting kCsvRecords;

}  // namespace mirrel::cli
