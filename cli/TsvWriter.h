#pragma once
// --format tsv: the header "kind<TAB>lines<TAB>path<TAB>message", a row of kind "file" per
// counted file, and last one row of kind "complete" or "failed". Fields as TsvField makes them.
// With --split three columns follow: code, comment and blank, the lines of the row by kind.

#include "OutputWriter.h"

namespace mirrel::cli {

class TsvWriter final : public OutputWriter {
public:
    TsvWriter(std::FILE* out, bool toTerminal, bool split);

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
