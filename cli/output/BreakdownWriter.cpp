/*
 * Collects each counted file into a BreakdownTree and writes the breakdown when the count
 * finishes, as an HTML page, plain tables, or TSV, CSV or JSON records. The tree is created on the
 * first file. In record formats each file's record is written at once, between the stream's Begin
 * and End, and Finish then appends the types, languages, dirs and top arrays. In a count by
 * language a LanguageTally places each file, and WriteFileOfLanguage stores that placement in
 * m_placed for the WriteFile call it makes next.
 */
#include "BreakdownWriter.h"

#include "LanguageTally.h"
#include "RecordFields.h"
#include "RecordWriter.h"
#include "cli/options/BreakdownOptions.h"
#include "cli/terminal/TerminalText.h"
#include "platform/Paths.h"
#include "report/BreakdownFigures.h"
#include "report/BreakdownTable.h"
#include "report/HtmlPage.h"

namespace mirrel::cli {
namespace {

using breakdown::BreakdownTree;
using breakdown::Node;
using report::Record;
using report::RecordKind;

// A name in a table: on one line, and with no control character on a terminal.
std::string OnALine(std::string_view name) { return OnOneLine(name); }
std::string OnATerminal(std::string_view name) { return SafeForTerminal(OnOneLine(name)); }

breakdown::BreakdownChoice ChoiceOf(const BreakdownOptions& options) {
    breakdown::BreakdownChoice choice;
    choice.byDirectoryDepth = options.byDirectoryDepth;
    choice.top = options.top;
    // --type all is a count by language: its table is the languages', not the types'.
    choice.allTypes = false;
    // Lines leaves choice.sort at BreakdownChoice's own default.
    switch (options.sort) {
        case BreakdownSort::Files:
            choice.sort = breakdown::SortKey::Files;
            break;
        case BreakdownSort::Name:
            choice.sort = breakdown::SortKey::Name;
            break;
        case BreakdownSort::Lines:
            break;
    }
    return choice;
}

// The records of a breakdown: the breakdown's columns; in a count by language the language and
// class after them; with --split code, comment and blank last (columns are only ever added at the
// end, so that a script that reads the first ones finds them with every option).
report::RecordStream BreakdownStream(const Options& options, std::FILE* out, bool toTerminal) {
    const bool languages = CountsLanguages(options);
    if (!languages && !options.split) {
        return MakeRecordStream(options.format, out, toTerminal, false, true);
    }
    report::Layout layout = report::CountLayout(false, true);
    if (languages)
        layout.insert(layout.end(), {report::Column::Language, report::Column::FileClass});
    if (options.split) {
        layout.insert(layout.end(),
                      {report::Column::Code, report::Column::Comment, report::Column::Blank});
    }
    // Plain and Html fall through to Tsv here, and those two formats never write records through
    // the stream.
    const OutputFormat format = options.format;
    const report::RecordForm form = format == OutputFormat::Json  ? report::RecordForm::Json
                                    : format == OutputFormat::Csv ? report::RecordForm::Csv
                                                                  : report::RecordForm::Tsv;
    return report::RecordStream(form, form == report::RecordForm::Csv ? kCsvRecords : kTsvRecords,
                                out, toTerminal, std::move(layout));
}

class BreakdownWriter final : public OutputWriter {
public:
    // m_root is the revision's tree root when one is counted, else the absolute form of the
    // counted path, or the path as given when that cannot be made.
    BreakdownWriter(const Options& options, std::FILE* out, bool toTerminal)
        : m_options(options),
          m_choice(ChoiceOf(options.breakdown)),
          m_out(out),
          m_toTerminal(toTerminal),
          m_records(BreakdownStream(options, out, toTerminal)),
          m_root(!options.git.treeRoot.empty()
                     ? options.git.treeRoot
                     : platform::LexicalAbsolute(options.path).value_or(options.path)) {
        if (CountsLanguages(options)) m_languages.emplace(options.path, options.git.treeRoot);
        // Record formats open the stream here, before the first file record.
        if (HasRecords()) m_records.Begin();
    }

    // In a count by language the page and the table for a person carry the languages too.
    void WriteFileOfLanguage(const CountedFile& file, std::string_view error) override {
        if (m_languages) {
            m_placed = m_languages->Add(file);
            // One entry per file, in the order files are added: the language for class "source",
            // an empty view for any other class.
            m_fileLanguages.push_back(m_placed.fileClass == "source" ? m_placed.language
                                                                     : std::string_view());
        }
        // WriteFile reads m_placed, just set, for the record's language and class.
        WriteFile(file.path, file.lines, file.split, error);
    }

    void NameFilesApart(
        std::function<void(const std::string& path, std::string_view why)> name) override {
        // Outside a count by language, `name` is never called.
        if (m_languages) m_languages->NameFilesApart(std::move(name));
    }

    bool WritesEachFile() const override { return HasRecords(); }

    void WriteFile(std::string_view path, std::int64_t lines, const LineSplit& split,
                   std::string_view error) override {
        // A counted file stands in the folder that holds it.
        if (!m_tree) m_tree.emplace(path == m_root ? ParentOf(m_root) : m_root, m_options.split);
        // ChoiceOf always sets allTypes to false, so every file gets type 0 here.
        const int type = m_choice.allTypes ? TypeOfPath(path) : 0;
        // A non-empty error is passed both as a flag and as the message.
        m_tree->Add(m_options.git.InTree(path), lines, !error.empty(), type, error, split);
        if (!HasRecords()) return;
        const std::string typeName = breakdown::TypeName(type);
        // m_placed is set only in a count by language. Otherwise its default-constructed fields
        // are written.
        m_records.Write(Record{.kind = RecordKind::File,
                               .lines = lines,
                               .path = path,
                               .message = error,
                               .split = split,
                               .files = 1,
                               .type = typeName,
                               .language = m_placed.language,
                               .fileClass = m_placed.fileClass});
    }

