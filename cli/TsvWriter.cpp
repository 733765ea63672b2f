/*
 * Writes --format tsv rows: the constructor puts out the header, WriteFile adds one "file" row per
 * counted file, and Finish adds the closing "complete" or "failed" row, with every row built by
 * WriteRow.
 */
#include "TsvWriter.h"

#include "RecordFields.h"

namespace mirrel::cli {

TsvWriter::TsvWriter(std::FILE* out, bool toTerminal) : m_out(out), m_toTerminal(toTerminal) {
    std::fputs("kind\tlines\tpath\tmessage\n", m_out);
}

void TsvWriter::WriteFile(std::string_view path, std::int64_t lines, std::string_view error) {
    WriteRow("file", lines, path, error);
}

void TsvWriter::Finish(const JobResult& result) {
    WriteRow(result.complete ? "complete" : "failed", result.total, result.failurePath,
             result.failureMessage);
}

void TsvWriter::WriteRow(std::string_view kind, std::int64_t lines, std::string_view path,
                         std::string_view message) {
    std::string row(kind);
    // Path and message pass through TsvField with the terminal flag; kind and the count need no
    // escaping.
    row += '\t' + std::to_string(lines) + '\t' + TsvField(path, m_toTerminal) + '\t' +
           TsvField(message, m_toTerminal) + '\n';
    std::fwrite(row.data(), 1, row.size(), m_out);
}

}  // namespace mirrel::cli
