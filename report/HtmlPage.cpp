/*
 * Writes one HTML page for a breakdown report: a summary line, optional type and language tables,
 * an inline SVG treemap, the folder tree as a sortable table, then the page's script. Small pieces
 * are built as strings. The tree table, the only part that grows with the tree, goes out row by
 * row through PageOut, which writes to the FILE whenever its buffer reaches kPieceBytes. When
 * PageLanguages is given, it adds the language table and colours the treemap by each file's
 * language instead of by top-level folder. Every name passes through HtmlEscaped before it reaches
 * markup or an attribute.
 */
#include "HtmlPage.h"

#include <algorithm>
#include <unordered_map>

#include "BreakdownView.h"
#include "GroupedNumber.h"
#include "ShownText.h"
#include "Treemap.h"
#include "report/PageResources.h"

namespace mirrel::report {
namespace {

using breakdown::BreakdownReport;
using breakdown::BreakdownTree;
using breakdown::Node;
using breakdown::SharePercent;
using breakdown::TypeTotal;

// The page goes out in pieces of about this size, so that the page of a huge tree never needs
// all of its text in memory at once.
constexpr std::size_t kPieceBytes = 1 << 16;

// Buffers the page's text and writes it to the FILE in pieces, so the page is never all in memory
// at once; each PageOut belongs to one WriteHtmlPage call.
class PageOut {
public:
    explicit PageOut(std::FILE* out) : m_out(out) {}
    // Writes whatever is still buffered, so the end of the page goes out when the writer leaves
    // scope.
    ~PageOut() { Flush(); }

