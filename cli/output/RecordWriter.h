#pragma once
// --format tsv, csv and json: mirrel-count's records (report/Record.h), written by the encoder of
// the form in mirrel-count's layout. tsv and csv: a header line naming the columns, a record per
// line, the record of the end ("complete" or "failed") last. json: {"files":[...] and any
// further arrays, then "total", with --split the three figures, "complete" and after a failure
// "failure"}, one record to a line.

#include <cstdio>
#include <string>
#include <string_view>

#include "OutputWriter.h"
#include "report/Record.h"

namespace mirrel::cli {

class RecordStream {
public:
    // `breakdown`: the layout of --by-dir, --top and --type all, whose records carry "files" and
    // "type" (and "kind" in json).
    RecordStream(OutputFormat format, std::FILE* out, bool toTerminal, bool split, bool breakdown);

    // The header line, or the start of the json document and its "files" array.
    void Begin();
    // Starts the json array `name` ("dirs"); the other forms need no start.
    void BeginArray(std::string_view name);
    void Write(const report::Record& record);
    // The record of the end, or the json document's end.
    void End(const JobResult& result);

private:
    void Put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), m_out); }

    OutputFormat m_format;
    std::FILE* m_out;
    bool m_toTerminal;
    bool m_split;
    report::Layout m_layout;
    bool m_first = true;
};

// The OutputWriter of --format tsv, csv and json without the breakdown options: a file record per
// counted file as it comes.
class RecordWriter final : public OutputWriter {
public:
    RecordWriter(OutputFormat format, std::FILE* out, bool toTerminal, bool split);

    void WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                   std::string_view error) override;
    void Finish(const JobResult& result) override;

private:
    RecordStream m_records;
};

}  // namespace mirrel::cli
