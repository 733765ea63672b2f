#include "RecordWriter.h"

#include "RecordFields.h"
#include "report/JsonText.h"
#include "report/RecordEncoder.h"

namespace mirrel::cli {

using report::Column;
using report::Record;
using report::RecordKind;

RecordStream::RecordStream(OutputFormat format, std::FILE* out, bool toTerminal, bool split,
                           bool breakdown)
    : m_format(format), m_out(out), m_toTerminal(toTerminal), m_split(split) {
    m_layout = report::CountLayout(split, breakdown);
    // A json array names the kind of its records; the breakdown's keep "kind" as they always had.
    if (format == OutputFormat::Json && !breakdown) m_layout.erase(m_layout.begin());
}

void RecordStream::Begin() {
    switch (m_format) {
        case OutputFormat::Tsv:
            Put(report::DelimitedHeader(kTsvRecords, m_layout));
            break;
        case OutputFormat::Csv:
            Put(report::DelimitedHeader(kCsvRecords, m_layout));
            break;
        case OutputFormat::Json:
            Put("{\"files\":[");
            break;
        default:
            break;
    }
}

void RecordStream::BeginArray(std::string_view name) {
    if (m_format != OutputFormat::Json) return;
    Put(std::string(m_first ? "]" : "\n]") + ",\"" + std::string(name) + "\":[");
    m_first = true;
}

void RecordStream::Write(const Record& record) {
    switch (m_format) {
        case OutputFormat::Tsv:
            Put(report::DelimitedRecord(kTsvRecords, m_layout, record, m_toTerminal));
            return;
        case OutputFormat::Csv:
            Put(report::DelimitedRecord(kCsvRecords, m_layout, record, m_toTerminal));
            return;
        case OutputFormat::Json: {
            std::string text = m_first ? "\n" : ",\n";
            m_first = false;
            report::AppendJsonRecord(text, m_layout, record);
            Put(text);
            return;
        }
        default:
            return;
    }
}

void RecordStream::End(const JobResult& result) {
    if (m_format != OutputFormat::Json) {
        Write(Record{.kind = result.complete ? RecordKind::Complete : RecordKind::Failed,
                     .lines = result.total,
                     .path = result.failurePath,
                     .message = result.failureMessage,
                     .split = result.split});
        return;
    }
    std::string text = m_first ? "]," : "\n],";
    text += "\"total\":" + std::to_string(result.total);
    if (m_split) {
        text += ",\"code\":" + std::to_string(result.split.code) +
                ",\"comment\":" + std::to_string(result.split.comment) +
                ",\"blank\":" + std::to_string(result.split.blank);
    }
    report::AppendJsonEnd(text, result.complete, result.failurePath, result.failureMessage);
    Put(text + "}\n");
}

RecordWriter::RecordWriter(OutputFormat format, std::FILE* out, bool toTerminal, bool split)
    : m_records(format, out, toTerminal, split, false) {
    m_records.Begin();
}

void RecordWriter::WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                             std::string_view error) {
    m_records.Write(Record{.kind = RecordKind::File,
                           .lines = lines,
                           .path = path,
                           .message = error,
                           .split = split,
                           .files = 1});
}

void RecordWriter::Finish(const JobResult& result) { m_records.End(result); }

}  // namespace mirrel::cli
