/*
 * Runs --history: counts lines at each chosen commit through git::HistoryCount and writes one row
 * per commit as a table, tsv, csv, json or an html page. RunHistory opens the count with the
 * request from RequestFor and collects each HistoryPoint as Run delivers it. Meanwhile a status
 * line on stderr shows progress, and each failed commit is reported at once. Only at the end does
 * it pick the part columns with PartNames and write everything. Parts are languages or, with a
 * directory breakdown, folders; the table and delimited writers look each part up per point and
 * print 0 where a point lacks it.
 */
#include "HistoryWriter.h"

#include <algorithm>
#include <atomic>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>
#include <string>
#include <vector>

#include "GitCommands.h"
#include "cli/terminal/ErrorLine.h"
#include "cli/terminal/StatusLine.h"
#include "cli/terminal/TerminalText.h"
#include "engine/git/HistoryCount.h"
#include "engine/history/HistoryDates.h"
#include "report/FieldText.h"
#include "report/HistoryPage.h"
#include "report/JsonText.h"
#include "report/RecordEncoder.h"
#include "report/TextTable.h"

namespace mirrel::cli {
namespace {

// Maps the command-line options onto the engine's request; HistoryEvery::Commit becomes
// HistoryPeriod::None.
git::HistoryRequest RequestFor(const Options& options) {
    git::HistoryRequest request;
    const HistoryOptions& history = options.git.history;
    request.path = options.path;
    request.range = history.range;
    request.everyN = history.everyN;
    switch (history.every) {
        case HistoryEvery::Commit:
            request.every = git::HistoryPeriod::None;
            break;
        case HistoryEvery::Day:
            request.every = git::HistoryPeriod::Day;
            break;
        case HistoryEvery::Week:
            request.every = git::HistoryPeriod::Week;
            break;
        case HistoryEvery::Month:
            request.every = git::HistoryPeriod::Month;
            break;
        case HistoryEvery::Year:
            request.every = git::HistoryPeriod::Year;
            break;
    }
    // A project type of 0 and an empty language list leave the request's own defaults in place.
    if (options.projectType != 0) request.projectType = options.projectType;
    if (!options.languages.empty()) request.languages = LanguageSelection(options.languages);
    request.split = options.split;
    // A negative breakdown depth is clamped to 0.
    request.byDir = std::max(options.breakdown.byDirectoryDepth, 0);
    return request;
}

// The names of the parts, one column each: the largest in the last commit first, then those
// that are gone by then, largest at their peak first.
std::vector<std::string> PartNames(const std::vector<HistoryPoint>& points) {
    // Pairs compare last size first and peak second, so a part missing from the last commit keeps
    // last 0 and sorts after any part with lines there; e.g. A (100,120), B (0,300) and C (40,40)
    // give A, C, B.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> sizes;  // last, peak
    for (const HistoryPoint& point : points) {
        for (const HistoryPart& part : point.parts) {
            auto& size = sizes[part.name];
            size.second = std::max(size.second, part.lines);
        }
    }
    if (!points.empty()) {
        // Only the last point sets first; every other part keeps the 0 its pair was created with.
        for (const HistoryPart& part : points.back().parts) sizes[part.name].first = part.lines;
    }
    std::vector<std::string> names;
    for (const auto& entry : sizes) names.push_back(entry.first);
    // Equal pairs keep the map's name order through stable_sort, and sizes[a] adds no keys because
    // every name came from the map.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return sizes[a] > sizes[b];
    });
    return names;
}

const HistoryPart* FindPart(const HistoryPoint& point, const std::string& name) {
    for (const HistoryPart& part : point.parts) {
        if (part.name == name) return &part;
    }
    return nullptr;
}

void Write(std::FILE* out, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), out);
}

