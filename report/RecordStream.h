#pragma once
// mirrel-count's records as one stream, in one form: tsv and csv write a header line naming the
// columns, a record per line and the record of the end ("complete" or "failed") last; json writes
// {"files":[...] and any further arrays, then "total", with the split its three figures,
// "complete" and after a failure "failure"}, one record to a line.

#include <cstdio>
#include <string>
#include <string_view>

#include "BreakdownFigures.h"
#include "Record.h"
#include "RecordEncoder.h"

namespace mirrel::report {

enum class RecordForm { Tsv, Csv, Json };

class RecordStream {
public:
    // `delimiting` writes the lines of tsv or csv (unused for json); `toTerminal` is handed to
    // its fields. `split` and `breakdown` choose the layout (CountLayout); with `breakdown` the
    // json records carry "kind" too.
    RecordStream(RecordForm form, const Delimiting& delimiting, std::FILE* out, bool toTerminal,
                 bool split, bool breakdown);
    // The records of a count by language (LanguageLayout), json's with "kind", and the split's
    // three figures in the end.
    RecordStream(RecordForm form, const Delimiting& delimiting, std::FILE* out, bool toTerminal,
                 Layout layout);

    // The header line, or the start of the json document and its "files" array.
    void Begin();
    // Starts the json array `name` ("dirs"); the other forms need no start.
    void BeginArray(std::string_view name);
    void Write(const Record& record);
    // The record of the end, or the json document's end.
    void End(const breakdown::CountEnd& end);

private:
    void Put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), m_out); }

    RecordForm m_form;
    const Delimiting& m_delimiting;
    std::FILE* m_out;
    bool m_toTerminal;
    bool m_split;
    Layout m_layout;
    bool m_first = true;
};

}  // namespace mirrel::report
