#pragma once
// --reports: each report of the job on a line of its own, the total before it, a TAB and the
// text (a file's path, and last "Complete!"). With --split the code, comment and blank lines
// before it come between the total and the text, each followed by a TAB. Each line ends with
// `lineEnd` (NUL with --null).

#include "OutputWriter.h"

namespace mirrel::cli {

class ReportsWriter final : public OutputWriter {
public:
    ReportsWriter(std::FILE* out, bool toTerminal, char lineEnd, bool split)
        : m_out(out), m_toTerminal(toTerminal), m_lineEnd(lineEnd), m_split(split) {}

    void WriteReport(const std::string& text, std::int64_t total, const LineSplit& split) override;

private:
    std::FILE* m_out;
    bool m_toTerminal;
    char m_lineEnd;
    bool m_split;
};

}  // namespace mirrel::cli