void WriteTable(const std::vector<HistoryPoint>& points, const std::vector<std::string>& parts,
                bool split, std::FILE* out, bool toTerminal) {
    using Align = report::TableColumn::Align;
    std::vector<std::string> header{"commit", "author date", "commit date", "files", "lines"};
    if (split) header.insert(header.end(), {"code", "comment", "blank"});
    for (const std::string& name : parts) {
        header.push_back(toTerminal ? SafeForTerminal(name) : OnOneLine(name));
    }
    std::vector<report::TableColumn> columns{
        {Align::Left}, {Align::Left, 0, 2}, {Align::Left, 0, 2}};
    while (columns.size() < header.size()) columns.push_back({Align::Right, 0, 2});
    report::TextTable table(columns);
    table.Add(header);
    for (const HistoryPoint& point : points) {
        // Table cells cut the commit to 12 characters and each IsoDate to its first 10; the
        // delimited and json output keep them whole.
        std::vector<std::string> cells{point.commit.substr(0, 12),
                                       IsoDate(point.authorTime, point.authorOffset).substr(0, 10),
                                       IsoDate(point.commitTime, point.commitOffset).substr(0, 10),
                                       std::to_string(point.files), std::to_string(point.lines)};
        if (split) {
            for (const std::int64_t value :
                 {point.split.code, point.split.comment, point.split.blank})
                cells.push_back(std::to_string(value));
        }
        for (const std::string& name : parts) {
            const HistoryPart* part = FindPart(point, name);
            // A part missing from a point shows as 0.
            cells.push_back(std::to_string(part ? part->lines : 0));
        }
        table.Add(std::move(cells));
    }
    Write(out, table.Text());
}

void WriteDelimited(const report::Delimiting& form, const std::vector<HistoryPoint>& points,
                    const std::vector<std::string>& parts, bool split, std::FILE* out,
                    bool toTerminal) {
    std::string text;
    // Only part names and the error go through form.field; hashes, dates and numbers are written
    // as they are.
    const auto field = [&](std::string_view value) { return form.field(value, toTerminal); };
    const auto row = [&](const std::vector<std::string>& cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            if (i > 0) text += form.separator;
            text += cells[i];
        }
        text += form.lineEnd;
    };
    std::vector<std::string> header{"commit", "author_date", "commit_date", "files", "lines"};
    if (split) header.insert(header.end(), {"code", "comment", "blank"});
    // The error column comes after the fixed columns and before the parts, whose number varies
    // from run to run.
    header.push_back("error");
    for (const std::string& name : parts) header.push_back(field(name));
    row(header);
    for (const HistoryPoint& point : points) {
        std::vector<std::string> cells{point.commit, IsoDate(point.authorTime, point.authorOffset),
                                       IsoDate(point.commitTime, point.commitOffset),
                                       std::to_string(point.files), std::to_string(point.lines)};
        if (split) {
            for (const std::int64_t value :
                 {point.split.code, point.split.comment, point.split.blank})
                cells.push_back(std::to_string(value));
        }
        cells.push_back(field(point.failure));
        for (const std::string& name : parts) {
            const HistoryPart* part = FindPart(point, name);
            cells.push_back(std::to_string(part ? part->lines : 0));
        }
        row(cells);
    }
    Write(out, text);
}

void AppendNumbers(std::string& out, std::int64_t files, std::int64_t lines, const LineSplit& split,
                   bool withSplit) {
    out += ",\"files\":" + std::to_string(files) + ",\"lines\":" + std::to_string(lines);
    if (withSplit) {
        out += ",\"code\":" + std::to_string(split.code) +
               ",\"comment\":" + std::to_string(split.comment) +
               ",\"blank\":" + std::to_string(split.blank);
    }
}

void WriteJson(const std::vector<HistoryPoint>& points, bool split, bool byDir,
               const std::string& note, bool complete, const std::string& failure, std::FILE* out) {
    std::string text = "{\"commits\":[";
    for (std::size_t i = 0; i < points.size(); ++i) {
        const HistoryPoint& point = points[i];
        text += i == 0 ? "\n{" : ",\n{";
        // Commit and dates are inserted without JSON escaping, while summary and part names go
        // through the JSON helpers.
        text += "\"commit\":\"" + point.commit + "\",\"author_date\":\"" +
                IsoDate(point.authorTime, point.authorOffset) + "\",\"commit_date\":\"" +
                IsoDate(point.commitTime, point.commitOffset) + "\",\"summary\":";
        report::AppendJsonString(text, point.summary);
        AppendNumbers(text, point.files, point.lines, point.split, split);
        // The array's key says what the parts are: folders with a directory breakdown, otherwise
        // languages.
        text += byDir ? ",\"folders\":[" : ",\"languages\":[";
        for (std::size_t j = 0; j < point.parts.size(); ++j) {
            const HistoryPart& part = point.parts[j];
            text += j == 0 ? "{" : ",{";
            report::AppendJsonName(text, "name", part.name);
            AppendNumbers(text, part.files, part.lines, part.split, split);
            text += "}";
        }
        text += "]";
        // The error key appears only on a point that failed.
        if (!point.failure.empty()) {
            text += ",\"error\":";
            report::AppendJsonString(text, point.failure);
        }
        text += "}";
    }
    // An empty history gives "commits":[] with no newline.
    text += points.empty() ? "]" : "\n]";
    if (!note.empty()) {
        text += ",\"note\":";
        report::AppendJsonString(text, note);
    }
    // complete is always written; failure appears only when the string passed in is not empty.
    text += complete ? ",\"complete\":true" : ",\"complete\":false";
    if (!failure.empty()) {
        text += ",\"failure\":";
        report::AppendJsonString(text, failure);
    }
    text += "}\n";
    Write(out, text);
}

}  // namespace

