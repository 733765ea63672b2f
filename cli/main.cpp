// mirrel-count: the counting engine for scripts and CI.

#include <charconv>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "Console.h"
#include "Options.h"
#include "RecordWriter.h"
#include "StatusLine.h"
#include "TerminalText.h"
#include "engine/LineCounter.h"
#include "engine/ProgressTexts.h"
#include "engine/SearchPattern.h"
#include "mirrel/Version.h"

namespace {

constexpr const char* kProgram = "mirrel-count";
constexpr const char* kVersion = mirrel::kVersion;

// Writes each report to standard output when asked to (as a line, or through the records of
// --format), each file failure to standard error, and keeps the terminal status line.
class ReportPrinter final : public mirrel::ProgressTextReceiver {
public:
    ReportPrinter(const mirrel::cli::Options& options, mirrel::cli::StatusLine& status,
                  mirrel::cli::RecordWriter* records)
        : m_printReports(options.reports),
          m_lineEnd(options.lineEnd),
          m_toTerminal(mirrel::cli::IsTerminal(stdout)),
          m_status(status),
          m_records(records) {}

    void OnCountProgress(const std::string& text, std::int64_t total) override {
        if (m_records == nullptr && m_printReports) {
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

    void OnFileCounted(const mirrel::CountedFile& file) override {
        std::string message;
        if (file.failure != nullptr) {
            // The file's report goes out first, also when both streams end up in one file.
            std::fflush(stdout);
            m_status.Clear();
            message = mirrel::FailureMessage(*file.failure);
            PrintError(message, m_lineEnd);
            ++m_fileFailures;
        }
        if (m_records != nullptr) m_records->WriteFile(file.path, file.lines, message);
    }

    std::int64_t FileFailures() const { return m_fileFailures; }

    // One line on standard error: "mirrel-count: TEXT", never split by a name that holds a
    // newline, and with --null ended by NUL like the reports.
    static void PrintError(std::string_view text, char lineEnd) {
        std::string shown = mirrel::cli::ForStream(stderr, text);
        if (lineEnd == '\n') shown = mirrel::cli::OnOneLine(shown);
        std::fprintf(stderr, "%s: ", kProgram);
        mirrel::cli::WriteText(stderr, shown);
        std::fputc(lineEnd, stderr);
    }

private:
    bool m_printReports;
    char m_lineEnd;
    bool m_toTerminal;
    mirrel::cli::StatusLine& m_status;
    mirrel::cli::RecordWriter* m_records;
    std::int64_t m_fileFailures = 0;
};

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, problem.c_str(), mirrel::cli::kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string problem;
    mirrel::cli::PrepareStandardStreams();
    const auto options =
        mirrel::cli::ParseOptions(mirrel::cli::CommandLineArguments(argc, argv), problem);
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

    // Report lines on a terminal already show where the count is; a status line drawn between
    // them would land inside a line that is still in the output buffer.
    const bool perFile = options->reports || options->format != mirrel::cli::OutputFormat::Plain;
    const bool stdoutIsTerminal = mirrel::cli::IsTerminal(stdout);
    mirrel::cli::StatusLine status(perFile && stdoutIsTerminal ? nullptr : stderr);

    mirrel::LineCounter counter;
    counter.SetRoot(mirrel::RootForNamedPath(options->path));
    counter.SetProjectType(options->projectType);
    counter.SetExtensions(options->extensions);
    counter.SetExcludedDirectories(options->excludedDirectories);
    if (options->jobs > 0) counter.SetJobs(options->jobs);
    std::optional<mirrel::cli::RecordWriter> records;
    if (options->format != mirrel::cli::OutputFormat::Plain) {
        records.emplace(options->format, stdout, stdoutIsTerminal);
    }
    ReportPrinter printer(*options, status, records ? &*records : nullptr);
    bool complete = false;
    bool outOfMemory = false;
    try {
        complete = counter.Run(printer);
    } catch (const std::bad_alloc&) {
        // The walk has let go of everything on the way out; say so rather than abort.
        outOfMemory = true;
    }
    status.Clear();

    if (records) {
        std::optional<mirrel::cli::RecordWriter::Failure> failure;
        if (outOfMemory) {
            failure = {std::string(), "out of memory"};
        } else if (!complete) {
            failure = {counter.Failure().where, mirrel::JobFailureText(counter.Failure())};
        }
        records->Finish(counter.Total(), failure);
    } else if (complete && !options->reports) {
        std::printf("%lld%c", static_cast<long long>(counter.Total()), options->lineEnd);
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "%s: could not write the output\n", kProgram);
        return 1;
    }
    if (!complete) {
        if (outOfMemory) {
            std::fprintf(stderr, "%s: out of memory\n", kProgram);
        } else {
            ReportPrinter::PrintError(mirrel::JobFailureText(counter.Failure()), options->lineEnd);
        }
        std::fputs("Failed!\n", stderr);
        return 1;
    }
    if (options->strict && printer.FileFailures() > 0) return mirrel::cli::kExitUnreadableFiles;
    return 0;
}
