#pragma once
// --format tsv, csv and json without the breakdown options: a file record per counted file as it
// comes, then the record of the end, in the stream of report/RecordStream.h.

#include <cstdio>
#include <string_view>

#include "OutputWriter.h"
#include "report/RecordStream.h"

namespace mirrel::cli {

// The stream of records of `format` (tsv, csv or json), with mirrel-count's fields for a terminal.
report::RecordStream MakeRecordStream(OutputFormat format, std::FILE* out, bool toTerminal,
                                      bool split, bool breakdown);

class RecordWriter final : public OutputWriter {
public:
    RecordWriter(OutputFormat format, std::FILE* out, bool toTerminal, bool split);

    void WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                   std::string_view error) override;
    void Finish(const JobResult& result) override;

private:
    report::RecordStream m_records;
};

}  // namespace mirrel::cli
