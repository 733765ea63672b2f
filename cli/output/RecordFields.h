#pragma once
// One field of a tsv or csv record. Written to a terminal, a field shows control characters as
// "?" (TerminalText.h); anywhere else it keeps every byte of a name.

#include <string>
#include <string_view>

namespace mirrel::cli {

// "\" TAB LF CR written as \\ \t \n \r, so that a field holds no TAB and no line end.
std::string TsvField(std::string_view text, bool toTerminal);

// As RFC 4180: a field with "," '"' CR or LF in double quotes, each '"' in it doubled.
std::string CsvField(std::string_view text, bool toTerminal);

}  // namespace mirrel::cli
