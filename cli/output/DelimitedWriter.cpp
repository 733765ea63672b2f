/*
 * Writes delimited rows straight to the stream. The constructor emits the header at once,
 * WriteFile adds one row per file, and Finish adds the closing row with the job's total. Every row
 * goes through WriteRow, so the column order always matches the header.
 */
#include "DelimitedWriter.h"

#include "RecordFields.h"
#include "SplitFields.h"

namespace mirrel::cli {

const Delimiting kTsv{'\t', "\n", TsvField};
const Delimiting kCsv{',', "\r\n", CsvField};

// m_form keeps a reference to form, so the Delimiting passed in must outlive the writer; kTsv and
// kCsv do.
DelimitedWriter::DelimitedWriter(const Delimiting& form, std::FILE* out, bool toTerminal,
                                 bool split)
    : m_form(form), m_out(out), m_toTerminal(toTerminal), m_split(split) {
    const char s = form.separator;
    std::string header = std::string("kind") + s + "lines" + s + "path" + s + "message";
    if (split) header += SplitHeader(s);
    header += form.lineEnd;
    std::fwrite(header.data(), 1, header.size(), m_out);
}

void DelimitedWriter::WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                                std::string_view error) {
    WriteRow("file", lines, path, error, split);
}

void DelimitedWriter::Finish(const JobResult& result) {
    WriteRow(result.complete ? "complete" : "failed", result.total, result.failurePath,
             result.failureMessage, result.split);
}

void DelimitedWriter::WriteRow(std::string_view kind, std::int64_t lines, std::string_view path,
                               std::string_view message, const LineSplit& split) {
    const char s = m_form.separator;
    std::string row(kind);
    row += s + std::to_string(lines) + s + m_form.field(path, m_toTerminal) + s +
           m_form.field(message, m_toTerminal);
    // The split columns are added only when the header got them, so every row has as many fields
    // as the header.
    if (m_split) row += SplitColumns(split, s);
    row += m_form.lineEnd;
    std::fwrite(row.data(), 1, row.size(), m_out);
}

}  // namespace mirrel::cli
