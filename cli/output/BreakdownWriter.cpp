#include "BreakdownWriter.h"

#include <algorithm>

#include "cli/output/BreakdownReport.h"
#include "BreakdownTable.h"
#include "HtmlPage.h"
#include "report/JsonText.h"
#include "RecordFields.h"
#include "engine/types/ProjectTypes.h"
#include "platform/Paths.h"

namespace mirrel::cli {
namespace {

using breakdown::BreakdownTree;
using breakdown::Node;

// The records of the tsv, csv and json forms, one kind at a time.
class RecordForm {
public:
    RecordForm(OutputFormat format, std::FILE* out, bool toTerminal)
        : m_format(format), m_out(out), m_toTerminal(toTerminal) {}

    void Begin() {
        if (m_format == OutputFormat::Tsv) Write("kind\tlines\tfiles\ttype\tpath\tmessage\n");
        if (m_format == OutputFormat::Csv) Write("kind,lines,files,type,path,message\r\n");
        if (m_format == OutputFormat::Json) Write("{\"files\":[");
    }

    // Starts the json array of `kind`s ("dirs" for "dir"); the other forms need no start.
    void BeginKind(std::string_view array) {
        if (m_format != OutputFormat::Json) return;
        Write(std::string(m_first ? "]" : "\n]") + ",\"" + std::string(array) + "\":[");
        m_first = true;
    }

    void Record(std::string_view kind, std::int64_t lines, std::int64_t files,
                std::string_view type, std::string_view path, std::string_view message) {
        std::string row;
        if (m_format == OutputFormat::Json) {
            row = m_first ? "\n{" : ",\n{";
            m_first = false;
            row += "\"kind\":\"" + std::string(kind) + '"';
            if (!path.empty() || kind != "type") {
                row += ',';
                AppendJsonPath(row, path);
            }
            row += ",\"lines\":" + std::to_string(lines) + ",\"files\":" + std::to_string(files);
            if (!type.empty()) row += ",\"type\":\"" + std::string(type) + '"';
            if (!message.empty()) {
                row += ",\"error\":";
                AppendJsonString(row, message);
            }
            Write(row + '}');
            return;
        }
        const bool tsv = m_format == OutputFormat::Tsv;
        const char separator = tsv ? '\t' : ',';
        const auto field = [&](std::string_view text) {
            return tsv ? TsvField(text, m_toTerminal) : CsvField(text, m_toTerminal);
        };
        row.append(kind) += separator + std::to_string(lines) + separator + std::to_string(files) +
                            separator + std::string(type) + separator + field(path) + separator +
                            field(message) + (tsv ? "\n" : "\r\n");
        Write(row);
    }

    void End(const JobResult& result) {
        if (m_format != OutputFormat::Json) {
            Record(result.complete ? "complete" : "failed", result.total, 0, "", result.failurePath,
                   result.failureMessage);
            return;
        }
        std::string out = m_first ? "]," : "\n],";
        out += "\"total\":" + std::to_string(result.total) +
               ",\"complete\":" + (result.complete ? "true" : "false");
        if (!result.complete) {
            out += ",\"failure\":{\"path\":";
            AppendJsonString(out, result.failurePath);
            out += ",\"message\":";
            AppendJsonString(out, result.failureMessage);
            out += '}';
        }
        Write(out + "}\n");
    }

private:
    void Write(const std::string& text) { std::fwrite(text.data(), 1, text.size(), m_out); }

    OutputFormat m_format;
    std::FILE* m_out;
    bool m_toTerminal;
    bool m_first = true;
};

class BreakdownWriter final : public OutputWriter {
public:
    BreakdownWriter(const Options& options, std::FILE* out, bool toTerminal)
        : m_options(options),
          m_out(out),
          m_toTerminal(toTerminal),
          m_records(options.format, out, toTerminal),
          m_root(platform::LexicalAbsolute(options.path).value_or(options.path)) {
        if (HasRecords()) m_records.Begin();
    }

    bool WritesEachFile() const override { return HasRecords(); }

    void WriteFile(std::string_view path, std::int64_t lines, const LineSplit& /*split*/,
                   std::string_view error) override {
        // A counted file stands in the folder that holds it.
        if (!m_tree) m_tree.emplace(path == m_root ? ParentOf(m_root) : m_root);
        const int type = m_options.breakdown.allTypes ? TypeOfPath(path) : 0;
        m_tree->Add(path, lines, !error.empty(), type);
        if (HasRecords()) m_records.Record("file", lines, 1, TypeName(type), path, error);
    }

    void Finish(const JobResult& result) override {
        if (!m_tree) m_tree.emplace(m_root);
        m_tree->Finish();
        BreakdownReport report{*m_tree, m_options.breakdown, result, {}};
        if (m_options.breakdown.allTypes) report.types = TypeTotals(*m_tree);
        switch (m_options.format) {
            case OutputFormat::Html:
                WriteHtmlPage(m_out, report);
                return;
            case OutputFormat::Plain:
                WriteBreakdownTables(m_out, report, m_toTerminal);
                return;
            default:
                break;
        }
        const BreakdownOptions& options = m_options.breakdown;
        if (options.allTypes) {
            m_records.BeginKind("types");
            for (const TypeTotal& total : report.types)
                m_records.Record("type", total.lines, total.files, TypeName(total.type), "", "");
        }
        if (options.byDirectoryDepth >= 0) {
            m_records.BeginKind("dirs");
            for (const Node folder :
                 FoldersToDepth(*m_tree, options.byDirectoryDepth, options.sort))
                m_records.Record("dir", m_tree->Lines(folder), m_tree->Files(folder), "",
                                 FullPath(*m_tree, folder), "");
        }
        if (options.top > 0) {
            m_records.BeginKind("top");
            for (const Node file : TopFiles(*m_tree, options.top, options.sort))
                m_records.Record("top", m_tree->Lines(file), 1, TypeName(m_tree->Type(file)),
                                 FullPath(*m_tree, file), "");
        }
        m_records.End(result);
    }

private:
    bool HasRecords() const {
        return m_options.format != OutputFormat::Plain && m_options.format != OutputFormat::Html;
    }

    static std::string ParentOf(const std::string& path) {
        const std::size_t separator = platform::LastPathSeparator(path);
        if (separator == std::string::npos) return {};
        return path.substr(0, separator == 0 ? 1 : separator);
    }

    static std::vector<TypeTotal> TypeTotals(const BreakdownTree& tree) {
        std::vector<TypeTotal> totals;
        for (const ProjectTypeInfo& type : kProjectTypes) totals.push_back({type.number});
        for (std::size_t i = 0; i < tree.FileCount(); ++i) {
            const Node file = static_cast<Node>(i) | breakdown::kFileBit;
            const int type = tree.Type(file);
            auto total = std::find_if(totals.begin(), totals.end(),
                                      [&](const TypeTotal& t) { return t.type == type; });
            if (total == totals.end()) total = totals.insert(totals.end(), TypeTotal{type});
            total->files += 1;
            total->lines += tree.Lines(file);
        }
        std::sort(totals.begin(), totals.end(),
                  [](const TypeTotal& a, const TypeTotal& b) { return a.type < b.type; });
        return totals;
    }

    const Options& m_options;
    std::FILE* m_out;
    bool m_toTerminal;
    RecordForm m_records;
    std::string m_root;
    std::optional<BreakdownTree> m_tree;
};

}  // namespace

std::unique_ptr<OutputWriter> MakeBreakdownWriter(const Options& options, std::FILE* out,
                                                  bool toTerminal) {
    return std::make_unique<BreakdownWriter>(options, out, toTerminal);
}

}  // namespace mirrel::cli