    void Finish(const JobResult& result) override {
        // With no file written, the tree is made here, rooted at m_root.
        if (!m_tree) m_tree.emplace(m_root, m_options.split);
        m_tree->Finish();
        breakdown::BreakdownReport report{*m_tree, m_choice, result, {}};
        if (m_choice.allTypes) report.types = breakdown::TypeTotals(*m_tree);
        std::optional<report::LanguageTotals> languages;
        if (m_languages) languages = m_languages->Totals();
        // Html and Plain write the whole output in one piece and return, so the record stream is
        // never ended for them. The other formats go on to the arrays below.
        switch (m_options.format) {
            case OutputFormat::Html: {
                if (!languages) {
                    report::WriteHtmlPage(m_out, report);
                    return;
                }
                const report::PageLanguages page{*languages, m_fileLanguages};
                report::WriteHtmlPage(m_out, report, &page);
                return;
            }
            case OutputFormat::Plain: {
                std::string text;
                // The language table comes first, then a blank line, then the breakdown tables.
                // Names are made safe for a terminal only when writing to one.
                if (languages) text = report::LanguageTableText(*languages, m_toTerminal) + "\n";
                text += report::BreakdownTables(report, m_toTerminal ? OnATerminal : OnALine);
                std::fwrite(text.data(), 1, text.size(), m_out);
                return;
            }
            default:
                break;
        }
        // The arrays follow in a fixed order (types, languages, dirs, top), and End closes the
        // stream last with the job result.
        if (m_choice.allTypes) {
            m_records.BeginArray("types");
            for (const breakdown::TypeTotal& total : report.types) {
                const std::string type = breakdown::TypeName(total.type);
                m_records.Write(Record{.kind = RecordKind::Type,
                                       .lines = total.lines,
                                       .files = total.files,
                                       .type = type});
            }
        }
        if (languages) LanguageTally::WriteRecords(m_records, *languages);
        // A negative depth writes no dirs array, and 0 lists only the root.
        if (m_choice.byDirectoryDepth >= 0) {
            m_records.BeginArray("dirs");
            for (const Node folder :
                 breakdown::FoldersToDepth(*m_tree, m_choice.byDirectoryDepth, m_choice.sort)) {
                const std::string path = RecordPath(folder);
                m_records.Write(Record{.kind = RecordKind::Folder,
                                       .lines = m_tree->Lines(folder),
                                       .path = path,
                                       .split = m_tree->Split(folder),
                                       .files = m_tree->Files(folder)});
            }
        }
        // A top of 0 or less writes no top array.
        if (m_choice.top > 0) {
            m_records.BeginArray("top");
            for (const Node file : breakdown::TopFiles(*m_tree, m_choice.top, m_choice.sort)) {
                const std::string path = RecordPath(file);
                const std::string type = breakdown::TypeName(m_tree->Type(file));
                m_records.Write(Record{.kind = RecordKind::Top,
                                       .lines = m_tree->Lines(file),
                                       .path = path,
                                       .split = m_tree->Split(file),
                                       .files = 1,
                                       .type = type});
            }
        }
        m_records.End(result);
    }

private:
    // Plain and Html write nothing per file; both are written only in Finish.
    bool HasRecords() const {
        return m_options.format != OutputFormat::Plain && m_options.format != OutputFormat::Html;
    }

    // A record's name: a revision's folders and files are named as git names them, "/" between
    // folders on every system and none after the revision's ':' ("HEAD:src/a.c"), so that git
    // accepts the name.
    std::string RecordPath(Node node) const {
        if (m_options.git.treeRoot.empty()) return breakdown::FullPath(*m_tree, node);
        const std::string below = m_tree->Path(node);
        std::string root = m_tree->Root();
        if (below.empty()) return root;
        if (!root.empty() && root.back() != '/' && root.back() != ':') root += '/';
        return root + below;
    }

    // Returns the text before the last separator, so src/a.c gives src. A separator at 0 is kept,
    // so /a.c gives /, and a name with no separator gives an empty string.
    static std::string ParentOf(const std::string& path) {
        const std::size_t separator = platform::LastPathSeparator(path);
        if (separator == std::string::npos) return {};
        return path.substr(0, separator == 0 ? 1 : separator);
    }

    // The Options are held by reference and must outlive the writer.
    const Options& m_options;
    breakdown::BreakdownChoice m_choice;
    std::FILE* m_out;
    bool m_toTerminal;
    report::RecordStream m_records;
    std::string m_root;
    std::optional<BreakdownTree> m_tree;
    std::optional<LanguageTally> m_languages;       // in a count by language
    std::vector<std::string_view> m_fileLanguages;  // each file's, in the tree's order
    LanguageTally::Placed m_placed;                 // the file being written, by language
};

}  // namespace

// The returned writer keeps a reference to `options`, so the caller must keep them alive as long
// as it.
std::unique_ptr<OutputWriter> MakeBreakdownWriter(const Options& options, std::FILE* out,
                                                  bool toTerminal) {
    return std::make_unique<BreakdownWriter>(options, out, toTerminal);
}

}  // namespace mirrel::cli
