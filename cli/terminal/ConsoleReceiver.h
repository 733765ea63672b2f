#pragma once
// Takes a count job's events for every output form: hands each report and each counted file to
// the writer, keeps the terminal's status line, and names each file that could not be read on
// standard error.

#include <cstdint>
#include <string>

#include "cli/output/OutputWriter.h"
#include "StatusLine.h"
#include "engine/progress/ProgressTexts.h"

namespace mirrel::cli {

class ConsoleReceiver final : public ProgressTextReceiver {
public:
    // `lineEnd` ends each failure line ('\0' with --null).
    ConsoleReceiver(OutputWriter& writer, StatusLine& status, char lineEnd)
        : m_writer(writer), m_status(status), m_lineEnd(lineEnd) {}

    void OnCountProgress(const std::string& text, std::int64_t total) override;
    void OnFileCounted(const CountedFile& file) override;

    // The files that could not be read so far.
    std::int64_t FileFailures() const { return m_fileFailures; }

    // The lines of the files counted so far by kind, when the job splits them.
    const LineSplit& Split() const { return m_split; }

private:
    OutputWriter& m_writer;
    StatusLine& m_status;
    char m_lineEnd;
    std::int64_t m_fileFailures = 0;
    LineSplit m_split;
};

}  // namespace mirrel::cli
