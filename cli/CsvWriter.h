#pragma once
// --format csv: the columns of tsv (kind, lines, path, message) as RFC 4180 has them, with CRLF
// line ends and fields as CsvField makes them.

#include "OutputWriter.h"

namespace mirrel::cli {

class CsvWriter final : public OutputWriter {
public:
    CsvWriter(std::FILE* out, bool toTerminal);

    void WriteFile(std::string_view path, std::int64_t lines, std::string_view error) override;
    void Finish(const JobResult& result) override;

private:
    void WriteRow(std::string_view kind, std::int64_t lines, std::string_view path,
                  std::string_view message);

    std::FILE* m_out;
    bool m_toTerminal;
};

}  // namespace mirrel::cli
