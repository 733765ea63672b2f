/*
 * Writes one count's records to a C stream in the order Begin, then Write for each record with
 * BeginArray between json arrays, then End. m_first tells whether the open json array is still
 * empty, which decides what goes before the next record or the closing bracket. Each piece goes
 * out through fwrite as soon as it is made.
 */
#include "RecordStream.h"

namespace mirrel::report {

RecordStream::RecordStream(RecordForm form, const Delimiting& delimiting, std::FILE* out,
                           bool toTerminal, bool split, bool breakdown)
    : m_form(form),
      m_delimiting(delimiting),
      m_out(out),
      m_toTerminal(toTerminal),
      m_split(split),
      m_layout(CountLayout(split, breakdown)) {
    // A json array names the kind of its records; the breakdown's keep "kind" as they always had.
    if (form == RecordForm::Json && !breakdown) m_layout.erase(m_layout.begin());
}

// m_split is true so that End writes the split's three figures, which LanguageLayout always has
// columns for.
RecordStream::RecordStream(RecordForm form, const Delimiting& delimiting, std::FILE* out,
                           bool toTerminal, Layout layout)
    : m_form(form),
      m_delimiting(delimiting),
      m_out(out),
      m_toTerminal(toTerminal),
      m_split(true),
      m_layout(std::move(layout)) {}

void RecordStream::Begin() {
    Put(m_form == RecordForm::Json ? std::string("{\"files\":[")
                                   : DelimitedHeader(m_delimiting, m_layout));
}

void RecordStream::BeginArray(std::string_view name) {
    if (m_form != RecordForm::Json) return;
    // An empty array closes right after its "[", others on a line of their own; the new array
    // starts empty again.
    Put(std::string(m_first ? "]" : "\n]") + ",\"" + std::string(name) + "\":[");
    m_first = true;
}

void RecordStream::Write(const Record& record) {
    if (m_form != RecordForm::Json) {
        Put(DelimitedRecord(m_delimiting, m_layout, record, m_toTerminal));
        return;
    }
    std::string text = m_first ? "\n" : ",\n";
    m_first = false;
    AppendJsonRecord(text, m_layout, record);
    Put(text);
}

void RecordStream::End(const breakdown::CountEnd& end) {
    if (m_form != RecordForm::Json) {
        Write(Record{.kind = end.complete ? RecordKind::Complete : RecordKind::Failed,
                     .lines = end.total,
                     .path = end.failurePath,
                     .message = end.failureMessage,
                     .split = end.split});
        return;
    }
    // Closing an empty "files" array of a complete count without split gives
    // {"files":[],"total":0,"complete":true}.
    std::string text = m_first ? "]," : "\n],";
    text += "\"total\":" + std::to_string(end.total);
    if (m_split) {
        text += ",\"code\":" + std::to_string(end.split.code) +
                ",\"comment\":" + std::to_string(end.split.comment) +
                ",\"blank\":" + std::to_string(end.split.blank);
    }
    AppendJsonEnd(text, end.complete, end.failurePath, end.failureMessage);
    Put(text + "}\n");
}

}  // namespace mirrel::report
