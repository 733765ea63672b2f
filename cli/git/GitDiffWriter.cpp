/*
 * Writes the files found by --diff in the chosen format. WriteDiff picks the path: Plain turns
 * them into Rows with text numbers plus a total row and lays them out as a TextTable, tsv and csv
 * go through WriteRecords and the report encoder, json is built here, and Html hands records to
 * the diff page. In the table and the encoded formats, the total row carries the sums in its
 * numbers and the file count in its path cell. Binary files show "-" for added and removed in the
 * table, but their counts still go into the sums.
 */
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

// lines A, lines B, added, removed, and with --split code, comment and blank of A, then of B
constexpr std::size_t kNumbers = 4;
// Code, comment and blank of A, then of B, in SplitOf's order.
constexpr std::size_t kSplitNumbers = 6;

struct Row {
    std::string status;
    std::array<std::string, kNumbers> numbers;
    std::string path, oldPath;
    // Kept as numbers; they are turned into text only when the table shows the split columns.
    std::array<std::int64_t, kSplitNumbers> split{};
};

std::array<std::int64_t, kSplitNumbers> SplitOf(const DiffedFile& file) {
    return {file.splitA.code, file.splitA.comment, file.splitA.blank,
            file.splitB.code, file.splitB.comment, file.splitB.blank};
}

// A binary file has no line diff, so its added and removed cells read "-".
std::string Number(std::int64_t value, bool binary) { return binary ? "-" : std::to_string(value); }

std::string FileCount(std::size_t files) {
    // e.g. 1 gives "1 file", while 0 and 3 give "0 files" and "3 files".
    return std::to_string(files) + (files == 1 ? " file" : " files");
}

std::vector<Row> Rows(const std::vector<DiffedFile>& files) {
    std::vector<Row> rows;
    std::array<std::int64_t, kNumbers> total{};
    std::array<std::int64_t, kSplitNumbers> splitTotal{};
    for (const DiffedFile& file : files) {
        rows.push_back({std::string(git::StatusName(file.status)),
                        {std::to_string(file.linesA), std::to_string(file.linesB),
                         Number(file.added, file.binary), Number(file.removed, file.binary)},
                        file.path,
                        file.oldPath,
                        SplitOf(file)});
        // Totals use the raw counts, so a binary file's added and removed still count toward the
        // total even though its own row shows "-".
        total[0] += file.linesA;
        total[1] += file.linesB;
        total[2] += file.added;
        total[3] += file.removed;
        for (std::size_t i = 0; i < kSplitNumbers; ++i) splitTotal[i] += rows.back().split[i];
    }
    // The total row's path cell holds the file count and its oldPath is empty, so it prints
    // without an arrow.
    Row last{"total", {}, FileCount(files.size()), {}, splitTotal};
    for (std::size_t i = 0; i < kNumbers; ++i) last.numbers[i] = std::to_string(total[i]);
    rows.push_back(std::move(last));
    return rows;
}

