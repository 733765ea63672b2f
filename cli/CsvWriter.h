#pragma once
// --format csv: the columns of tsv (kind, lines, path, message, and with --split code, comment,
// blank) as RFC 4180 has them, with CRLF
// line ends and fields as CsvField makes them.

#include "OutputWriter.h"

namespace mirrel::cli {

class CsvWriter final : public OutputWriter {
public:
    CsvWriter(std::FILE* out, bool toTerminal, bool split);

    void WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                   std::string_view error) override;
    void Finish(const JobResult& result) override;

private:
    void WriteRow(std::string_view kind, std::int64_t lines, std::string_view path,
                  std::string_view message, const LineSplit& split);

    std::FILE* m_out;
    bool m_toTerminal;
    bool m_split;
};

}  // namespace mirrel::cli
