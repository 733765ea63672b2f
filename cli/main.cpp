// mirrel-count: the counting engine for scripts and CI.

#include <sys/stat.h>

#include <charconv>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "Console.h"
#include "Options.h"
#include "StatusLine.h"
#include "TerminalText.h"
#include "engine/LineCounter.h"
#include "engine/MessageBox.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kProgram = "mirrel-count";
constexpr const char* kVersion = "1.0.0.1";

// Writes each report to standard output when asked to, and keeps the terminal status line.
class ReportPrinter final : public mirrel::CountProgressReceiver {
public:
    ReportPrinter(const mirrel::cli::Options& options, mirrel::cli::StatusLine& status)
        : m_printReports(options.reports),
          m_lineEnd(options.lineEnd),
          m_toTerminal(mirrel::cli::IsTerminal(stdout)),
          m_status(status) {}

    void OnCountProgress(const std::string& text, std::int64_t total) override {
        if (m_printReports) {
            char number[24];
            const auto end = std::to_chars(number, number + sizeof number, total).ptr;
            std::fwrite(number, 1, static_cast<std::size_t>(end - number), stdout);
            std::fputc('\t', stdout);
            if (m_toTerminal) {
                mirrel::cli::WriteText(stdout, mirrel::cli::SafeForTerminal(text));
            } else {
                std::fwrite(text.data(), 1, text.size(), stdout);
            }
            std::fputc(m_lineEnd, stdout);
        }
        m_status.Show(text, total);
    }

private:
    bool m_printReports;
    char m_lineEnd;
    bool m_toTerminal;
    mirrel::cli::StatusLine& m_status;
};

// A directory is counted with its whole tree; anything else (a file, a name that does not exist)
// is handed over bare and stands for itself.
std::string RootPattern(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        return path + std::string(mirrel::platform::kAllEntries);
    }
    return path;
}

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, problem.c_str(), mirrel::cli::kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    mirrel::cli::PrepareStandardStreams();
    const auto options = mirrel::cli::ParseOptions(mirrel::cli::CommandLineArguments(argc, argv), problem);
    if (!options) return UsageError(problem);
    if (options->action == mirrel::cli::Options::Action::Help) {
        std::fputs(mirrel::cli::kUsage, stdout);
        return 0;
    }
    if (options->action == mirrel::cli::Options::Action::Version) {
        std::printf("%s %s\n", kProgram, kVersion);
        return 0;
    }

    static char outputBuffer[1 << 16];
    std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);

    mirrel::cli::StatusLine status(stderr);
    mirrel::SetMessageBoxHandler([&status](std::string_view text) {
        status.Clear();
        std::fprintf(stderr, "%s: ", kProgram);
        mirrel::cli::WriteText(stderr, mirrel::cli::ForStream(stderr, text));
        std::fputc('\n', stderr);
    });

    mirrel::LineCounter counter;
    counter.SetRoot(RootPattern(options->path));
    counter.m_nProjectType = options->projectType;
    ReportPrinter printer(*options, status);
    bool complete = false;
    try {
        complete = counter.Run(printer);
    } catch (const std::bad_alloc&) {
        // The walk has let go of everything on the way out; say so rather than abort.
        status.Clear();
        std::fprintf(stderr, "%s: out of memory\n", kProgram);
    }
    status.Clear();

    if (complete && !options->reports) {
        std::printf("%lld%c", static_cast<long long>(counter.m_nTotal), options->lineEnd);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: could not write the output\n", kProgram);
        return 1;
    }
    if (!complete) {
        std::fputs("Failed!\n", stderr);
        return 1;
    }
    return 0;
}
