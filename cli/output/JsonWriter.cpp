/*
 * Streams one JSON object. The constructor opens it along with the files array, and each WriteFile
 * appends one object on its own line. Finish closes the array and adds total, complete and any
 * failure; until Finish runs once at the end, the document stays unclosed.
 */
#include "JsonWriter.h"

#include "report/JsonText.h"
#include "SplitFields.h"

namespace mirrel::cli {
JsonWriter::JsonWriter(std::FILE* out, bool split) : m_out(out), m_split(split) {
    Write("{\"files\":[");
}

void JsonWriter::WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                           std::string_view error) {
    // m_firstFile decides the comma, with none before the first element. Finish checks it too, so
    // an empty list comes out as [].
    std::string out = m_firstFile ? "\n{" : ",\n{";
    m_firstFile = false;
    AppendJsonPath(out, path);
    out += ",\"lines\":" + std::to_string(lines);
    if (m_split) AppendJsonSplit(out, split);
    if (!error.empty()) {
        out += ",\"error\":";
        AppendJsonString(out, error);
    }
    Write(out + '}');
}

void JsonWriter::Finish(const JobResult& result) {
    std::string out = m_firstFile ? "]," : "\n],";
    out += "\"total\":" + std::to_string(result.total);
    if (m_split) AppendJsonSplit(out, result.split);
    out += ",\"complete\":" + std::string(result.complete ? "true" : "false");
    if (!result.complete) {
        out += ",\"failure\":{";
        AppendJsonPath(out, result.failurePath);
        out += ",\"message\":";
        AppendJsonString(out, result.failureMessage);
        out += '}';
    }
    Write(out + "}\n");
}

void JsonWriter::Write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), m_out); }

}  // namespace mirrel::cli
