/*
 * Writes the output of a count by language in one of two forms. When `--format` names a record
 * form, the constructor opens a record stream and writes its header at once. Each counted file
 * then gets a file record carrying the language and class that LanguageTally placed it in, and
 * Finish writes the tally's records before the stream's end. In the plain form nothing is written
 * until Finish, which prints the language table and a note when the count stopped early. Every
 * file goes through the tally in both forms.
 */
#include "LanguageWriter.h"

#include <optional>
#include <string>

#include "LanguageTally.h"
#include "RecordFields.h"
#include "report/LanguageTotals.h"
#include "report/RecordStream.h"

namespace mirrel::cli {
namespace {

// Json and Csv map to their own record forms, and every other format falls to Tsv; the constructor
// only calls this when the format is not Plain.
report::RecordForm FormOf(OutputFormat format) {
    return format == OutputFormat::Json  ? report::RecordForm::Json
           : format == OutputFormat::Csv ? report::RecordForm::Csv
                                         : report::RecordForm::Tsv;
}

class LanguageWriter final : public OutputWriter {
public:
    LanguageWriter(const Options& options, std::FILE* out, bool toTerminal)
        : m_out(out), m_toTerminal(toTerminal), m_tally(options.path, options.git.treeRoot) {
        if (options.format != OutputFormat::Plain) {
            const report::RecordForm form = FormOf(options.format);
            // Only the csv form gets kCsvRecords; json is handed the tsv delimiting along with tsv
            // itself.
            m_records.emplace(form, form == report::RecordForm::Csv ? kCsvRecords : kTsvRecords,
                              out, toTerminal, report::LanguageLayout());
            // Begun at construction so the header goes out before any file record.
            m_records->Begin();
        }
    }

    // False in the plain form, where nothing is written before Finish, so the status line can show
    // progress meanwhile.
    bool WritesEachFile() const override { return m_records.has_value(); }

    void NameFilesApart(
        std::function<void(const std::string& path, std::string_view why)> name) override {
        m_tally.NameFilesApart(std::move(name));
    }

    void WriteFileOfLanguage(const CountedFile& file, std::string_view error) override {
        // Added to the tally before the form check, so the plain table's totals also include every
        // file.
        const LanguageTally::Placed placed = m_tally.Add(file);
        if (!m_records) return;
        m_records->Write(report::Record{.kind = report::RecordKind::File,
                                        .lines = file.lines,
                                        .path = file.path,
                                        .message = error,
                                        .split = file.split,
                                        .files = 1,
                                        .language = placed.language,
                                        .fileClass = placed.fileClass});
    }

    void Finish(const JobResult& result) override {
        const report::LanguageTotals totals = m_tally.Totals();
        if (!m_records) {
            std::string text = report::LanguageTableText(totals, m_toTerminal);
            if (!result.complete)
                text +=
                    "\nThe count did not complete: these are the files counted before it "
                    "stopped.\n";
            std::fwrite(text.data(), 1, text.size(), m_out);
            return;
        }
        // The per-language and per-class records come after all file records and before the
        // stream's end record.
        LanguageTally::WriteRecords(*m_records, totals);
        m_records->End(result);
    }

private:
    std::FILE* m_out;
    bool m_toTerminal;
    LanguageTally m_tally;
    // Engaged only for a record format; whether it holds a value decides the form in every method.
    std::optional<report::RecordStream> m_records;
};

}  // namespace

std::unique_ptr<OutputWriter> MakeLanguageWriter(const Options& options, std::FILE* out,
                                                 bool toTerminal) {
    return std::make_unique<LanguageWriter>(options, out, toTerminal);
}

}  // namespace mirrel::cli
