#pragma once
// The plain output: the final total alone, when the whole tree was counted.

#include "OutputWriter.h"

namespace mirrel::cli {

class PlainWriter final : public OutputWriter {
public:
    PlainWriter(std::FILE* out, char lineEnd) : m_out(out), m_lineEnd(lineEnd) {}

    bool WritesEachFile() const override { return false; }
    void Finish(const JobResult& result) override;

private:
    std::FILE* m_out;
    char m_lineEnd;
};

}  // namespace mirrel::cli
