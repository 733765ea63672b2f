/*
 * Writes `--format` records without breakdown. MakeRecordStream maps the format to a record form
 * and gives the csv delimiting only to csv; json and tsv both get the tsv one. The constructor
 * begins the stream at once, so the header is out before any file. After that, each WriteFile adds
 * one file record as files arrive, and Finish closes the stream with the job's result.
 */
#include "RecordWriter.h"

#include "RecordFields.h"

namespace mirrel::cli {

report::RecordStream MakeRecordStream(OutputFormat format, std::FILE* out, bool toTerminal,
                                      bool split, bool breakdown) {
    const report::RecordForm form = format == OutputFormat::Json  ? report::RecordForm::Json
                                    : format == OutputFormat::Csv ? report::RecordForm::Csv
                                                                  : report::RecordForm::Tsv;
    return report::RecordStream(form, form == report::RecordForm::Csv ? kCsvRecords : kTsvRecords,
                                out, toTerminal, split, breakdown);
}

RecordWriter::RecordWriter(OutputFormat format, std::FILE* out, bool toTerminal, bool split)
    : m_records(MakeRecordStream(format, out, toTerminal, split, false)) {
    m_records.Begin();
}

void RecordWriter::WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                             std::string_view error) {
    // Each record stands for exactly one file, hence `files` 1.
    m_records.Write(report::Record{.kind = report::RecordKind::File,
                                   .lines = lines,
                                   .path = path,
                                   .message = error,
                                   .split = split,
                                   .files = 1});
}

void RecordWriter::Finish(const JobResult& result) { m_records.End(result); }

}  // namespace mirrel::cli
