#include "ConsoleReceiver.h"

#include <cstdio>

#include "ErrorLine.h"

namespace mirrel::cli {

void ConsoleReceiver::OnCountProgress(const std::string& text, std::int64_t total) {
    m_writer.WriteReport(text, total, m_split);
    m_status.Show(text, total);
}

void ConsoleReceiver::OnFileCounted(const CountedFile& file) {
    std::string message;
    if (file.failure != nullptr) {
        // The file's report goes out first, also when both streams end up in one file.
        std::fflush(stdout);
        m_status.Clear();
        message = FailureMessage(*file.failure);
        PrintErrorLine(message, m_lineEnd);
        ++m_fileFailures;
    }
    m_split.code += file.split.code;
    m_split.comment += file.split.comment;
    m_split.blank += file.split.blank;
    m_writer.WriteFileOfLanguage(file, message);
}

}  // namespace mirrel::cli
