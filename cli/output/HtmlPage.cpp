/*
 * Builds the whole page as one string and writes it with a single fwrite: a summary, a table per
 * type when there are types, an SVG treemap, then the folder table and the script that sorts it.
 * Each section is its own function over the BreakdownReport. Every text taken from the tree or the
 * job goes through HtmlEscaped before it enters markup or an attribute. The folder rows carry
 * data-id and data-parent numbers, from which the script rebuilds the hierarchy whenever it
 * re-sorts.
 */
#include "HtmlPage.h"

#include <algorithm>
#include <unordered_map>

#include "engine/types/ProjectTypes.h"
#include "report/BreakdownExport.h"
#include "report/Treemap.h"

namespace mirrel::cli {
namespace {

using breakdown::BreakdownTree;
using breakdown::Node;

// Beyond this many folders and files the table keeps the folders only, so that the page of a
// huge tree still opens.
constexpr std::size_t kMaxRows = 50000;
// This is the treemap's coordinate space. The viewBox and the width and height attributes use the
// same numbers, so one layout unit is one pixel at full size.
constexpr double kMapWidth = 960, kMapHeight = 600;

constexpr std::string_view kStyle = R"(
body{font:14px/1.4 system-ui,sans-serif;margin:1.5em;color:#222;background:#fff}
h1{font-size:1.4em;word-break:break-all}h2{font-size:1.1em;margin-top:1.5em}
table{border-collapse:collapse}td,th{padding:2px 8px;text-align:right;white-space:nowrap}
td:first-child,th:first-child{text-align:left;white-space:normal;word-break:break-all}
thead th{border-bottom:1px solid #888}#tree thead th{cursor:pointer;user-select:none}
#tree th[aria-sort=descending]::after{content:" \25BE"}
#tree th[aria-sort=ascending]::after{content:" \25B4"}
tr.dir td:first-child{font-weight:600}tbody tr:nth-child(even){background:#f4f4f4}
.bar{display:inline-block;height:.7em;background:#4a7fc1;margin-right:6px;vertical-align:middle}
.share{width:9em;text-align:left}svg{max-width:100%;height:auto;border:1px solid #888}
svg rect.leaf{stroke:#fff;stroke-width:.5}svg rect.dir{fill:none;stroke:#333;stroke-width:1}
svg text{font-size:11px;fill:#000;pointer-events:none}
@media print{body{margin:0}tbody tr:nth-child(even){background:none}
.bar{-webkit-print-color-adjust:exact;print-color-adjust:exact}}
)";

// Sorts the tree's rows on a click of a column head: each folder's rows stay below it, its
// folders first. Reads only data-* values and moves existing rows.
constexpr std::string_view kScript = R"(
(function () {
  var table = document.getElementById('tree');
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var children = {};
  rows.forEach(function (row) {
    var parent = row.dataset.parent;
    (children[parent] = children[parent] || []).push(row);
  });
  function compare(key, ascending) {
    return function (a, b) {
      var dirA = a.classList.contains('dir'), dirB = b.classList.contains('dir');
      if (dirA !== dirB) return dirA ? -1 : 1;
      var nameA = a.dataset.name, nameB = b.dataset.name;
      var byName = nameA < nameB ? -1 : nameA > nameB ? 1 : 0;
      var order = key === 'name' ? byName : Number(a.dataset[key]) - Number(b.dataset[key]);
      if (!ascending) order = -order;
      return order !== 0 ? order : byName;
    };
  }
  // A first click sorts numbers largest first and names from A; the next click turns it round.
  function sortBy(head, key) {
    var current = head.getAttribute('aria-sort');
    var ascending = current ? current === 'descending' : key === 'name';
    Array.prototype.forEach.call(table.tHead.rows[0].cells, function (cell) {
      cell.removeAttribute('aria-sort');
    });
    head.setAttribute('aria-sort', ascending ? 'ascending' : 'descending');
    var ordered = [];
    (function visit(id) {
      (children[id] || []).slice().sort(compare(key, ascending)).forEach(function (row) {
        ordered.push(row);
        visit(row.dataset.id);
      });
    })('0');
    ordered.forEach(function (row) { body.appendChild(row); });
  }
  Array.prototype.forEach.call(table.tHead.rows[0].cells, function (head) {
    var key = head.dataset.key;
    if (key) head.addEventListener('click', function () { sortBy(head, key); });
  });
})();
)";

std::string Number(std::int64_t value) { return std::to_string(value); }

// Gives two decimals for every coordinate and percentage, e.g. 12.3456 becomes "12.35"; snprintf
// cuts rather than overruns the buffer.
std::string Fixed(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

// A colour per top-level folder, lighter deeper down.
std::string Colour(const BreakdownTree& tree, Node node, int index) {
    // The hue steps 137 degrees per top-folder index, so indexes 0, 1, 2 give 0, 137, 274.
    // Lightness is 45% at depth 1 or less and 53% at depth 2, adding 8 per level up to a cap of
    // 85% from depth 6.
    const int depth = tree.Depth(node);
    const int hue = (index * 137) % 360;
    const int lightness = std::min(85, 45 + 8 * std::max(0, depth - 1));
    return "hsl(" + std::to_string(hue) + ",55%," + std::to_string(lightness) + "%)";
}

// The folder right below the root that holds `node`, or the node itself.
Node TopFolder(const BreakdownTree& tree, Node node) {
    // Climbs until the parent is the root folder or there is no parent, so a node directly under
    // the root comes back unchanged.
    while (node != breakdown::kNoNode && tree.Parent(node) != breakdown::kRootFolder &&
           tree.Parent(node) != breakdown::kNoNode) {
        node = tree.Parent(node);
    }
    return node;
}

std::string Summary(const BreakdownReport& report) {
    const BreakdownTree& tree = report.tree;
    // The file count is the root folder's Files, while the line count is the job's total.
    std::string text = Number(tree.Files(breakdown::kRootFolder)) + " files, " +
                       Number(report.result.total) + " lines. ";
    if (report.result.complete) return text + "Complete!";
    return text + "Failed: " + HtmlEscaped(report.result.failureMessage);
}

std::string TypeTable(const BreakdownReport& report) {
    const std::int64_t total = report.tree.Lines(breakdown::kRootFolder);
    std::string html =
        "<h2>By type</h2>\n<table id=\"types\"><thead><tr><th>Type</th><th>Files</th>"
        "<th>Lines</th><th class=\"share\">Share</th></tr></thead><tbody>\n";
    for (const TypeTotal& type : report.types) {
        // A type number not in kProjectTypes stays "(other)". The loop does not stop at a match,
        // so if two entries share a number, the later label wins.
        std::string label = "(other)";
        for (const ProjectTypeInfo& info : kProjectTypes) {
            if (info.number == type.type) label = std::string(info.label);
        }
        // Shares are taken of the root folder's lines, the same total the folder table uses.
        html += "<tr><td>" + HtmlEscaped(label) + "</td><td>" + Number(type.files) + "</td><td>" +
                Number(type.lines) + "</td><td class=\"share\">" +
                Fixed(SharePercent(type.lines, total)) + " %</td></tr>\n";
    }
    return html + "</tbody></table>\n";
}

std::string TreeTable(const BreakdownReport& report) {
    const BreakdownTree& tree = report.tree;
    const std::int64_t total = tree.Lines(breakdown::kRootFolder);
    // Folders and files count together against kMaxRows. Over the limit, pushChildren leaves files
    // out and only folder rows are written.
    const bool withFiles = tree.FolderCount() + tree.FileCount() <= kMaxRows;
    std::string html = "<h2>Folders</h2>\n";
    if (!withFiles) {
        html += "<p>The tree holds too many files to list them all: the folders are listed.</p>\n";
    }
    // First in --sort's order, which the head of its column shows.
    const breakdown::SortKey key = SortKeyOf(report.options.sort);
    // Only the column --sort chose gets aria-sort, with the direction a first click would give, so
    // the script's first click on it reverses that order.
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
            "<th class=\"share\">Share</th></tr></thead><tbody>\n";
    // Rows get numbers in the order they are written, each folder's rows right after it; the
    // root is 0 and has no row.
    std::vector<std::pair<Node, std::size_t>> stack;
    // Children are pushed in reverse so the stack pops them in the tree's order for key. Each
    // entry carries its parent's row id for data-parent.
    const auto pushChildren = [&](Node folder, std::size_t id) {
        const std::vector<Node> children = tree.Children(folder, key);
        for (auto child = children.rbegin(); child != children.rend(); ++child) {
            if (withFiles || !breakdown::IsFile(*child)) stack.push_back({*child, id});
        }
    };
    pushChildren(breakdown::kRootFolder, 0);
    // Depth-first: a folder's row is written and then its children are pushed, so its whole
    // subtree follows it before its next sibling. Ids count up in writing order: root children A
    // (a folder holding a) and B get A=1, a=2, B=3, and a's data-parent is 1.
    std::size_t next = 1;
    while (!stack.empty()) {
        const auto [node, parent] = stack.back();
        stack.pop_back();
        const std::size_t id = next++;
        const bool file = breakdown::IsFile(node);
        const std::string name = HtmlEscaped(tree.Name(node));
        const double share = SharePercent(tree.Lines(node), total);
        // The indent is 8px plus 16px per level below the first, e.g. 40px at depth 3. The bar is
        // 0.6px per percent, so 60px at 100 %.
        html += std::string("<tr class=\"") + (file ? "file" : "dir") + "\" data-id=\"" +
                std::to_string(id) + "\" data-parent=\"" + std::to_string(parent) +
                "\" data-name=\"" + name + "\" data-lines=\"" + Number(tree.Lines(node)) +
                "\" data-files=\"" + Number(tree.Files(node)) +
                "\"><td style=\"padding-left:" + std::to_string(8 + 16 * (tree.Depth(node) - 1)) +
                "px\" title=\"" + HtmlEscaped(tree.Path(node)) + "\">" + name + (file ? "" : "/") +
                "</td><td>" + Number(tree.Lines(node)) + "</td><td>" + Number(tree.Files(node)) +
                "</td><td class=\"share\"><span class=\"bar\" style=\"width:" + Fixed(share * 0.6) +
                "px\"></span>" + Fixed(share) + " %</td></tr>\n";
        if (!file) pushChildren(node, id);
    }
    return html + "</tbody></table>\n";
}

std::string Treemap(const BreakdownReport& report) {
    const BreakdownTree& tree = report.tree;
    std::string html = "<h2>Treemap</h2>\n";
    // Lays the whole tree out from the root over the full map rectangle.
    const auto cells = breakdown::LayoutTreemap(tree, breakdown::kRootFolder,
                                                {0, 0, kMapWidth, kMapHeight}, 1000, 16);
    html += "<svg id=\"treemap\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
            Fixed(kMapWidth) + " " + Fixed(kMapHeight) + "\" width=\"" + Fixed(kMapWidth) +
            "\" height=\"" + Fixed(kMapHeight) +
            "\" role=\"img\" aria-label=\"Treemap of the lines\">\n";
    // Each top folder gets the next number the first time one of its leaves appears, so colours
    // follow the cells' order.
    std::unordered_map<Node, int> topIndex;
    std::string borders, labels;
    for (const breakdown::TreemapCell& cell : cells) {
        const breakdown::Rect& r = cell.rect;
        const std::string geometry = "x=\"" + Fixed(r.x) + "\" y=\"" + Fixed(r.y) + "\" width=\"" +
                                     Fixed(r.width) + "\" height=\"" + Fixed(r.height) + "\"";
        const std::string title = "<title>" + HtmlEscaped(tree.Path(cell.node)) + ": " +
                                  Number(tree.Lines(cell.node)) + " lines</title>";
        // Folder cells get only an unfilled outline, and the root gets none; the svg's own border
        // frames it.
        if (!cell.leaf) {
            if (cell.node != breakdown::kRootFolder)
                borders += "<rect class=\"dir\" " + geometry + "/>\n";
            continue;
        }
        const int index =
            topIndex.try_emplace(TopFolder(tree, cell.node), static_cast<int>(topIndex.size()))
                .first->second;
        html += "<rect class=\"leaf\" data-lines=\"" + Number(tree.Lines(cell.node)) + "\" " +
                geometry + " fill=\"" + Colour(tree, cell.node, index) + "\">" + title +
                "</rect>\n";
        const std::string_view name = tree.Name(cell.node);
        // A label is drawn only where it roughly fits: at least 14 units high, and 6.5 units per
        // character plus 6 wide. A 10-character name needs a width of 71.
        if (r.height >= 14 && static_cast<double>(name.size()) * 6.5 + 6 <= r.width) {
            labels += "<text x=\"" + Fixed(r.x + 3) + "\" y=\"" + Fixed(r.y + 12) + "\">" +
                      HtmlEscaped(name) + "</text>\n";
        }
    }
    // Outlines and labels come after all the leaves, because later SVG elements paint over earlier
    // ones. This keeps borders and text on top of the fills.
    return html + borders + labels + "</svg>\n";
}

}  // namespace

std::string HtmlEscaped(std::string_view text) {
    // The text is made valid UTF-8 first, then checked byte by byte. Bytes of multi-byte
    // characters are 0x80 or more and pass through unchanged.
    const std::string valid = breakdown::ValidUtf8(text);
    std::string out;
    out.reserve(valid.size());
    for (const char c : valid) {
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
                // C0 controls and DEL become U+FFFD, written as its three UTF-8 bytes; this
                // includes tab and newline.
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                    out += "\xEF\xBF\xBD";
                else
                    out += c;
        }
    }
    return out;
}

void WriteHtmlPage(std::FILE* out, const BreakdownReport& report) {
    // Escaped once, the root name is used in both the title and the heading.
    const std::string root = HtmlEscaped(report.tree.Root());
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        // Nothing but the page's own style and script, whatever a name holds.
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n<title>Lines of " +
        root + "</title>\n<style>" + std::string(kStyle) +
        "</style>\n</head>\n<body>\n<h1>Lines of " + root + "</h1>\n<p id=\"summary\">" +
        Summary(report) + "</p>\n";
    // The type table appears only when report.types has entries. The script comes last, so table
    // #tree already exists when it runs.
    if (!report.types.empty()) html += TypeTable(report);
    html += Treemap(report) + TreeTable(report) + "<script>" + std::string(kScript) +
            "</script>\n</body>\n</html>\n";
    std::fwrite(html.data(), 1, html.size(), out);
}

}  // namespace mirrel::cli