int RunHistory(const Options& options, std::FILE* out, bool toTerminal) {
#ifdef __GLIBC__
    // A history reads blobs of any size one after the other. glibc would take those above the
    // threshold from the heap once one of them was freed, and the heap keeps what it took; at
    // a fixed threshold each large blob has pages of its own, given back as it is freed.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    std::string problem;
    const auto history = git::HistoryCount::Open(RequestFor(options), problem);
    if (!history) {
        PrintErrorLine(problem, '\n');
        return kExitGitProblem;
    }
    const std::string note = history->Note();
    std::vector<HistoryPoint> points;
    // Commits() sizes the vector up front; the callback appends one point for each commit that Run
    // delivers.
    points.reserve(history->Commits());
    std::size_t failed = 0;
    StatusLine status(stderr);
    const std::string of = " of " + std::to_string(history->Commits());
    // An atomic flag that nothing here ever sets is passed to Run.
    const std::atomic<bool> never{false};
    const bool complete = history->Run(
        [&](const HistoryPoint& point) {
            points.push_back(point);
            if (!point.failure.empty()) {
                ++failed;
                // The status line is cleared first so the error does not land after the progress
                // text on the same terminal line.
                status.Clear();
                PrintErrorLine("commit " + point.commit.substr(0, 12) + ": " + point.failure, '\n');
            }
            // Show draws at most every 50 ms, so not every commit appears; the number shown in
            // front is that commit's line count.
            status.Show("commit " + std::to_string(points.size()) + of, point.lines);
        },
        never, problem);
    // Cleared before the note and the output, which may go to the same terminal.
    status.Clear();
    if (!note.empty()) PrintErrorLine(note, '\n');

    // Part names come from every point gathered, including those collected before a failure.
    const std::vector<std::string> parts = PartNames(points);
    switch (options.format) {
        case OutputFormat::Plain:
            WriteTable(points, parts, options.split, out, toTerminal);
            break;
        case OutputFormat::Tsv:
            WriteDelimited(report::kTsv, points, parts, options.split, out, toTerminal);
            break;
        case OutputFormat::Csv:
            WriteDelimited(report::kCsv, points, parts, options.split, out, toTerminal);
            break;
        case OutputFormat::Json:
            // problem becomes the failure only when Run failed; per-commit failures travel inside
            // the points.
            WriteJson(points, options.split, options.breakdown.byDirectoryDepth > 0, note, complete,
                      complete ? std::string() : problem, out);
            break;
        case OutputFormat::Html: {
            const HistoryOptions& asked = options.git.history;
            report::HistoryPageInput page{
                .title = options.path + (asked.range.empty() ? "" : " " + asked.range),
                .note = note,
                .byDir = options.breakdown.byDirectoryDepth > 0,
                .points = std::move(points),
                .failure = complete ? std::string() : problem};
            Write(out, report::HistoryPageHtml(page));
            break;
        }
    }
    if (!complete) {
        // Output is flushed before the error lines so they follow it on a shared terminal; the
        // points gathered before the failure are already written.
        std::fflush(out);
        PrintErrorLine(problem, '\n');
        std::fputs("Failed!\n", stderr);
        return 1;
    }
    // With --strict, failed commits or a note give kExitUnreadableFiles; a run that did not
    // complete has already returned 1.
    return options.strict && (failed > 0 || !note.empty()) ? kExitUnreadableFiles : 0;
}

}  // namespace mirrel::cli
