/*
 * Builds the tsv and csv field encoders; on a terminal each also replaces control characters.
 */
#include "RecordFields.h"

#include "cli/terminal/TerminalText.h"
#include "report/FieldText.h"

namespace mirrel::cli {

std::string TsvField(std::string_view text, bool toTerminal) {
    // Escaping before making safe keeps TAB and line ends as visible \t and \n rather than "?".
    std::string escaped = report::TsvEscaped(text);
    return toTerminal ? SafeForTerminal(escaped) : escaped;
}

std::string CsvField(std::string_view text, bool toTerminal) {
    // Made safe before quoting, so on a terminal CR and LF become "?" and need no quotes.
    return report::CsvQuoted(toTerminal ? SafeForTerminal(text) : std::string(text));
}

const report::Delimiting kTsvRecords{'\t', "\n", TsvField};
// Csv records end with CRLF and tsv records end with LF.
const report::Delimiting kCsvRecords{',', "\r\n", CsvField};

}  // namespace mirrel::cli