    // Flushes once the buffer holds at least 65536 bytes; a single larger Put is written whole
    // rather than split.
    void Put(const std::string& text) {
        m_text += text;
        if (m_text.size() >= kPieceBytes) Flush();
    }
    void Flush() {
        std::fwrite(m_text.data(), 1, m_text.size(), m_out);
        m_text.clear();
    }

private:
    std::FILE* m_out;
    std::string m_text;
};

// Beyond this many folders and files the table keeps the folders only, so that the page of a
// huge tree still opens.
constexpr std::size_t kMaxRows = 50000;
// The treemap's layout rectangle and the SVG's viewBox and size are the same, so one layout unit
// is one pixel.
constexpr double kMapWidth = 960, kMapHeight = 600;

// In data-* values, which the script reads.
std::string Number(std::int64_t value) { return std::to_string(value); }
// In the text a person reads: grouped by thousands.
std::string Shown(std::int64_t value) { return GroupedNumber(value); }

// Languages beyond this many share one grey in the treemap.
constexpr std::size_t kLanguageColours = 12;
constexpr const char* kOtherColour = "#b0b0b0";
// The largest folders right below the root that get their name on the treemap.
constexpr std::size_t kFolderLabels = 8;

// Two decimals for SVG coordinates and percentages: 33.3333 becomes "33.33".
std::string Fixed(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// A colour per top-level folder from the windows' ramp, stepping with the depth.
std::string Colour(const BreakdownTree& tree, Node node, int index) {
    // The index picks the folder's colour from the ramp and the node's depth varies it, so nested
    // cells under one top folder differ in shade.
    return breakdown::CssColour(breakdown::RampColour(index, tree.Depth(node)));
}

// The folder right below the root that holds `node`, or the node itself.
Node TopFolder(const BreakdownTree& tree, Node node) {
    // Climbs while the parent is neither the root nor kNoNode, so a child of the root returns
    // itself and kNoNode stays kNoNode.
    while (node != breakdown::kNoNode && tree.Parent(node) != breakdown::kRootFolder &&
           tree.Parent(node) != breakdown::kNoNode) {
        node = tree.Parent(node);
    }
    return node;
}

std::string Summary(const BreakdownReport& report) {
    const BreakdownTree& tree = report.tree;
    std::string text = Shown(tree.Files(breakdown::kRootFolder)) + " files, " +
                       Shown(report.end.total) + " lines. ";
    std::int64_t unreadable = 0;
    // Visits every file number with kFileBit set to count failed reads; the files of a tree are
    // numbered densely from 0 to FileCount.
    for (std::size_t i = 0; i < tree.FileCount(); ++i) {
        if (tree.Failed(static_cast<Node>(i) | breakdown::kFileBit)) ++unreadable;
    }
    if (unreadable > 0) {
        text += "<span class=\"unreadable\">" + Shown(unreadable) +
                (unreadable == 1 ? " file" : " files") + " could not be read.</span> ";
    }
    // A failed count keeps its totals in the text and appends the escaped failure message.
    if (report.end.complete) return text + "Complete!";
    return text + "Failed: " + HtmlEscaped(report.end.failureMessage);
}

std::string TypeTable(const BreakdownReport& report) {
    // Shares are of the root's lines, so a type with 250 of 1,000 lines shows "25.00 %".
    const std::int64_t total = report.tree.Lines(breakdown::kRootFolder);
    std::string html =
        "<h2>By type</h2>\n<table id=\"types\"><thead><tr><th>Type</th><th>Files</th>"
        "<th>Lines</th><th class=\"share\">Share</th></tr></thead><tbody>\n";
    for (const TypeTotal& type : report.types) {
        html += "<tr><td>" + HtmlEscaped(breakdown::TypeLabel(type.type)) + "</td><td>" +
                Shown(type.files) + "</td><td>" + Shown(type.lines) + "</td><td class=\"share\">" +
                Fixed(SharePercent(type.lines, total)) + " %</td></tr>\n";
    }
    return html + "</tbody></table>\n";
}

// The languages with their split, largest first, then what is shown apart and the total.
std::string LanguageTable(const LanguageTotals& totals) {
    std::string html =
        "<h2>By language</h2>\n<table id=\"languages\"><thead><tr><th>Language</th>"
        "<th>Files</th><th>Lines</th><th>Code</th><th>Comment</th><th>Blank</th></tr></thead>"
        "<tbody>\n";
    const auto row = [&](const std::string& name, const LanguageTotal& total) {
        html += "<tr><td>" + HtmlEscaped(name) + "</td><td>" + Shown(total.files) + "</td><td>" +
                Shown(total.lines) + "</td><td>" + Shown(total.split.code) + "</td><td>" +
                Shown(total.split.comment) + "</td><td>" + Shown(total.split.blank) +
                "</td></tr>\n";
    };
    // Languages come first in the order of totals.languages, then the entries shown apart in
    // parentheses, and the total row comes last.
    for (const LanguageTotal& language : totals.languages) row(language.name, language);
    for (const LanguageTotal& apart : totals.apart) row("(" + apart.name + ")", apart);
    row(totals.total.name, totals.total);
    return html + "</tbody></table>\n";
}

// The colour of each of the largest languages; the rest share kOtherColour.
std::unordered_map<std::string_view, std::string> LanguageColours(const LanguageTotals& totals) {
    std::unordered_map<std::string_view, std::string> colours;
    for (const LanguageTotal& language : totals.languages) {
        // Only the first kLanguageColours languages, the largest, get a colour; the rest are left
        // out of the map and fall back to kOtherColour.
        if (colours.size() == kLanguageColours) break;
        // Hues step by 137 degrees so neighbours differ: 0, 137, 274, then 411 % 360 = 51.
        const int hue = static_cast<int>(colours.size() * 137 % 360);
        colours.emplace(language.name, "hsl(" + std::to_string(hue) + ",60%,55%)");
    }
    return colours;
}

std::string Legend(const LanguageTotals& totals,
                   const std::unordered_map<std::string_view, std::string>& colours) {
    std::string html = "<p id=\"legend\">";
    // The grey "other" key appears only when some language got no colour or something is shown
    // apart.
    bool others = totals.languages.size() > colours.size() || !totals.apart.empty();
    for (const LanguageTotal& language : totals.languages) {
        const auto colour = colours.find(language.name);
        // Languages without a colour are covered by the single "other" key below.
        if (colour == colours.end()) continue;
        html += "<span class=\"key\"><span class=\"swatch\" style=\"background:" + colour->second +
                "\"></span>" + HtmlEscaped(language.name) + "</span> ";
    }
    if (others) {
        html += std::string("<span class=\"key\"><span class=\"swatch\" style=\"background:") +
                kOtherColour + "\"></span>other</span>";
    }
    return html + "</p>\n";
}

// With the split, a row's code, comment and blank lines for the script to sort by, and as cells.
std::string SplitData(const LineSplit& split, bool shown) {
    // The leading quote closes the previous attribute, so the caller concatenates this inside an
    // open data-files value; without a split it adds nothing.
    if (!shown) return {};
    return "\" data-code=\"" + Number(split.code) + "\" data-comment=\"" + Number(split.comment) +
           "\" data-blank=\"" + Number(split.blank);
}

std::string SplitCells(const LineSplit& split, bool shown) {
    if (!shown) return {};
    return "</td><td>" + Shown(split.code) + "</td><td>" + Shown(split.comment) + "</td><td>" +
           Shown(split.blank);
}

void TreeTable(PageOut& page, const BreakdownReport& report) {
    const BreakdownTree& tree = report.tree;
    const std::int64_t total = tree.Lines(breakdown::kRootFolder);
    // With 1,200 folders and 49,000 files the count is 50,200, above 50,000, so the rows are
    // folders only.
    const bool withFiles = tree.FolderCount() + tree.FileCount() <= kMaxRows;
    const bool split = tree.HasSplit();
    std::string html = "<h2>Folders</h2>\n";
    if (!withFiles) {
        html += "<p>The tree holds too many files to list them all: the folders are listed.</p>\n";
    }
    // First in --sort's order, which the head of its column shows.
    const breakdown::SortKey key = report.choice.sort;
    // Marks only the column that matches --sort with aria-sort, ascending for the name and
    // descending for lines and files; the split columns never get the mark.
    const auto head = [&](const char* column, breakdown::SortKey its, const char* order,
                          const char* title) {
        return std::string("<th data-key=\"") + column + "\"" +
               (key == its ? std::string(" aria-sort=\"") + order + "\"" : std::string()) + ">" +
               title + "</th>";
    };
    html += "<table id=\"tree\"><thead><tr>" +
            head("name", breakdown::SortKey::Name, "ascending", "Name") +
            head("lines", breakdown::SortKey::Lines, "descending", "Lines") +
            head("files", breakdown::SortKey::Files, "descending", "Files") +
            (split ? std::string("<th data-key=\"code\">Code</th><th data-key=\"comment\">"
                                 "Comment</th><th data-key=\"blank\">Blank</th>")
                   : std::string()) +
            "<th class=\"share\">Share</th></tr></thead><tbody>\n";
    // Rows get numbers in the order they are written, each folder's rows right after it; the
    // root is 0 and has no row.
    std::vector<std::pair<Node, std::size_t>> stack;
    // Pushes the children in reverse so that the first one in `key` order is popped first, keeping
    // the rows in sort order; files are skipped when only folders are listed.
    const auto pushChildren = [&](Node folder, std::size_t id) {
        const std::vector<Node> children = tree.Children(folder, key);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (withFiles || !breakdown::IsFile(*child)) stack.push_back({*child, id});
        }
    };
    pushChildren(breakdown::kRootFolder, 0);
    std::size_t next = 1;
    while (!stack.empty()) {
        // The stack gives a depth-first, pre-order walk: each row's parent id was written before
        // it, which the script relies on to keep each folder's rows below it.
        const auto [node, parent] = stack.back();
        stack.pop_back();
        const std::size_t id = next++;
        const bool file = breakdown::IsFile(node);
        const bool unreadable = tree.Failed(node);
        const std::string name = HtmlEscaped(tree.Name(node));
        const double share = SharePercent(tree.Lines(node), total);
        // A file that could not be read says so where its name is, and why in its tip.
        std::string title = HtmlEscaped(tree.Path(node));
        std::string mark;
        if (unreadable) {
            // An empty failure reason falls back to the generic text, so the tip always ends with
            // a reason.
            const std::string why = tree.Failure(node).empty() ? std::string("could not be read")
                                                               : HtmlEscaped(tree.Failure(node));
            title += ": " + why;
            mark = " <span class=\"mark\">could not be read</span>";
        }
        // The class is "dir", "file" or "file unreadable"; data-parent links the row to its
        // folder's data-id, and rows right below the root get 0.
        html += std::string("<tr class=\"") +
                (file ? unreadable ? "file unreadable" : "file" : "dir") + "\" data-id=\"" +
                std::to_string(id) + "\" data-parent=\"" + std::to_string(parent) +
                "\" data-name=\"" + name + "\" data-lines=\"" + Number(tree.Lines(node)) +
                "\" data-files=\"" + Number(tree.Files(node)) + SplitData(tree.Split(node), split) +
                "\"><td style=\"padding-left:" + std::to_string(8 + 16 * (tree.Depth(node) - 1)) +
                "px\" title=\"" + title + "\">" + name + (file ? "" : "/") + mark + "</td><td>" +
                Shown(tree.Lines(node)) + "</td><td>" + Shown(tree.Files(node)) +
                SplitCells(tree.Split(node), split) +
                "</td><td class=\"share\"><span class=\"bar\" style=\"width:" + Fixed(share * 0.6) +
                "px\"></span>" + Fixed(share) + " %</td></tr>\n";
        // Pushed after the row is built, so the folder's children are popped and written directly
        // after it.
        if (!file) pushChildren(node, id);
        // Each row goes straight to PageOut, so this function never holds more than one row of
        // text.
        page.Put(html);
        html.clear();
    }
    page.Put(html + "</tbody></table>\n");
}

std::string Treemap(const BreakdownReport& report, const PageLanguages* languages) {
    const BreakdownTree& tree = report.tree;
    std::string html = "<h2>Treemap</h2>\n";
    std::unordered_map<std::string_view, std::string> colours;
    if (languages) {
        colours = LanguageColours(languages->totals);
        html += Legend(languages->totals, colours);
    }
    // The largest folders right below the root are named over their area.
    std::vector<Node> named;
    // Children come largest first, so the loop stops at the first file or at the eighth folder.
    for (const Node child : tree.Children(breakdown::kRootFolder, breakdown::SortKey::Lines)) {
        if (named.size() == kFolderLabels || breakdown::IsFile(child)) break;
        named.push_back(child);
    }
    // Lays the whole tree out from the root into the 960 by 600 rectangle.
    const auto cells = breakdown::LayoutTreemap(tree, breakdown::kRootFolder,
                                                {0, 0, kMapWidth, kMapHeight}, 1000, 16);
    html += "<svg id=\"treemap\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
            Fixed(kMapWidth) + " " + Fixed(kMapHeight) + "\" width=\"" + Fixed(kMapWidth) +
            "\" height=\"" + Fixed(kMapHeight) +
            "\" role=\"img\" aria-label=\"Treemap of the lines\">\n";
    std::unordered_map<Node, int> topIndex;
    std::string borders, labels, folderLabels;
    for (const breakdown::TreemapCell& cell : cells) {
        const breakdown::Rect& r = cell.rect;
        const std::string geometry = "x=\"" + Fixed(r.x) + "\" y=\"" + Fixed(r.y) + "\" width=\"" +
                                     Fixed(r.width) + "\" height=\"" + Fixed(r.height) + "\"";
        const std::string title = "<title>" + HtmlEscaped(tree.Path(cell.node)) + ": " +
                                  Shown(tree.Lines(cell.node)) + " lines</title>";
        // A non-leaf cell draws only its border and perhaps its name; the root's rectangle would
        // be the whole map, so it gets no border.
        if (!cell.leaf) {
            if (cell.node != breakdown::kRootFolder)
                borders += "<rect class=\"dir\" " + geometry + "/>\n";
            const std::string_view name = tree.Name(cell.node);
            // A folder name needs 28 px of height and 8 px per character plus one for the slash
            // and 8 px of margin: "src" needs 40 px of width.
            if (std::ranges::find(named, cell.node) != named.end() && r.height >= 28 &&
                static_cast<double>(name.size() + 1) * 8 + 8 <= r.width) {
                folderLabels += "<text class=\"dir\" x=\"" + Fixed(r.x + 4) + "\" y=\"" +
                                Fixed(r.y + 16) + "\">" + HtmlEscaped(name) + "/</text>\n";
            }
            continue;
        }
        // Each top folder gets the next index the first time one of its leaves is seen, so the
        // colours follow the layout's order.
        const int index =
            topIndex.try_emplace(TopFolder(tree, cell.node), static_cast<int>(topIndex.size()))
                .first->second;
        std::string fill = Colour(tree, cell.node, index);
        if (languages) {
            // Clearing kFileBit gives the file's number in fileLanguages; a folder leaf or a
            // number beyond the list is looked up by an empty name.
            const std::size_t file = cell.node & ~breakdown::kFileBit;
            const std::string_view language =
                breakdown::IsFile(cell.node) && file < languages->fileLanguages.size()
                    ? languages->fileLanguages[file]
                    : std::string_view();
            const auto colour = colours.find(language);
            // Any language without a colour of its own, including the cases above, is drawn grey.
            fill = colour == colours.end() ? kOtherColour : colour->second;
        }
        html += "<rect class=\"leaf\" data-lines=\"" + Number(tree.Lines(cell.node)) + "\" " +
                geometry + " fill=\"" + fill + "\">" + title + "</rect>\n";
        const std::string_view name = tree.Name(cell.node);
        // A leaf label needs 14 px of height and 6.5 px per character plus 6: a 10-character name
        // needs 71 px of width.
        if (r.height >= 14 && static_cast<double>(name.size()) * 6.5 + 6 <= r.width) {
            labels += "<text x=\"" + Fixed(r.x + 3) + "\" y=\"" + Fixed(r.y + 12) + "\">" +
                      HtmlEscaped(name) + "</text>\n";
        }
    }
    // SVG paints in document order, so the borders and both label sets are appended after every
    // leaf to stay on top of the cells.
    return html + borders + labels + folderLabels + "</svg>\n";
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
    // ShownText runs first and the five characters are replaced afterwards, so whatever it
    // produces is escaped as well.
    const std::string shown = ShownText(text);
    std::string out;
    out.reserve(shown.size());
    for (const char c : shown) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

void WriteHtmlPage(std::FILE* out, const BreakdownReport& report) {
    // Without languages there is no language table, and the treemap is coloured by top-level
    // folder.
    WriteHtmlPage(out, report, nullptr);
}

void WriteHtmlPage(std::FILE* out, const BreakdownReport& report, const PageLanguages* languages) {
    // Declared first so it is destroyed last, flushing everything written below when the function
    // returns.
    PageOut page(out);
    const std::string root = HtmlEscaped(report.tree.Root());
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // Nothing but the page's own style and script, whatever a name holds.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Lines of " +
        root + "</title>\n<style>\n" + std::string(kPageStyle) +
        "</style>\n</head>\n<body>\n<h1>Lines of <bdi>" + root + "</bdi></h1>\n<p id=\"summary\">" +
        Summary(report) + "</p>\n";
    if (!report.types.empty()) html += TypeTable(report);
    if (languages) html += LanguageTable(languages->totals);
    // The head, tables and treemap go out together before the tree table starts streaming its rows
    // through the same writer.
    page.Put(html + Treemap(report, languages));
    TreeTable(page, report);
    // The script sorts the tree's rows on a click of a column head: each folder's rows stay below
    // it, its folders first. It reads only data-* values and moves existing rows.
    page.Put("<script>\n" + std::string(kPageScript) + "</script>\n</body>\n</html>\n");
}

}  // namespace mirrel::report
