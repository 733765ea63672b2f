/*
 * Writes CSV records: the constructor writes the header row at once, each counted file becomes a
 * "file" row, and Finish adds one "complete" or "failed" row with the total and any failure. Every
 * row goes through WriteRow, which quotes path and message with CsvField and adds the split
 * columns only when split was given to the constructor.
 */
#include "CsvWriter.h"

#include "RecordFields.h"
#include "SplitFields.h"

namespace mirrel::cli {

CsvWriter::CsvWriter(std::FILE* out, bool toTerminal, bool split)
    : m_out(out), m_toTerminal(toTerminal), m_split(split) {
    const std::string header = "kind,lines,path,message" + (split ? SplitHeader(',') : "") + "\r\n";
    std::fwrite(header.data(), 1, header.size(), m_out);
}

void CsvWriter::WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                          std::string_view error) {
    WriteRow("file", lines, path, error, split);
}

void CsvWriter::Finish(const JobResult& result) {
    WriteRow(result.complete ? "complete" : "failed", result.total, result.failurePath,
             result.failureMessage, result.split);
}

void CsvWriter::WriteRow(std::string_view kind, std::int64_t lines, std::string_view path,
                         std::string_view message, const LineSplit& split) {
    std::string row(kind);
    row += ',' + std::to_string(lines) + ',' + CsvField(path, m_toTerminal) + ',' +
           CsvField(message, m_toTerminal);
    if (m_split) row += SplitColumns(split, ',');
    row += "\r\n";
    std::fwrite(row.data(), 1, row.size(), m_out);
}

}  // namespace mirrel::cli
