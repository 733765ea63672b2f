/*
 * Renders a breakdown report as plain-text tables: totals per type, folders to a depth, and the
 * largest files, each only when the choice asks for it, in that order and parted by blank lines.
 * Every share is taken against the root's lines, and each folder row carries a bar of '#' in
 * proportion to it. With a split, three code, comment and blank columns sit right after the lines
 * column, in the layout, the head and every row alike, which must stay in step. Shown names pass
 * through the caller's NameFilter.
 */
#include "BreakdownTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "TextTable.h"

namespace mirrel::report {
namespace {

using namespace breakdown;

constexpr int kBarWidth = 20;

std::string Bar(double percent) {
    // The share is scaled to the bar's 20 cells and rounded: 12.5% gives 2.5, rounded to 3 cells;
    // anything below 0 or above 100% is clamped to an empty or full bar.
    const int filled =
        std::clamp(static_cast<int>(std::lround(percent * kBarWidth / 100)), 0, kBarWidth);
    return std::string(filled, '#') + std::string(kBarWidth - filled, ' ');
}

// A share as the tables show it: "  12.5%".
std::string Percent(double share) {
    char buffer[32];
    // Width 6 with one decimal right-aligns shares up to 100: 12.5 becomes "  12.5%" and 100
    // becomes " 100.0%".
    std::snprintf(buffer, sizeof buffer, "%6.1f%%", share);
    return buffer;
}

using Align = TableColumn::Align;

// With the split, code, comment and blank follow the lines.
constexpr TableColumn kSplitColumn{Align::Right, 10};
const std::string kSplitNames[] = {"code", "comment", "blank"};

// Inserts the three split counts at `at`, pushing later cells right; every caller passes 1, just
// after the lines cell.
void InsertSplit(std::vector<std::string>& row, std::size_t at, const LineSplit& split) {
    row.insert(
        row.begin() + static_cast<std::ptrdiff_t>(at),
        {std::to_string(split.code), std::to_string(split.comment), std::to_string(split.blank)});
}

std::vector<TableColumn> WithSplit(std::vector<TableColumn> columns, bool split) {
    // Adds three right-aligned columns at index 1, matching where InsertSplit puts the counts in
    // each row.
    if (split) columns.insert(columns.begin() + 1, 3, kSplitColumn);
    return columns;
}

}  // namespace

std::string BreakdownTables(const BreakdownReport& report, NameFilter shown) {
    const auto& tree = report.tree;
    const bool split = tree.HasSplit();
    const std::int64_t total = tree.Lines(breakdown::kRootFolder);
    std::string text;
    const auto section = [&](const TextTable& table) {
        // A blank line goes between sections but not before the first.
        if (!text.empty()) text += '\n';
        text += table.Text();
    };
    if (report.choice.allTypes) {
        TextTable table(
            {{Align::Left, 12}, {Align::Right, 10}, {Align::Right, 12}, {Align::Right, 7}});
        table.Add({"type", "files", "lines", "share"});
        for (const TypeTotal& type : report.types) {
            table.Add({TypeLabel(type.type), std::to_string(type.files), std::to_string(type.lines),
                       Percent(SharePercent(type.lines, total))});
        }
        // The total row has no share cell; its files and lines are the root's.
        table.Add(
            {"total", std::to_string(tree.Files(breakdown::kRootFolder)), std::to_string(total)});
        section(table);
    }
    if (report.choice.byDirectoryDepth >= 0) {
        TextTable table(WithSplit({{Align::Right, 12},
                                   {Align::Right, 10},
                                   {Align::Right, 7},
                                   {Align::Left, kBarWidth, 2},
                                   {Align::Left, 0, 2}},
                                  split));
        // The empty head cell sits above the bar column.
        std::vector<std::string> head{"lines", "files", "share", "", "folder"};
        if (split) head.insert(head.begin() + 1, std::begin(kSplitNames), std::end(kSplitNames));
        table.Add(head);
        for (const Node folder :
             FoldersToDepth(tree, report.choice.byDirectoryDepth, report.choice.sort)) {
            const double share = SharePercent(tree.Lines(folder), total);
            // Each folder is indented two spaces per level and ends in "/", so "src/core" at depth
            // 2 shows as "    src/core/"; the root shows as ".".
            const std::string name =
                std::string(2 * tree.Depth(folder), ' ') +
                (folder == breakdown::kRootFolder ? std::string(".") : tree.Path(folder) + "/");
            std::vector<std::string> row{std::to_string(tree.Lines(folder)),
                                         std::to_string(tree.Files(folder)), Percent(share),
                                         Bar(share), shown(name)};
            if (split) InsertSplit(row, 1, tree.Split(folder));
            table.Add(row);
        }
        section(table);
    }
    if (report.choice.top > 0) {
        TextTable table(
            WithSplit({{Align::Right, 12}, {Align::Right, 7}, {Align::Left, 0, 2}}, split));
        std::vector<std::string> head{"lines", "share", "file"};
        if (split) head.insert(head.begin() + 1, std::begin(kSplitNames), std::end(kSplitNames));
        table.Add(head);
        // Rows follow TopFiles order, and each share is against all lines counted, not against the
        // top files alone.
        for (const Node file : TopFiles(tree, report.choice.top, report.choice.sort)) {
            std::vector<std::string> row{std::to_string(tree.Lines(file)),
                                         Percent(SharePercent(tree.Lines(file), total)),
                                         shown(tree.Path(file))};
            if (split) InsertSplit(row, 1, tree.Split(file));
            table.Add(row);
        }
        section(table);
    }
    // An incomplete count gets a closing note after the tables, so its figures are not read as the
    // whole tree's.
    if (!report.end.complete) {
        text += "\nThe count did not complete: these are the files counted before it stopped.\n";
    }
    return text;
}

}  // namespace mirrel::report