void Write(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

void WriteTable(const std::vector<Row>& rows, bool split, std::FILE* out, bool toTerminal) {
    using Align = report::TableColumn::Align;
    std::vector<report::TableColumn> columns{{Align::Left}};
    std::vector<std::string> header{"status", "lines A", "lines B", "added", "removed"};
    if (split) {
        header.insert(header.end(),
                      {"code A", "comment A", "blank A", "code B", "comment B", "blank B"});
    }
    header.push_back("path");
    // Every column between status and path holds a number and is right-aligned; path comes last,
    // left-aligned.
    for (std::size_t i = 1; i + 1 < header.size(); ++i) columns.push_back({Align::Right, 0, 2});
    columns.push_back({Align::Left, 0, 2});
    report::TextTable table(columns);
    table.Add(header);
    for (const Row& row : rows) {
        // A renamed file shows as its old path, " => ", then its new one.
        const std::string path = row.oldPath.empty() ? row.path : row.oldPath + " => " + row.path;
        std::vector<std::string> cells{row.status, row.numbers[0], row.numbers[1], row.numbers[2],
                                       row.numbers[3]};
        if (split) {
            for (const std::int64_t value : row.split) cells.push_back(std::to_string(value));
        }
        // On a terminal, control characters become "?"; elsewhere only newlines are replaced, so a
        // name cannot break the table into extra lines.
        cells.push_back(toTerminal ? SafeForTerminal(path) : OnOneLine(path));
        table.Add(cells);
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
            .binary = file.binary,
            .splitA = file.splitA,
            .splitB = file.splitB};
}

// The sums of every file, in the record of status "total" whose path says how many files.
report::Record TotalRecord(const std::vector<DiffedFile>& files, const std::string& count) {
    // The file count goes in path, so delimited output shows it in the path column of the total
    // row.
    report::Record total{.kind = report::RecordKind::Diff, .path = count, .status = "total"};
    for (const DiffedFile& file : files) {
        total.linesA += file.linesA;
        total.linesB += file.linesB;
        total.added += file.added;
        total.removed += file.removed;
        // Pairs each sum with its side, so one loop adds A's split into splitA and B's into
        // splitB.
        for (auto [sum, side] :
             {std::pair{&total.splitA, &file.splitA}, {&total.splitB, &file.splitB}}) {
            sum->code += side->code;
            sum->comment += side->comment;
            sum->blank += side->blank;
        }
    }
    return total;
}

void WriteRecords(const std::vector<DiffedFile>& files, const report::Delimiting& form, bool split,
                  bool toTerminal, std::FILE* out) {
    const report::Layout layout = report::DiffLayout(false, split);
    Write(out, report::DelimitedHeader(form, layout));
    for (const DiffedFile& file : files) {
        Write(out, report::DelimitedRecord(form, layout, DiffRecord(file), toTerminal));
    }
    const std::string count = FileCount(files.size());
    // The total record goes through the same encoder and layout as the files, so its columns match
    // the header.
    Write(out, report::DelimitedRecord(form, layout, TotalRecord(files, count), toTerminal));
}

void WriteJson(const std::vector<DiffedFile>& files, bool split, std::FILE* out) {
    const report::Layout layout = report::DiffLayout(true, split);
    std::string text = "{\"files\":[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each record is written as soon as it is built and then the buffer is cleared, so memory
        // does not grow with the number of files.
        text += i == 0 ? "\n" : ",\n";
        report::AppendJsonRecord(text, layout, DiffRecord(files[i]));
        Write(out, text);
        text.clear();
    }
    // The count is passed empty because json reports it as total.files rather than in a path.
    const report::Record total = TotalRecord(files, {});
    // With no files the array closes right after "[", giving "files":[].
    text += files.empty() ? "]," : "\n],";
    text += "\"total\":{\"files\":" + std::to_string(files.size()) +
            ",\"lines_a\":" + std::to_string(total.linesA) +
            ",\"lines_b\":" + std::to_string(total.linesB) +
            ",\"added\":" + std::to_string(total.added) +
            ",\"removed\":" + std::to_string(total.removed);
    if (split) {
        // Keys get the side as a suffix, e.g. code_a and blank_b.
        for (const auto& [side, sums] : {std::pair{"_a", total.splitA}, {"_b", total.splitB}}) {
            text += ",\"code" + std::string(side) + "\":" + std::to_string(sums.code) +
                    ",\"comment" + side + "\":" + std::to_string(sums.comment) + ",\"blank" + side +
                    "\":" + std::to_string(sums.blank);
        }
    }
    text += "}}\n";
    Write(out, text);
}

}  // namespace

void WriteDiff(const std::vector<DiffedFile>& files, const Options& options, std::FILE* out,
               bool toTerminal) {
    const OutputFormat format = options.format;
    switch (format) {
        case OutputFormat::Plain:
            WriteTable(Rows(files), options.split, out, toTerminal);
            return;
        case OutputFormat::Tsv:
            WriteRecords(files, kTsvRecords, options.split, toTerminal, out);
            return;
        case OutputFormat::Csv:
            WriteRecords(files, kCsvRecords, options.split, toTerminal, out);
            return;
        case OutputFormat::Json:
            // toTerminal is not passed to the json writer.
            WriteJson(files, options.split, out);
            return;
        case OutputFormat::Html: {
            std::vector<report::Record> records;
            records.reserve(files.size());
            for (const DiffedFile& file : files) records.push_back(DiffRecord(file));
            // The page gets the two revisions as they were asked for and only the file records; no
            // total record is added here.
            report::WriteDiffPage(out, options.git.diffFrom, options.git.diffTo, records);
            return;
        }
    }
}

}  // namespace mirrel::cli
