/*
 * Writes the --format records for a count: the constructor emits the tsv or csv header or the json
 * opening, WriteFile adds one record per file, and Finish closes with the job's total and its
 * optional failure. Calls must come in that order, because the json array is opened in the
 * constructor and closed only in Finish. m_firstFile is shared by WriteFile and Finish: it decides
 * whether a comma comes before a json element and whether the closing bracket needs a newline.
 * Field escapes tsv and csv fields, json text goes through AppendJsonString, and Plain writes
 * nothing.
 */
#include "RecordWriter.h"

#include <utility>

#include "JsonText.h"
#include "TerminalText.h"

namespace mirrel::cli {
namespace {

// Each backslash is doubled, so a name holding backslash and t becomes \\t and stays distinct from
// a real TAB, which becomes \t.
std::string TsvEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string CsvQuoted(std::string_view text) {
    // Text without a comma, quote, CR or LF is returned as it is; otherwise it is wrapped in
    // quotes with each inner quote doubled, so a,b"c becomes "a,b""c".
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

void AppendJsonPath(std::string& out, std::string_view path) {
    out += "\"path\":";
    AppendJsonString(out, path);
    // The exact bytes of a path that is not UTF-8 go in path_base64 next to path.
    if (!IsUtf8(path)) out += ",\"path_base64\":\"" + Base64(path) + '"';
}

}  // namespace

RecordWriter::RecordWriter(OutputFormat format, std::FILE* out, bool toTerminal)
    : m_format(format), m_out(out), m_toTerminal(toTerminal) {
    switch (m_format) {
        case OutputFormat::Tsv:
            Write("kind\tlines\tpath\tmessage\n");
            break;
        case OutputFormat::Csv:
            // csv lines end in CRLF, in the header as in every row.
            Write("kind,lines,path,message\r\n");
            break;
        case OutputFormat::Json:
            Write("{\"files\":[");
            break;
        case OutputFormat::Plain:
            break;
    }
}

void RecordWriter::Finish(std::int64_t total, const std::optional<Failure>& failure) {
    const std::string lines = std::to_string(total);
    // With no failure, path and message are empty, so the tsv or csv row ends with two empty
    // fields.
    const std::string kind = failure ? "failed" : "complete";
    const std::string path = failure ? failure->path : "";
    const std::string message = failure ? failure->message : "";
    switch (m_format) {
        case OutputFormat::Tsv:
            Write(kind + '\t' + lines + '\t' + Field(path) + '\t' + Field(message) + '\n');
            break;
        case OutputFormat::Csv:
            Write(kind + ',' + lines + ',' + Field(path) + ',' + Field(message) + "\r\n");
            break;
        case OutputFormat::Json: {
            // When no file was written, "]" follows "[" directly; otherwise the last element
            // stands on its own line, so a newline comes before "]".
            std::string out = m_firstFile ? "]," : "\n],";
            out += "\"total\":" + lines + ",\"complete\":" + (failure ? "false" : "true");
            if (failure) {
                out += ",\"failure\":{";
                AppendJsonPath(out, path);
                out += ",\"message\":";
                AppendJsonString(out, message);
                out += '}';
            }
            Write(out + "}\n");
            break;
        }
        case OutputFormat::Plain:
            break;
    }
}

void RecordWriter::WriteFile(std::string_view path, std::int64_t lines, std::string_view error) {
    const std::string count = std::to_string(lines);
    switch (m_format) {
        case OutputFormat::Tsv:
            Write("file\t" + count + '\t' + Field(path) + '\t' + Field(error) + '\n');
            break;
        case OutputFormat::Csv:
            Write("file," + count + ',' + Field(path) + ',' + Field(error) + "\r\n");
            break;
        case OutputFormat::Json: {
            // The first element follows "[" after a bare newline; every later one is preceded by
            // ",\n".
            std::string out = m_firstFile ? "\n{" : ",\n{";
            AppendJsonPath(out, path);
            out += ",\"lines\":" + count;
            // An empty error means the file was read: json then omits the key, while tsv and csv
            // keep an empty field.
            if (!error.empty()) {
                out += ",\"error\":";
                AppendJsonString(out, error);
            }
            Write(out + '}');
            break;
        }
        case OutputFormat::Plain:
            break;
    }
    // Set after every format, Plain included, so Finish's json closing knows whether any file came
    // before it.
    m_firstFile = false;
}

std::string RecordWriter::Field(std::string_view text) const {
    if (m_format == OutputFormat::Tsv) {
        const std::string escaped = TsvEscaped(text);
        // Escaping runs before SafeForTerminal, so the backslash sequences it adds are plain ASCII
        // and stay visible; control characters other than TAB, LF and CR reach SafeForTerminal
        // unescaped and become "?".
        return m_toTerminal ? SafeForTerminal(escaped) : escaped;
    }
    // Field is only called for tsv and csv, so this is the csv path; the terminal filter runs
    // before quoting, so the quotes are added last.
    return CsvQuoted(m_toTerminal ? SafeForTerminal(text) : std::string(text));
}

void RecordWriter::Write(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), m_out);
}

}  // namespace mirrel::cli
