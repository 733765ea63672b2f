#include "CsvWriter.h"

#include "RecordFields.h"

namespace mirrel::cli {

CsvWriter::CsvWriter(std::FILE* out, bool toTerminal) : m_out(out), m_toTerminal(toTerminal) {
    std::fputs("kind,lines,path,message\r\n", m_out);
}

void CsvWriter::WriteFile(std::string_view path, std::int64_t lines, std::string_view error) {
    WriteRow("file", lines, path, error);
}

void CsvWriter::Finish(const JobResult& result) {
    WriteRow(result.complete ? "complete" : "failed", result.total, result.failurePath,
             result.failureMessage);
}

void CsvWriter::WriteRow(std::string_view kind, std::int64_t lines, std::string_view path,
                         std::string_view message) {
    std::string row(kind);
    row += ',' + std::to_string(lines) + ',' + CsvField(path, m_toTerminal) + ',' +
           CsvField(message, m_toTerminal) + "\r\n";
    std::fwrite(row.data(), 1, row.size(), m_out);
}

}  // namespace mirrel::cli
