#include "GitDiffWriter.h"

#include <algorithm>
#include <array>
#include <string>

#include "cli/output/RecordFields.h"
#include "cli/terminal/TerminalText.h"
#include "report/JsonText.h"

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
    Row last{
        "total", {}, std::to_string(files.size()) + (files.size() == 1 ? " file" : " files"), {}};
    for (std::size_t i = 0; i < kNumbers; ++i) last.numbers[i] = std::to_string(total[i]);
    rows.push_back(std::move(last));
    return rows;
}

void Write(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

void WriteTable(const std::vector<Row>& rows, std::FILE* out, bool toTerminal) {
    const Row header{"status", {"lines A", "lines B", "added", "removed"}, "path", {}};
    std::size_t statusWidth = header.status.size();
    std::array<std::size_t, kNumbers> widths{};
    for (std::size_t i = 0; i < kNumbers; ++i) widths[i] = header.numbers[i].size();
    for (const Row& row : rows) {
        statusWidth = std::max(statusWidth, row.status.size());
        for (std::size_t i = 0; i < kNumbers; ++i) {
            widths[i] = std::max(widths[i], row.numbers[i].size());
        }
    }
    auto line = [&](const Row& row) {
        std::string text = row.status + std::string(statusWidth - row.status.size(), ' ');
        for (std::size_t i = 0; i < kNumbers; ++i) {
            text += "  " + std::string(widths[i] - row.numbers[i].size(), ' ') + row.numbers[i];
        }
        std::string path = row.oldPath.empty() ? row.path : row.oldPath + " => " + row.path;
        text += "  " + (toTerminal ? SafeForTerminal(path) : OnOneLine(path)) + "\n";
        Write(out, text);
    };
    line(header);
    for (const Row& row : rows) line(row);
}

template <typename Field>
void WriteRecords(const std::vector<Row>& rows, char separator, const char* lineEnd, Field field,
                  std::FILE* out) {
    const std::string columns[] = {"status",  "lines_a", "lines_b", "added",
                                   "removed", "path",    "old_path"};
    std::string text;
    for (const std::string& column : columns) {
        if (!text.empty()) text += separator;
        text += column;
    }
    Write(out, text + lineEnd);
    for (const Row& row : rows) {
        text = row.status;
        for (const std::string& number : row.numbers) text += separator + number;
        text += separator + field(row.path) + separator + field(row.oldPath) + lineEnd;
        Write(out, text);
    }
}

void AppendJsonName(std::string& out, const char* key, const std::string& name) {
    out += std::string(",\"") + key + "\":";
    AppendJsonString(out, name);
    if (!IsUtf8(name)) out += std::string(",\"") + key + "_base64\":\"" + Base64(name) + '"';
}

void WriteJson(const std::vector<DiffedFile>& files, const std::vector<Row>& rows, std::FILE* out) {
    std::string text = "{\"files\":[";
    for (std::size_t i = 0; i < files.size(); ++i) {
        const DiffedFile& file = files[i];
        text += i == 0 ? "\n{" : ",\n{";
        text += "\"status\":\"" + rows[i].status + '"';
        AppendJsonName(text, "path", file.path);
        if (!file.oldPath.empty()) AppendJsonName(text, "old_path", file.oldPath);
        text += ",\"lines_a\":" + std::to_string(file.linesA) +
                ",\"lines_b\":" + std::to_string(file.linesB) +
                ",\"added\":" + (file.binary ? "null" : std::to_string(file.added)) +
                ",\"removed\":" + (file.binary ? "null" : std::to_string(file.removed)) +
                ",\"binary\":" + (file.binary ? "true" : "false") + "}";
        Write(out, text);
        text.clear();
    }
    const Row& total = rows.back();
    text += files.empty() ? "]," : "\n],";
    text += "\"total\":{\"files\":" + std::to_string(files.size()) +
            ",\"lines_a\":" + total.numbers[0] + ",\"lines_b\":" + total.numbers[1] +
            ",\"added\":" + total.numbers[2] + ",\"removed\":" + total.numbers[3] + "}}\n";
    Write(out, text);
}

}  // namespace

void WriteDiff(const std::vector<DiffedFile>& files, OutputFormat format, std::FILE* out,
               bool toTerminal) {
    const std::vector<Row> rows = Rows(files);
    switch (format) {
        case OutputFormat::Plain:
            WriteTable(rows, out, toTerminal);
            return;
        case OutputFormat::Tsv:
            WriteRecords(
                rows, '\t', "\n",
                [toTerminal](const std::string& text) { return TsvField(text, toTerminal); }, out);
            return;
        case OutputFormat::Csv:
            WriteRecords(
                rows, ',', "\r\n",
                [toTerminal](const std::string& text) { return CsvField(text, toTerminal); }, out);
            return;
        case OutputFormat::Json:
            WriteJson(files, rows, out);
            return;
        case OutputFormat::Html:  // refused with --diff when the command line is read
            return;
    }
}

}  // namespace mirrel::cli
