#pragma once
// The plain output: the final total alone, when the whole tree was counted. With --split the
// code, comment and blank lines follow it, each after a TAB; on a terminal a header line names
// the four columns.

#include "OutputWriter.h"

namespace mirrel::cli {

class PlainWriter final : public OutputWriter {
public:
    PlainWriter(std::FILE* out, bool toTerminal, char lineEnd, bool split)
        : m_out(out), m_toTerminal(toTerminal), m_lineEnd(lineEnd), m_split(split) {}

    bool WritesEachFile() const override { return false; }
    void Finish(const JobResult& result) override;

private:
    std::FILE* m_out;
    bool m_toTerminal;
    char m_lineEnd;
    bool m_split;
};

}  // namespace mirrel::cli
