#include "GitDiffWriter.h"

#include <array>
#include <string>

#include "cli/output/RecordFields.h"
#include "cli/terminal/TerminalText.h"
#include "report/DiffPage.h"
#include "report/RecordEncoder.h"
#include "report/TextTable.h"

namespace mirrel::cli {
namespace {

using git::DiffedFile;

constexpr std::size_t kNumbers = 4;  // lines A, lines B, added, removed

struct Row {
    std::string status;
    std::array<std::string, kNumbers> numbers;
    std::string path, oldPath;
};

std::string Number(std::int64_t value, bool binary) { return binary ? "-" : std::to_string(value); }

std::string FileCount(std::size_t files) {
    return std::to_string(files) + (files == 1 ? " file" : " files");
}

std::vector<Row> Rows(const std::vector<DiffedFile>& files) {
    std::vector<Row> rows;
    std::array<std::int64_t, kNumbers> total{};
    for (const DiffedFile& file : files) {
        rows.push_back({std::string(git::StatusName(file.status)),
                        {std::to_string(file.linesA), std::to_string(file.linesB),
                         Number(file.added, file.binary), Number(file.removed, file.binary)},
                        file.path,
                        file.oldPath});
        total[0] += file.linesA;
        total[1] += file.linesB;
        total[2] += file.added;
        total[3] += file.removed;
    }
    Row last{"total", {}, FileCount(files.size()), {}};
    for (std::size_t i = 0; i < kNumbers; ++i) last.numbers[i] = std::to_string(total[i]);
    rows.push_back(std::move(last));
    return rows;
}

void Write(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

void WriteTable(const std::vector<Row>& rows, std::FILE* out, bool toTerminal) {
    using Align = report::TableColumn::Align;
    report::TextTable table({{Align::Left},
                             {Align::Right, 0, 2},
                             {Align::Right, 0, 2},
                             {Align::Right, 0, 2},
                             {Align::Right, 0, 2},
                             {Align::Left, 0, 2}});
    table.Add({"status", "lines A", "lines B", "added", "removed", "path"});
    for (const Row& row : rows) {
        const std::string path = row.oldPath.empty() ? row.path : row.oldPath + " => " + row.path;
        table.Add({row.status, row.numbers[0], row.numbers[1], row.numbers[2], row.numbers[3],
                   toTerminal ? SafeForTerminal(path) : OnOneLine(path)});
    }
    Write(out, table.Text());
}

report::Record DiffRecord(const DiffedFile& file) {
    return {.kind = report::RecordKind::Diff,
            .path = file.path,
            .status = git::StatusName(file.status),
            .oldPath = file.oldPath,
            .linesA = file.linesA,
            .linesB = file.linesB,
            .added = file.added,
            .removed = file.removed,
            .binary = file.binary};
}

// The sums of every file, in the record of status "total" whose path says how many files.
report::Record TotalRecord(const std::vector<DiffedFile>& files, const std::string& count) {
    report::Record total{.kind = report::RecordKind::Diff, .path = count, .status = "total"};
    for (const DiffedFile& file : files) {
        total.linesA += file.linesA;
        total.linesB += file.linesB;
        total.added += file.added;
        total.removed += file.removed;
    }
    return total;
}

void WriteRecords(const std::vector<DiffedFile>& files, const report::Delimiting& form,
                  bool toTerminal, std::FILE* out) {
    const report::Layout layout = report::DiffLayout(false);
    Write(out, report::DelimitedHeader(form, layout));
    for (const DiffedFile& file : files) {
        Write(out, report::DelimitedRecord(form, layout, DiffRecord(file), toTerminal));
    }
    const std::string count = FileCount(files.size());
    Write(out, report::DelimitedRecord(form, layout, TotalRecord(files, count), toTerminal));
}

void WriteJson(const std::vector<DiffedFile>& files, std::FILE* out) {
    const report::Layout layout = report::DiffLayout(true);
    std::string text = "{\"files\":[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        text += i == 0 ? "\n" : ",\n";
        report::AppendJsonRecord(text, layout, DiffRecord(files[i]));
        Write(out, text);
        text.clear();
    }
    const report::Record total = TotalRecord(files, {});
    text += files.empty() ? "]," : "\n],";
    text += "\"total\":{\"files\":" + std::to_string(files.size()) +
            ",\"lines_a\":" + std::to_string(total.linesA) +
            ",\"lines_b\":" + std::to_string(total.linesB) +
            ",\"added\":" + std::to_string(total.added) +
            ",\"removed\":" + std::to_string(total.removed) + "}}\n";
    Write(out, text);
}

}  // namespace

void WriteDiff(const std::vector<DiffedFile>& files, const Options& options, std::FILE* out,
               bool toTerminal) {
    const OutputFormat format = options.format;
    switch (format) {
        case OutputFormat::Plain:
            WriteTable(Rows(files), out, toTerminal);
            return;
        case OutputFormat::Tsv:
            WriteRecords(files, kTsvRecords, toTerminal, out);
            return;
        case OutputFormat::Csv:
            WriteRecords(files, kCsvRecords, toTerminal, out);
            return;
        case OutputFormat::Json:
            WriteJson(files, out);
            return;
        case OutputFormat::Html: {
            std::vector<report::Record> records;
            records.reserve(files.size());
            for (const DiffedFile& file : files) records.push_back(DiffRecord(file));
            report::WriteDiffPage(out, options.git.diffFrom, options.git.diffTo, records);
            return;
        }
    }
}

}  // namespace mirrel::cli
