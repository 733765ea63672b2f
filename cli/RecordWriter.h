#pragma once
// The --format output: one record per file with the file's own line count and its failure, then
// one record for the end of the job.
//
// tsv  header "kind<TAB>lines<TAB>path<TAB>message", then rows of kind "file", and last one row of
//      kind "complete" or "failed"; in fields, "\" TAB LF CR are written as \\ \t \n \r.
// csv  the same columns as RFC 4180: CRLF line ends, fields with "," '"' CR or LF quoted.
// json {"files":[{"path":…,"lines":N,"error":…},…],"total":N,"complete":true|false,
//      "failure":{"path":…,"message":…}}; a path that is not UTF-8 shows U+FFFD in "path" and
//      comes exactly in "path_base64".
// Written to a terminal, tsv and csv show control characters as "?" (TerminalText.h); json
// escapes them everywhere.

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "Options.h"

namespace mirrel::cli {

class RecordWriter {
public:
    // Writes the header (tsv, csv) or the opening of the document (json) at once.
    RecordWriter(OutputFormat format, std::FILE* out, bool toTerminal);

    // One counted file: its lines and, when it could not be read, the message about it.
    void WriteFile(std::string_view path, std::int64_t lines, std::string_view error);

    // Why a job stopped before the whole tree was walked: the directory concerned (may be empty)
    // and the message.
    struct Failure {
        std::string path;
        std::string message;
    };
    // The end of the job with its total; `failure` is nullopt when the whole tree was walked.
    void Finish(std::int64_t total, const std::optional<Failure>& failure);

private:
    std::string Field(std::string_view text) const;  // a tsv or csv field
    void Write(const std::string& text);

    OutputFormat m_format;
    std::FILE* m_out;
    bool m_toTerminal;
    bool m_firstFile = true;
};

}  // namespace mirrel::cli
