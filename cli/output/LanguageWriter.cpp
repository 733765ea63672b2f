#include "LanguageWriter.h"

#include <string>
#include <vector>

#include "RecordFields.h"
#include "RecordWriter.h"
#include "cli/terminal/TerminalText.h"
#include "engine/languages/LanguageDetection.h"
#include "engine/languages/LanguageTable.h"
#include "report/LanguageTotals.h"
#include "report/RecordStream.h"

namespace mirrel::cli {
namespace {

using report::LanguageTotal;

// The classes of files shown apart, in the table's order.
enum Apart { kApartNotText, kApartGenerated, kApartVendored, kApartNoLanguage, kApartCount };
constexpr std::string_view kApartNames[kApartCount] = {"not text", "generated", "vendored",
                                                       "no language"};

void Add(LanguageTotal& total, const CountedFile& file) {
    total.files += 1;
    total.lines += file.lines;
    total.split.code += file.split.code;
    total.split.comment += file.split.comment;
    total.split.blank += file.split.blank;
}

report::RecordForm FormOf(OutputFormat format) {
    return format == OutputFormat::Json  ? report::RecordForm::Json
           : format == OutputFormat::Csv ? report::RecordForm::Csv
                                         : report::RecordForm::Tsv;
}

class LanguageWriter final : public OutputWriter {
public:
    LanguageWriter(const Options& options, std::FILE* out, bool toTerminal)
        : m_out(out),
          m_toTerminal(toTerminal),
          m_root(options.path),
          m_languages(Languages().size()),
          m_apart(kApartCount) {
        while (m_root.size() > 1 && (m_root.back() == '/' || m_root.back() == '\\'))
            m_root.pop_back();
        if (options.format != OutputFormat::Plain) {
            const report::RecordForm form = FormOf(options.format);
            m_records.emplace(form, form == report::RecordForm::Csv ? kCsvRecords : kTsvRecords,
                              out, toTerminal, report::LanguageLayout());
            m_records->Begin();
        }
    }

    bool WritesEachFile() const override { return m_records.has_value(); }

    void NameFilesApart(
        std::function<void(const std::string& path, std::string_view why)> name) override {
        m_nameApart = std::move(name);
    }

    void WriteFileOfLanguage(const CountedFile& file, std::string_view error) override {
        const FileLanguage& language = file.language;
        const bool vendored = IsVendoredPath(Relative(file.path));
        // A file that could not be read has no language told: it counts 0 lines where its
        // name puts it, or nowhere.
        int apart = -1;
        if (language.fileClass == FileClass::NotText) {
            apart = kApartNotText;
        } else if (language.fileClass == FileClass::Generated) {
            apart = kApartGenerated;
        } else if (vendored) {
            apart = kApartVendored;
        } else if (language.language == kNoLanguage) {
            apart = kApartNoLanguage;
        }
        if (apart >= 0) {
            Add(m_apart[apart], file);
            if (m_nameApart) m_nameApart(file.path, kApartNames[apart]);
        } else {
            Add(m_languages[language.language], file);
        }
        Add(m_total, file);
        if (!m_records) return;
        const std::string_view name =
            language.language == kNoLanguage ? "" : LanguageAt(language.language).name;
        m_records->Write(report::Record{
            .kind = report::RecordKind::File,
            .lines = file.lines,
            .path = file.path,
            .message = error,
            .split = file.split,
            .files = 1,
            .language = name,
            .fileClass = apart >= 0 ? kApartNames[apart] : FileClassName(FileClass::Source)});
    }

    void Finish(const JobResult& result) override {
        report::LanguageTotals totals;
        for (std::size_t i = 0; i < m_languages.size(); ++i) {
            if (m_languages[i].files == 0) continue;
            LanguageTotal total = m_languages[i];
            total.name = LanguageAt(static_cast<LanguageId>(i)).name;
            totals.languages.push_back(std::move(total));
        }
        report::SortLargestFirst(totals.languages);
        for (int i = 0; i < kApartCount; ++i) {
            if (m_apart[i].files == 0) continue;
            LanguageTotal total = m_apart[i];
            total.name = kApartNames[i];
            totals.apart.push_back(std::move(total));
        }
        totals.total = m_total;
        totals.total.name = "total";
        if (!m_records) {
            std::string text = report::LanguageTableText(totals, m_toTerminal);
            if (!result.complete)
                text +=
                    "\nThe count did not complete: these are the files counted before it "
                    "stopped.\n";
            std::fwrite(text.data(), 1, text.size(), m_out);
            return;
        }
        m_records->BeginArray("languages");
        for (const LanguageTotal& total : totals.languages) {
            m_records->Write(report::Record{.kind = report::RecordKind::Language,
                                            .lines = total.lines,
                                            .split = total.split,
                                            .files = total.files,
                                            .language = total.name,
                                            .fileClass = FileClassName(FileClass::Source)});
        }
        for (const LanguageTotal& total : totals.apart) {
            m_records->Write(report::Record{.kind = report::RecordKind::Language,
                                            .lines = total.lines,
                                            .split = total.split,
                                            .files = total.files,
                                            .fileClass = total.name});
        }
        m_records->End(result);
    }

private:
    // The path below the root, for the vendored rule: folders above the root do not count.
    std::string_view Relative(std::string_view path) const {
        if (path.size() > m_root.size() && path.starts_with(m_root) &&
            (path[m_root.size()] == '/' || path[m_root.size()] == '\\'))
            return path.substr(m_root.size() + 1);
        return path.substr(std::min(path.size(), path.find_last_of("/\\") + 1));
    }

    std::FILE* m_out;
    bool m_toTerminal;
    std::string m_root;
    std::vector<LanguageTotal> m_languages;  // by LanguageId
    std::vector<LanguageTotal> m_apart;      // by Apart
    LanguageTotal m_total;
    std::optional<report::RecordStream> m_records;
    std::function<void(const std::string& path, std::string_view why)> m_nameApart;
};

}  // namespace

std::unique_ptr<OutputWriter> MakeLanguageWriter(const Options& options, std::FILE* out,
                                                 bool toTerminal) {
    return std::make_unique<LanguageWriter>(options, out, toTerminal);
}

}  // namespace mirrel::cli
