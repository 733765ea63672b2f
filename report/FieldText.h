#pragma once
// A field of a tsv or csv record. The one place where either form escapes or quotes its text:
// mirrel-count's records, the git diff and both breakdown windows' exports use these.

#include <string>
#include <string_view>

namespace mirrel::report {

// As RFC 4180: quoted when it holds a comma, a quote, CR or LF, with each quote doubled.
std::string CsvQuoted(std::string_view text);

// "\" TAB LF CR written as \\ \t \n \r, so that a field holds no TAB and no line end.
std::string TsvEscaped(std::string_view text);

}  // namespace mirrel::report
