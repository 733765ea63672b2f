#pragma once
// --reports: each report of the job on a line of its own, the total before it, a TAB and the
// text (a file's path, and last "Complete!"). Each line ends with `lineEnd` (NUL with --null).

#include "OutputWriter.h"

namespace mirrel::cli {

class ReportsWriter final : public OutputWriter {
public:
    ReportsWriter(std::FILE* out, bool toTerminal, char lineEnd)
        : m_out(out), m_toTerminal(toTerminal), m_lineEnd(lineEnd) {}

    void WriteReport(const std::string& text, std::int64_t total) override;

private:
    std::FILE* m_out;
    bool m_toTerminal;
    char m_lineEnd;
};

}  // namespace mirrel::cli
