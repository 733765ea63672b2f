#pragma once
// What mirrel-count writes to standard output, in one of its forms: the plain total, the
// --reports lines, or the records of --format. One writer per form, chosen once at the start;
// the records, tables and page are encoded in report/, the writers feed them.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cli/options/Options.h"
#include "engine/lines/LineSplit.h"
#include "engine/progress/CountProgress.h"
#include "report/BreakdownFigures.h"

namespace mirrel::cli {

// How the job ended, as the output tells it.
using JobResult = breakdown::CountEnd;

class OutputWriter {
public:
    virtual ~OutputWriter() = default;

    // False when nothing is written before the end, so that a status line can show the progress
    // on the same terminal.
    virtual bool WritesEachFile() const { return true; }

    // A text report of the job (engine/ProgressTexts.h): a file's path with the lines counted
    // before it, or "Complete!" with the final total; with --split, `split` holds those lines by
    // kind (all zero without).
    virtual void WriteReport(const std::string& /*text*/, std::int64_t /*total*/,
                             const LineSplit& /*split*/) {}

    // A counted file: its lines, with --split their kinds, and, when it could not be read, the
    // message about it.
    virtual void WriteFile(std::string_view /*path*/, std::int64_t /*lines*/,
                           const LineSplit& /*split*/, std::string_view /*error*/) {}

    // The same file with its language, when the count tells languages; the default writes it
    // as any file.
    virtual void WriteFileOfLanguage(const CountedFile& file, std::string_view error) {
        WriteFile(file.path, file.lines, file.split, error);
    }

    // With --show-skipped in a count by language: `name` is told of each file shown apart, with
    // why ("generated"). Other writers have none.
    virtual void NameFilesApart(
        std::function<void(const std::string& path, std::string_view why)> /*name*/) {}

    // The end of the job, once the status line is wiped; also after a job that ran out of memory.
    virtual void Finish(const JobResult& /*result*/) {}
};

// The writer for the form the options ask for, writing to `out`; `toTerminal` when a person
// reads `out`. Writers of a header write it at once.
std::unique_ptr<OutputWriter> MakeOutputWriter(const Options& options, std::FILE* out,
                                               bool toTerminal);

}  // namespace mirrel::cli
