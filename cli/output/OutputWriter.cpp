/*
 * Picks the single writer for a run by checking in a fixed order: breakdown options, then a count
 * by language, then a record writer for tsv, csv and json, then `--reports` lines, and last the
 * plain total.
 */
#include "OutputWriter.h"

#include "BreakdownWriter.h"
#include "LanguageWriter.h"
#include "PlainWriter.h"
#include "RecordWriter.h"
#include "ReportsWriter.h"

namespace mirrel::cli {

std::unique_ptr<OutputWriter> MakeOutputWriter(const Options& options, std::FILE* out,
                                               bool toTerminal) {
    if (WantsBreakdown(options)) return MakeBreakdownWriter(options, out, toTerminal);
    // A count by language goes to its own writer only without `--reports` and with newline line
    // ends, so `--null` counts fall through to the writers below.
    if (CountsLanguages(options) && !options.reports && options.lineEnd == '\n')
        return MakeLanguageWriter(options, out, toTerminal);
    switch (options.format) {
        case OutputFormat::Tsv:
        case OutputFormat::Csv:
        case OutputFormat::Json:
            return std::make_unique<RecordWriter>(options.format, out, toTerminal, options.split);
        case OutputFormat::Plain:
        case OutputFormat::Html:  // a breakdown writer's
            break;
    }
    // Only Plain and Html formats reach this point.
    if (options.reports) {
        return std::make_unique<ReportsWriter>(out, toTerminal, options.lineEnd, options.split);
    }
    return std::make_unique<PlainWriter>(out, toTerminal, options.lineEnd, options.split);
}

}  // namespace mirrel::cli
