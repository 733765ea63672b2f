/*
 * Writes one line per report: the total, the split columns with `--split`, a TAB, the text, and
 * then the line end.
 */
#include "ReportsWriter.h"

#include <charconv>

#include "SplitFields.h"
#include "cli/terminal/Console.h"
#include "cli/terminal/TerminalText.h"

namespace mirrel::cli {

void ReportsWriter::WriteReport(const std::string& text, std::int64_t total,
                                const LineSplit& split) {
    // An int64 needs at most 20 characters with its sign, so 24 always fits and to_chars cannot
    // fail.
    char number[24];
    const auto end = std::to_chars(number, number + sizeof number, total).ptr;
    std::fwrite(number, 1, static_cast<std::size_t>(end - number), m_out);
    if (m_split) {
        const std::string columns = SplitColumns(split, '\t');
        std::fwrite(columns.data(), 1, columns.size(), m_out);
    }
    std::fputc('\t', m_out);
    if (m_toTerminal) {
        // Only terminal output is made safe; pipes and files get the path's exact bytes.
        WriteText(m_out, SafeForTerminal(text));
    } else {
        std::fwrite(text.data(), 1, text.size(), m_out);
    }
    std::fputc(m_lineEnd, m_out);
}

}  // namespace mirrel::cli
