/*
 * Writes the diff page straight to the stream in three pieces: a head with the title, a sentence
 * of totals and the table's header row, then one row per record, then a footer of totals that
 * closes the document. The four totals are summed before anything is written, so the sentence and
 * the footer agree. Every name from the records or the command line goes through HtmlEscaped, and
 * numbers are written by std::to_string without grouping.
 */
#include "DiffPage.h"

#include <string>

#include "HtmlPage.h"

namespace mirrel::report {
namespace {

constexpr std::string_view kStyle =
    "body{font:14px/1.4 system-ui,sans-serif;margin:2em;color:#222}"
    "table{border-collapse:collapse}th,td{padding:2px 10px;border-bottom:1px solid #ddd}"
    "th{text-align:left}td.n{text-align:right;font-variant-numeric:tabular-nums}"
    "td.added{color:#176f2c}td.removed{color:#b3261e}tfoot td{font-weight:bold}"
    "code{font:13px ui-monospace,monospace}";

// One right-aligned number cell; `style` adds a second class for colour, and a binary file shows
// "-" instead of its count, e.g. Cell(5, true, "added") gives <td class="n added">-</td>.
std::string Cell(std::int64_t value, bool binary, std::string_view style) {
    return "<td class=\"n" + (style.empty() ? std::string() : " " + std::string(style)) + "\">" +
           (binary ? std::string("-") : std::to_string(value)) + "</td>";
}

}  // namespace

void WriteDiffPage(std::FILE* out, std::string_view a, std::string_view b,
                   const std::vector<Record>& files) {
    const std::string title = "Changes from " + HtmlEscaped(a) + " to " + HtmlEscaped(b);
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" + title +
        "</title>\n<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>" + title +
        "</h1>\n";
    // Binary records are summed as well: their added and removed go into these totals even though
    // their own cells show "-".
    std::int64_t linesA = 0, linesB = 0, added = 0, removed = 0;
    for (const Record& file : files) {
        linesA += file.linesA;
        linesB += file.linesB;
        added += file.added;
        removed += file.removed;
    }
    page += "<p>" + std::to_string(files.size()) + (files.size() == 1 ? " file" : " files") +
            " differ: " + std::to_string(added) + " lines added, " + std::to_string(removed) +
            " removed; " + std::to_string(linesA) + " lines before, " + std::to_string(linesB) +
            " after.</p>\n";
    page +=
        "<table>\n<thead><tr><th>status</th><th>lines A</th><th>lines B</th><th>added</th>"
        "<th>removed</th><th>path</th></tr></thead>\n<tbody>\n";
    // The head is written before the loop, so each row is built and written on its own rather than
    // the whole page being held as one string.
    std::fwrite(page.data(), 1, page.size(), out);
    for (const Record& file : files) {
        std::string row = "<tr><td>" + HtmlEscaped(file.status) + "</td>" +
                          Cell(file.linesA, false, "") + Cell(file.linesB, false, "") +
                          Cell(file.added, file.binary, "added") +
                          Cell(file.removed, file.binary, "removed") + "<td><code>";
        // The old path and an arrow come before the path only when oldPath is non-empty.
        if (!file.oldPath.empty()) row += HtmlEscaped(file.oldPath) + "</code> &rarr; <code>";
        row += HtmlEscaped(file.path) + "</code></td></tr>\n";
        std::fwrite(row.data(), 1, row.size(), out);
    }
    // The footer passes binary as false, so its totals always show numbers, and its last cell
    // repeats the file count with the same singular or plural word as the summary.
    const std::string end =
        "</tbody>\n<tfoot><tr><td>total</td>" + Cell(linesA, false, "") + Cell(linesB, false, "") +
        Cell(added, false, "added") + Cell(removed, false, "removed") + "<td>" +
        std::to_string(files.size()) + (files.size() == 1 ? " file" : " files") +
        "</td></tr></tfoot>\n</table>\n</body>\n</html>\n";
    std::fwrite(end.data(), 1, end.size(), out);
}

}  // namespace mirrel::report
